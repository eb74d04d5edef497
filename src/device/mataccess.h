#pragma once

#include "ftbackend.h"
#include "mat.h"

#include <QString>

#include <array>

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

struct MatDeviceState
{
    FT_HANDLE handle = 0; // written only by the open call, kept after closing
    bool opened = false;
};

// The device layer (one operation per library call, each reporting its
// failure) and the mat functions on top of it.
class MatAccess : public Mat
{
public:
    MatAccess(FtBackend& backend, UserReport& report);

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

    const UsbDeviceList& usbDeviceList() const { return m_list; }
    MatDeviceState& matDevice() { return m_device; }
    const MatDeviceState& matDevice() const { return m_device; }
    quint32 modemStatus() const { return m_modemStatus; }
    const QString& listedText() const { return m_listedText; }
    quint32 listedLocation() const { return m_listedLocation; }

private:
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
};
