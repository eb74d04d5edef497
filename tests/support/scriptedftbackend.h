#pragma once

#include "ftbackend.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <deque>
#include <map>
#include <optional>
#include <utility>

// An adapter library for tests: a configurable list of devices, one device
// that can be opened by its description, a modem-status word the test sets,
// and any status from any call. Every call is recorded.
//
// How a call's status is chosen, first match wins:
//   1. the next status queued for that call (queueStatus), used once;
//   2. a status fixed for that call and device index or handle (setStatusFor);
//   3. a status fixed for every call of that kind (setStatus);
//   4. what a real library would answer: FT_DEVICE_NOT_FOUND for an index past
//      the list or a description nobody has, FT_INVALID_HANDLE for a handle
//      that is not the open one, FT_DEVICE_NOT_OPENED when opening a device
//      that is open already, else FT_OK.
// Out-arguments are written on FT_OK only, as the library interface promises
// (unless scribbleOnFailure is set).
class ScriptedFtBackend : public FtBackend
{
public:
    enum class Call
    {
        ListDeviceCount,
        ListSerialNumber,
        ListDescription,
        ListLocation,
        OpenByDescription,
        SetRts,
        GetModemStatus,
        Close,
        ChipIdLibraryVersion,
        DeviceChipId,
    };

    struct Device
    {
        QByteArray serial;
        QByteArray description;
        quint32 location = 0;
        quint32 chipId = 0;
        FT_STATUS chipIdStatus = FT_OK; // not 0: the chip id cannot be read
    };

    struct Record
    {
        Call call;
        quint32 argument = 0; // device index or handle; 0 for calls without one
        QByteArray text;      // the description handed to the open call
        FT_STATUS status = FT_OK;
    };

    // Convenience for building device lists.
    static Device device(const QByteArray& serial, const QByteArray& description,
                         quint32 location = 0, quint32 chipId = 0, FT_STATUS chipIdStatus = FT_OK)
    {
        return Device{serial, description, location, chipId, chipIdStatus};
    }

    QList<Device> devices;
    // The count the library reports; by default the number of devices.
    std::optional<quint32> reportedCount;
    // Bytes the chip-id library's version call writes (cut to the buffer size,
    // NUL-terminated only when shorter than the buffer).
    QByteArray libraryVersion = "1.1.0";
    // The modem-status word the next successful read returns (0x10 = CTS).
    quint32 modemStatus = 0;
    // The handle a successful open hands out.
    FT_HANDLE nextHandle = 0x1234;
    // On: a failing call fills its out-arguments with junk (all bits set, 'X'
    // bytes), to show the caller does not rely on them being left alone.
    bool scribbleOnFailure = false;
    // Error texts for statuses of FT_BACKEND_ERROR and above.
    QMap<FT_STATUS, QString> backendErrorTexts;

    void setStatus(Call call, FT_STATUS status) { m_statusForCall[call] = status; }
    void setStatusFor(Call call, quint32 indexOrHandle, FT_STATUS status)
    {
        m_statusForArgument[{call, indexOrHandle}] = status;
    }
    void queueStatus(Call call, FT_STATUS status) { m_queued[call].push_back(status); }
    // Forgets every status set or queued; the device list stays.
    void clearStatuses();

    // The contact as CTS bit of `modemStatus`.
    void setPressed(bool pressed)
    {
        modemStatus = pressed ? (modemStatus | 0x10u) : (modemStatus & ~0x10u);
    }

    bool isOpen() const { return m_openHandle != 0; }
    FT_HANDLE openHandle() const { return m_openHandle; }
    // Index of the device the latest successful open took.
    int openedIndex() const { return m_openedIndex; }

    QList<Record> calls;
    // Off: calls are not recorded (for long runs such as benchmarks).
    bool recording = true;
    int callCount(Call call) const;
    QList<Record> callsOf(Call call) const;
    void clearCalls() { calls.clear(); }

    FT_STATUS listDeviceCount(quint32& count) override;
    FT_STATUS listSerialNumber(quint32 index, char (&buffer)[SerialBufferSize]) override;
    FT_STATUS listDescription(quint32 index, char (&buffer)[DescriptionBufferSize]) override;
    FT_STATUS listLocation(quint32 index, quint32& location) override;
    FT_STATUS openByDescription(const char* description, FT_HANDLE& handle) override;
    FT_STATUS setRts(FT_HANDLE handle) override;
    FT_STATUS getModemStatus(FT_HANDLE handle, quint32& status) override;
    FT_STATUS close(FT_HANDLE handle) override;
    FT_STATUS chipIdLibraryVersion(char* buffer, quint32 size) override;
    FT_STATUS deviceChipId(quint32 index, quint32& chipId) override;
    QString errorText(FT_STATUS status) const override;

private:
    FT_STATUS decide(Call call, quint32 argument, FT_STATUS natural);
    FT_STATUS record(Call call, quint32 argument, FT_STATUS status, const QByteArray& text = {});
    FT_STATUS handleStatus(FT_HANDLE handle) const;

    std::map<Call, FT_STATUS> m_statusForCall;
    std::map<std::pair<Call, quint32>, FT_STATUS> m_statusForArgument;
    std::map<Call, std::deque<FT_STATUS>> m_queued;
    FT_HANDLE m_openHandle = 0;
    int m_openedIndex = -1;
};
