#pragma once

#include "ftbackend.h"
#include "mat.h"
#include "matsampler.h"
#include "stopwatch.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

class UserReport;

// Description of the mat's adapter; a device is the mat exactly when its USB
// description equals it byte for byte.
inline constexpr char MatDeviceDescription[] = "DAXO - USB <-> Matte";

struct UsbDeviceRow
{
    QString serial;
    QString description;
    QString location; // 8 upper-case hex digits
    QString chipId;   // 8 upper-case hex digits, or "???"
};

struct UsbDeviceList
{
    static constexpr int RowCount = 51;
    quint32 count = 0;
    QString countText;
    QString libraryVersion;
    std::array<UsbDeviceRow, RowCount> rows;
};

// What the status bar says about the mat.
enum class MatState
{
    Missing, // "Keine Kontaktmatte": none found, and none was open before
    Ready,   // "Matte bereit": open, and the last read worked
    Lost,    // "Matte getrennt": it was open and is gone (unplugged, reads fail)
};

// How the opened mat is read: modem-status reads on the sampling thread (the
// default), or samples the adapter takes on its own clock (bit-bang).
struct MatSamplingChoice
{
    static constexpr int Rates[] = {1'000, 5'000, 10'000, 20'000};
    bool inAdapter = false;
    int rateHz = 10'000;

    friend bool operator==(const MatSamplingChoice&, const MatSamplingChoice&) = default;
};

struct MatDeviceState
{
    FT_HANDLE handle = 0; // written only by the open call, kept after closing
    bool opened = false;
};

// The device layer (one operation per library call, each reporting its
// failure) and the mat functions on top of it.
//
// With sampleOnOwnThread, the opened mat is read by a MatSampler: the thread
// exists from the open to the close, and it alone reads the adapter between
// them (open and RTS come before it starts, the close after it has ended), so
// no adapter call is made from two threads at once. ReadContact then takes
// what the thread has read. Without it, ReadContact reads the adapter itself.
class MatAccess : public Mat
{
public:
    MatAccess(FtBackend& backend, UserReport& report);
    ~MatAccess() override;

    // From the next open on, the mat is read on a thread of its own (which
    // stamps on the monotonic clock).
    void sampleOnOwnThread(MatSampler::Options options = {});
    // From the next open on, the sampling thread reads the mat as chosen.
    // Sampling in the adapter needs sampleOnOwnThread; an adapter that cannot
    // do it falls back to modem-status reads (see samplingNote).
    void setSampling(const MatSamplingChoice& choice) { m_samplingChoice = choice; }
    const MatSamplingChoice& sampling() const { return m_samplingChoice; }
    // The open mat is sampled in the adapter now.
    bool sampledInAdapter() const { return m_sampler && m_sampler->sampledByAdapter(); }
    // Why the latest open fell back to modem-status reads; empty when it did not.
    const QString& samplingNote() const { return m_samplingNote; }
    // The clock that stamps the reads made without a sampling thread (the
    // monotonic clock unless set; tests set their simulated one).
    void setClock(const TickCounter& clock) { m_clock = &clock; }
    // The running sampling thread, if any (benches and the mat test window).
    const MatSampler* sampler() const { return m_sampler.get(); }

    // Device layer: each returns the library's status after reporting a failure.
    FT_STATUS GetFTDeviceCount();
    FT_STATUS GetFTDeviceSerialNo(quint32 index);
    FT_STATUS GetFTDeviceDescription(quint32 index);
    FT_STATUS GetFTDeviceLocation(quint32 index);
    FT_STATUS Open_USB_Device_By_Device_Description(const char* description);
    FT_STATUS SetFTDeviceRts();
    FT_STATUS GetFTDeviceModemStatus();
    FT_STATUS CloseFTDevice();
    void ReportFTError(const char* name, FT_STATUS status);
    // The report text of a failing call, e.g. "FT_Close - Invalid handle...".
    QString errorMessage(const char* name, FT_STATUS status) const;

    // Mat functions.
    void ScanUsbDevices();
    void OpenMatDevice() override;
    bool ReadContact() override;
    void CloseMatDevice();

    // A mat plugged in later: lets go of a mat that is gone (without
    // reporting the close of a device that is no longer there), lists the
    // adapters again and opens the mat if it is there now.
    void reconnect();
    void findMatIfMissing() override;
    // An adapter was plugged in or pulled out: the list and MatFound follow
    // what is plugged in now; a mat that went is let go of, one that came
    // is opened, an open mat that stayed is left as it is.
    void adaptersChanged();
    MatState matState() const;

    bool MatFound() const override { return m_matFound; }
    void setMatFound(bool found) { m_matFound = found; }
    bool lastReadFailed() const override { return m_lastReadFailed; }
    void rearmReadReports() override { m_readFailureReported = false; }
    void beginRecord() override;
    void endRecord() override;
    const MatRecord& record() const override { return m_record; }
    void holdFastSampling(bool hold) override;
    bool readPeriods(ReadPeriodFigures& figures) const override;
    void resetReadPeriods() override;
    bool adapterClock(AdapterClockFigures& figures) const override;
    bool playRtsPattern(const std::vector<qint64>& offsetsNs) override;
    void cancelRtsPattern() override;
    const RtsDriveLog& rtsDriveLog() const override { return m_rtsLog; }
    // The open mat's adapter, for the timing check's certificate: its serial
    // number as listed and its chip (both empty when unknown).
    QString matSerial() const;
    const QString& matChipType() const { return m_chipType; }

    const UsbDeviceList& usbDeviceList() const { return m_list; }
    MatDeviceState& matDevice() { return m_device; }
    const MatDeviceState& matDevice() const { return m_device; }
    quint32 modemStatus() const { return m_modemStatus; }
    const QString& listedText() const { return m_listedText; }
    quint32 listedLocation() const { return m_listedLocation; }

private:
    void startSampler();
    bool startAdapterSampling();
    void takeSampled();
    void reportReadFailure(const QString& text);
    void noteChange(bool pressed, qint64 tNs, qint64 uncertaintyNs);
    // The timing check's RTS (mataccessrts.cpp).
    void setRtsDriver(bool inAdapter);
    void noteRtsEvent(const MatSampler::Event& event);

    FtBackend& m_backend;
    UserReport& m_report;
    bool m_matFound = false;
    MatDeviceState m_device;
    UsbDeviceList m_list;
    QString m_listedText;
    quint32 m_listedLocation = 0;
    quint32 m_modemStatus = 0;
    bool m_lastReadFailed = false;
    bool m_openWorked = false; // the latest open and RTS succeeded
    bool m_wasReady = false;   // a mat has been open and working in this run
    bool m_readFailureReported = false;

    MonotonicCounter m_monotonic;
    const TickCounter* m_clock = &m_monotonic;
    std::optional<MatSampler::Options> m_samplingOptions;
    std::unique_ptr<MatSampler> m_sampler;
    MatSamplingChoice m_samplingChoice;
    QString m_samplingNote;
    bool m_pressed = false;  // as of the latest read taken
    qint64 m_lastReadNs = 0; // when that read was made
    quint64 m_lostSeen = 0;
    quint64 m_lostBeforeRecord = 0; // m_lostSeen when the record began
    int m_fastHolds = 0;
    bool m_recording = false;
    MatRecord m_record;
    RtsDriveLog m_rtsLog;
    bool m_rtsPlaying = false; // asked to play, and its end not taken yet
    QString m_chipType;
};
