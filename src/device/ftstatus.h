#pragma once

#include <QtGlobal>

// Status word of the adapter library calls, numbered as the FTDI D2XX library
// numbers them; 0 is success. Backends map their own failures onto these
// where the meaning is the same, and use values above FT_OTHER_ERROR for
// failures that have no D2XX equivalent (FtBackend::errorText describes them).
using FT_STATUS = quint32;

enum FtStatusCode : FT_STATUS {
    FT_OK = 0,
    FT_INVALID_HANDLE = 1,
    FT_DEVICE_NOT_FOUND = 2,
    FT_DEVICE_NOT_OPENED = 3,
    FT_IO_ERROR = 4,
    FT_INSUFFICIENT_RESOURCES = 5,
    FT_INVALID_PARAMETER = 6,
    FT_INVALID_BAUD_RATE = 7,
    FT_DEVICE_NOT_OPENED_FOR_ERASE = 8,
    FT_DEVICE_NOT_OPENED_FOR_WRITE = 9,
    FT_FAILED_TO_WRITE_DEVICE = 10,
    FT_EEPROM_READ_FAILED = 11,
    FT_EEPROM_WRITE_FAILED = 12,
    FT_EEPROM_ERASE_FAILED = 13,
    FT_EEPROM_NOT_PRESENT = 14,
    FT_EEPROM_NOT_PROGRAMMED = 15,
    FT_INVALID_ARGS = 16,
    FT_OTHER_ERROR = 17,
    // First status of a backend's own failures.
    FT_BACKEND_ERROR = 18,
};

// Handle of an opened adapter, as the library hands it out (32 bits).
using FT_HANDLE = quint32;
