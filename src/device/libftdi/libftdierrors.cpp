#include "libftdierrors.h"

namespace LibFtdi {

quint32 encodeLocationId(quint8 busNumber, const quint8* ports, int portCount, quint8 deviceAddress)
{
    const quint32 bus = quint32(busNumber) << 24;
    bool fits = portCount >= 1 && portCount <= 6;
    for (int i = 0; fits && i < portCount; ++i)
        fits = ports[i] >= 1 && ports[i] <= 15;
    if (!fits)
        return bus | deviceAddress;
    quint32 path = 0;
    for (int i = 0; i < portCount; ++i)
        path |= quint32(ports[i]) << (20 - 4 * i);
    return bus | path;
}

FT_STATUS statusFor(Call call, int code)
{
    if (code >= 0)
        return FT_OK;
    switch (call) {
    case Call::FindAll:
        // -3 out of memory, -5 device list failed, -6 descriptor failed
        if (code == -3)
            return FT_INSUFFICIENT_RESOURCES;
        return LibraryError;
    case Call::GetStrings:
        // -1 wrong arguments, -4 open failed, -7/-8/-9 a string transfer
        // failed, -11 descriptor failed
        switch (code) {
        case -1:
            return FT_INVALID_PARAMETER;
        case -4:
            return FT_DEVICE_NOT_OPENED;
        case -7:
        case -8:
        case -9:
            return FT_IO_ERROR;
        }
        return LibraryError;
    case Call::OpenByDescription:
        // -3 not found, -4 open failed, -5 interface held by another program
        // or driver, -6 reset failed, -7 baud rate failed; the rest are
        // libusb or context failures without a D2XX equivalent.
        switch (code) {
        case -3:
            return FT_DEVICE_NOT_FOUND;
        case -4:
        case -5:
            return FT_DEVICE_NOT_OPENED;
        case -6:
        case -7:
            return FT_IO_ERROR;
        }
        return LibraryError;
    case Call::SetRts:
    case Call::PollModemStatus:
    case Call::ReadChipId:
        // -1 the control transfer failed, -2 no open device
        if (code == -1)
            return FT_IO_ERROR;
        if (code == -2)
            return FT_DEVICE_NOT_OPENED;
        return LibraryError;
    case Call::Close:
        // -1 releasing the interface failed, -3 context invalid
        if (code == -1)
            return FT_IO_ERROR;
        return LibraryError;
    }
    return LibraryError;
}

} // namespace LibFtdi
