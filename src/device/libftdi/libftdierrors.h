#pragma once

#include "ftstatus.h"

#include <QtGlobal>

// Pure helpers of the libftdi backend: the location id built from the USB
// topology, and the translation of libftdi's return codes into D2XX statuses.
namespace LibFtdi {

// Statuses of failures that have no D2XX equivalent; errorText() describes them.
enum : FT_STATUS
{
    // A libftdi failure; the text is libftdi's own error string.
    LibraryError = FT_BACKEND_ERROR,
    // The adapter's device node may not be opened by this user (no udev rule).
    AccessDenied = FT_BACKEND_ERROR + 1,
};

// libftdi has no location id. Ours is built from the bus number and the port
// path (ports from the root hub down to the adapter):
//   bits 31..24  bus number
//   bits 23..0   up to six port numbers, one hex digit each, first tier in
//                the highest digit, unused digits 0
// so bus 1, root-hub port 2, hub port 3 reads "01230000". Ports are numbered
// from 1, so a 0 in bits 23..20 marks the fallback used when the path does not
// fit (a port above 15, more than six tiers, or no path at all): then bits
// 7..0 hold the device address on the bus, e.g. "03000011".
quint32 encodeLocationId(quint8 busNumber, const quint8* ports, int portCount,
                         quint8 deviceAddress);

// The libftdi calls the backend makes; each has its own return codes.
enum class Call
{
    FindAll,           // ftdi_usb_find_all
    GetStrings,        // ftdi_usb_get_strings2
    OpenByDescription, // ftdi_usb_open_desc
    SetRts,            // ftdi_setrts
    PollModemStatus,   // ftdi_poll_modem_status
    Close,             // ftdi_usb_close
    ReadChipId,        // ftdi_read_chipid
};

// The D2XX status for a negative return code of `call`, or LibraryError when
// D2XX has no status of the same meaning. Codes of 0 and above are FT_OK.
FT_STATUS statusFor(Call call, int code);

} // namespace LibFtdi
