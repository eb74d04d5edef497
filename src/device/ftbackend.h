#pragma once

#include "ftstatus.h"
#include "pinsampling.h"

#include <QString>

// The adapter library as the device layer sees it: the five calls of the
// D2XX library (the listing call split by its three list modes) and the two
// calls of the chip-id library. Every call returns a status and touches its
// out-arguments only on success, as the D2XX library does.
//
// Implementations: LibFtdiBackend (real adapters through libftdi1),
// SimulatedMatBackend (--simulate) and the scripted double of the tests.
class FtBackend
{
public:
    virtual ~FtBackend() = default;

    static constexpr int SerialBufferSize = 16;
    static constexpr int DescriptionBufferSize = 64;
    static constexpr int OpenDescriptionMaxLength = 49;
    static constexpr int VersionBufferSize = 10;

    // FT_ListDevices(&count, nullptr, FT_LIST_NUMBER_ONLY)
    virtual FT_STATUS listDeviceCount(quint32& count) = 0;
    // FT_ListDevices(index, buffer, FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER):
    // fills the 16-byte buffer, NUL-terminated when the text is shorter.
    virtual FT_STATUS listSerialNumber(quint32 index, char (&buffer)[SerialBufferSize]) = 0;
    // FT_ListDevices(index, buffer, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION)
    virtual FT_STATUS listDescription(quint32 index, char (&buffer)[DescriptionBufferSize]) = 0;
    // FT_ListDevices(index, &location, FT_LIST_BY_INDEX | FT_OPEN_BY_LOCATION)
    virtual FT_STATUS listLocation(quint32 index, quint32& location) = 0;
    // FT_OpenEx(description, FT_OPEN_BY_DESCRIPTION, &handle); description is NUL-terminated.
    virtual FT_STATUS openByDescription(const char* description, FT_HANDLE& handle) = 0;
    // FT_SetRts(handle)
    virtual FT_STATUS setRts(FT_HANDLE handle) = 0;
    // FT_GetModemStatus(handle, &status): bit 4 (0x10) is CTS.
    virtual FT_STATUS getModemStatus(FT_HANDLE handle, quint32& modemStatus) = 0;
    // FT_Close(handle)
    virtual FT_STATUS close(FT_HANDLE handle) = 0;

    // FTID_GetDllVersion(buffer, size): not necessarily NUL-terminated.
    virtual FT_STATUS chipIdLibraryVersion(char* buffer, quint32 size) = 0;
    // FTID_GetDeviceChipID(index, &chipId)
    virtual FT_STATUS deviceChipId(quint32 index, quint32& chipId) = 0;

    // Sampling in the chip (asynchronous bit-bang); an adapter library or a
    // chip without it answers FT_OTHER_ERROR. Only the thread that reads the
    // mat calls readPinSamples, between a successful start and the stop.
    //
    // Sets the pins, the rate, the latency timer, flushes what the chip held
    // and queues the transfers of the stream.
    virtual FT_STATUS startPinSampling(FT_HANDLE handle, const PinSamplingSetup& setup)
    {
        (void)handle;
        (void)setup;
        return FT_OTHER_ERROR;
    }
    // Waits up to timeoutMs for transfers and appends their samples (the
    // packets' status bytes removed) and arrival times to `block`.
    virtual FT_STATUS readPinSamples(FT_HANDLE handle, PinSampleBlock& block, int timeoutMs)
    {
        (void)handle;
        (void)block;
        (void)timeoutMs;
        return FT_OTHER_ERROR;
    }
    // The pins as they are now, read on the control endpoint.
    virtual FT_STATUS readPins(FT_HANDLE handle, quint8& pins)
    {
        (void)handle;
        (void)pins;
        return FT_OTHER_ERROR;
    }
    // Ends the stream: UART mode again (bit-bang off) with RTS raised.
    virtual FT_STATUS stopPinSampling(FT_HANDLE handle)
    {
        (void)handle;
        return FT_OTHER_ERROR;
    }

    // The timing check drives RTS in a pattern. In UART mode: RTS set to
    // `raised` (setRts only raises it).
    virtual FT_STATUS driveRts(FT_HANDLE handle, bool raised)
    {
        (void)handle;
        (void)raised;
        return FT_OTHER_ERROR;
    }
    // While sampling in the chip: the output pins set to `levels`, written
    // through the stream's bulk-out path. Only the thread that reads the
    // stream calls it.
    virtual FT_STATUS writePins(FT_HANDLE handle, quint8 levels)
    {
        (void)handle;
        (void)levels;
        return FT_OTHER_ERROR;
    }
    // The chip of an opened adapter, e.g. "FT232R".
    virtual FT_STATUS chipType(FT_HANDLE handle, QString& type)
    {
        (void)handle;
        (void)type;
        return FT_OTHER_ERROR;
    }

    // What went wrong in the latest call that returned `status`, for statuses
    // of FT_BACKEND_ERROR and above; empty for the D2XX statuses.
    virtual QString errorText(FT_STATUS status) const = 0;
};
