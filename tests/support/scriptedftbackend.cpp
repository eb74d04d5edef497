/*
 * Plays the adapter library from a script. A typical call works out the status its device list and
 * open handle would naturally give, lets decide() replace it, fills its out-arguments according to
 * the result, and returns through record(), which logs the final status. Opening and closing share
 * m_openHandle, against which calls that take a handle are checked. Since a test can force FT_OK
 * where the natural answer is an error, the success branches also cope with devices that do not
 * exist.
 */
#include "scriptedftbackend.h"

#include <algorithm>
#include <cstring>

namespace {

// Size is deduced from the array, so the copy cannot run past it. Text of Size bytes or more fills
// the buffer completely and leaves no terminating NUL.
template <int Size> void copyToBuffer(const QByteArray& text, char (&buffer)[Size])
{
    std::memset(buffer, 0, Size);
    std::memcpy(buffer, text.constData(), size_t(std::min<qsizetype>(text.size(), Size)));
}

} // namespace

// An open device stays open, and the recorded calls are kept as well.
void ScriptedFtBackend::clearStatuses()
{
    m_statusForCall.clear();
    m_statusForArgument.clear();
    m_queued.clear();
}

// Counts from the log, so calls made while `recording` is off are missing.
int ScriptedFtBackend::callCount(Call call) const
{
    return int(std::count_if(calls.cbegin(), calls.cend(),
                             [call](const Record& r) { return r.call == call; }));
}

QList<ScriptedFtBackend::Record> ScriptedFtBackend::callsOf(Call call) const
{
    QList<Record> result;
    for (const Record& r : calls) {
        if (r.call == call)
            result << r;
    }
    return result;
}

// Uses up a queued status, so each library call must come here exactly once. With one status
// queued and another set for the call, the first call gets the queued one and later calls the set
// one.
FT_STATUS ScriptedFtBackend::decide(Call call, quint32 argument, FT_STATUS natural)
{
    auto queued = m_queued.find(call);
    // A used-up queue stays in the map as an empty deque, so finding the entry is not enough.
    if (queued != m_queued.end() && !queued->second.empty()) {
        const FT_STATUS status = queued->second.front();
        queued->second.pop_front();
        return status;
    }
    if (auto it = m_statusForArgument.find({call, argument}); it != m_statusForArgument.end())
        return it->second;
    if (auto it = m_statusForCall.find(call); it != m_statusForCall.end())
        return it->second;
    return natural;
}

// Hands the status back even when nothing is logged, so callers can end with it in one return.
FT_STATUS ScriptedFtBackend::record(Call call, quint32 argument, FT_STATUS status,
                                    const QByteArray& text)
{
    if (recording)
        calls << Record{call, argument, text, status};
    return status;
}

FT_STATUS ScriptedFtBackend::handleStatus(FT_HANDLE handle) const
{
    // 0 stands for "nothing open"; without the first test, handle 0 would pass as valid while no
    // device is open.
    return m_openHandle != 0 && handle == m_openHandle ? FT_OK : FT_INVALID_HANDLE;
}

FT_STATUS ScriptedFtBackend::listDeviceCount(quint32& count)
{
    const FT_STATUS status = decide(Call::ListDeviceCount, 0, FT_OK);
    // reportedCount may exceed the list, which leads a caller to ask for indexes that do not
    // exist.
    if (status == FT_OK)
        count = reportedCount.value_or(quint32(devices.size()));
    else if (scribbleOnFailure)
        count = 0xFFFFFFFFu;
    return record(Call::ListDeviceCount, 0, status);
}

FT_STATUS ScriptedFtBackend::listSerialNumber(quint32 index, char (&buffer)[SerialBufferSize])
{
    const bool exists = index < quint32(devices.size());
    const FT_STATUS status =
        decide(Call::ListSerialNumber, index, exists ? FT_OK : FT_DEVICE_NOT_FOUND);
    // A forced FT_OK can arrive for an index past the list; checking `exists` again avoids reading
    // outside it and yields an empty serial.
    if (status == FT_OK)
        copyToBuffer(exists ? devices[index].serial : QByteArray(), buffer);
    else if (scribbleOnFailure)
        std::memset(buffer, 'X', sizeof buffer);
    return record(Call::ListSerialNumber, index, status);
}

FT_STATUS ScriptedFtBackend::listDescription(quint32 index, char (&buffer)[DescriptionBufferSize])
{
    const bool exists = index < quint32(devices.size());
    const FT_STATUS status =
        decide(Call::ListDescription, index, exists ? FT_OK : FT_DEVICE_NOT_FOUND);
    if (status == FT_OK)
        copyToBuffer(exists ? devices[index].description : QByteArray(), buffer);
    else if (scribbleOnFailure)
        std::memset(buffer, 'X', sizeof buffer);
    return record(Call::ListDescription, index, status);
}

FT_STATUS ScriptedFtBackend::listLocation(quint32 index, quint32& location)
{
    const bool exists = index < quint32(devices.size());
    const FT_STATUS status =
        decide(Call::ListLocation, index, exists ? FT_OK : FT_DEVICE_NOT_FOUND);
    if (status == FT_OK)
        location = exists ? devices[index].location : 0;
    else if (scribbleOnFailure)
        location = 0xFFFFFFFFu;
    return record(Call::ListLocation, index, status);
}

FT_STATUS ScriptedFtBackend::openByDescription(const char* description, FT_HANDLE& handle)
{
    const QByteArray wanted(description);
    int found = -1;
    // Takes the first device whose description matches byte for byte; later duplicates are never
    // opened.
    for (int i = 0; i < devices.size() && found < 0; ++i) {
        if (devices[i].description == wanted)
            found = i;
    }
    FT_STATUS natural = found < 0 ? FT_STATUS(FT_DEVICE_NOT_FOUND) : FT_STATUS(FT_OK);
    // Only one device can be open at a time, so a second open fails even for a different
    // description.
    if (natural == FT_OK && m_openHandle != 0)
        natural = FT_DEVICE_NOT_OPENED;
    const FT_STATUS status = decide(Call::OpenByDescription, 0, natural);
    // Only success changes the open state. If FT_OK was forced for an unknown description, the
    // handle counts as open while m_openedIndex is -1. nextHandle must not be 0, or the device
    // would still count as closed.
    if (status == FT_OK) {
        handle = nextHandle;
        m_openHandle = nextHandle;
        m_openedIndex = found;
    }
    return record(Call::OpenByDescription, 0, status, wanted);
}

FT_STATUS ScriptedFtBackend::setRts(FT_HANDLE handle)
{
    return record(Call::SetRts, handle, decide(Call::SetRts, handle, handleStatus(handle)));
}

FT_STATUS ScriptedFtBackend::getModemStatus(FT_HANDLE handle, quint32& status)
{
    const FT_STATUS result = decide(Call::GetModemStatus, handle, handleStatus(handle));
    if (result == FT_OK)
        status = modemStatus;
    else if (scribbleOnFailure)
        status = 0xFFFFFFFFu;
    return record(Call::GetModemStatus, handle, result);
}

FT_STATUS ScriptedFtBackend::close(FT_HANDLE handle)
{
    const FT_STATUS status = decide(Call::Close, handle, handleStatus(handle));
    // A failed close leaves the handle valid, so it can be closed again. m_openedIndex keeps its
    // value either way.
    if (status == FT_OK)
        m_openHandle = 0;
    return record(Call::Close, handle, status);
}

FT_STATUS ScriptedFtBackend::chipIdLibraryVersion(char* buffer, quint32 size)
{
    const FT_STATUS status = decide(Call::ChipIdLibraryVersion, 0, FT_OK);
    // With a size of 4, "1.1.0" arrives as "1.1." without a NUL. A null buffer or size 0 writes
    // nothing but still reports success.
    if (status == FT_OK && buffer && size > 0) {
        std::memset(buffer, 0, size);
        std::memcpy(buffer, libraryVersion.constData(),
                    size_t(std::min<qsizetype>(libraryVersion.size(), size)));
    }
    return record(Call::ChipIdLibraryVersion, 0, status);
}

FT_STATUS ScriptedFtBackend::deviceChipId(quint32 index, quint32& chipId)
{
    const bool exists = index < quint32(devices.size());
    // The device's own chipIdStatus is just the natural answer here, so a queued or set status
    // overrides it.
    FT_STATUS natural = exists ? devices[index].chipIdStatus : FT_STATUS(FT_DEVICE_NOT_FOUND);
    const FT_STATUS status = decide(Call::DeviceChipId, index, natural);
    if (status == FT_OK)
        chipId = exists ? devices[index].chipId : 0;
    return record(Call::DeviceChipId, index, status);
}

QString ScriptedFtBackend::errorText(FT_STATUS status) const
{
    // Gives an empty string for a status the test has entered no text for.
    return backendErrorTexts.value(status);
}
