#pragma once

#include "ftbackend.h"

#include <QString>

#include <map>
#include <memory>

struct ftdi_context;
struct ftdi_device_list;
struct libusb_device;
class LibFtdiPinStream;

// Real FTDI adapters through libftdi1 (and libusb underneath).
//
// Listing works on one context without an open device: the count call
// enumerates the FTDI devices once and keeps that list, so the indexes of the
// following serial, description, location and chip-id calls stay the same
// until the next count. Each opened device gets its own context behind a
// small handle number; 0 is never a valid handle, and a closed handle's
// number is not handed out again.
//
// Sampling in the chip (bit-bang) has one LibFtdiPinStream per handle, from
// its start to its stop or the close.
//
// Opening detaches the kernel's ftdi_sio driver from the adapter (libftdi's
// default); listing and reading the chip id do not.
class LibFtdiBackend : public FtBackend
{
public:
    LibFtdiBackend();
    ~LibFtdiBackend() override;
    LibFtdiBackend(const LibFtdiBackend&) = delete;
    LibFtdiBackend& operator=(const LibFtdiBackend&) = delete;

    FT_STATUS listDeviceCount(quint32& count) override;
    FT_STATUS listSerialNumber(quint32 index, char (&buffer)[SerialBufferSize]) override;
    FT_STATUS listDescription(quint32 index, char (&buffer)[DescriptionBufferSize]) override;
    FT_STATUS listLocation(quint32 index, quint32& location) override;
    FT_STATUS openByDescription(const char* description, FT_HANDLE& handle) override;
    FT_STATUS setRts(FT_HANDLE handle) override;
    FT_STATUS getModemStatus(FT_HANDLE handle, quint32& modemStatus) override;
    FT_STATUS close(FT_HANDLE handle) override;
    FT_STATUS startPinSampling(FT_HANDLE handle, const PinSamplingSetup& setup) override;
    FT_STATUS readPinSamples(FT_HANDLE handle, PinSampleBlock& block, int timeoutMs) override;
    FT_STATUS readPins(FT_HANDLE handle, quint8& pins) override;
    FT_STATUS stopPinSampling(FT_HANDLE handle) override;
    FT_STATUS driveRts(FT_HANDLE handle, bool raised) override;
    FT_STATUS writePins(FT_HANDLE handle, quint8 levels) override;
    FT_STATUS chipType(FT_HANDLE handle, QString& type) override;
    FT_STATUS chipIdLibraryVersion(char* buffer, quint32 size) override;
    FT_STATUS deviceChipId(quint32 index, quint32& chipId) override;
    // The text of the latest failure of the calling thread, if it is `status`.
    QString errorText(FT_STATUS status) const override;

    // The text of a permission failure, pointing the user to the udev rule.
    static QString accessDeniedText();

private:
    FT_STATUS ensureListContext();
    FT_STATUS ensureListed();
    libusb_device* listedDevice(quint32 index) const;
    FT_STATUS listString(quint32 index, char* buffer, int size, bool serial);
    FT_STATUS fail(FT_STATUS status, ftdi_context* context);
    FT_STATUS failWithText(const QString& text);
    ftdi_context* openedContext(FT_HANDLE handle) const;

    ftdi_context* m_listContext = nullptr;
    ftdi_device_list* m_devices = nullptr;
    bool m_listed = false;
    std::map<FT_HANDLE, ftdi_context*> m_opened;
    std::map<FT_HANDLE, std::unique_ptr<LibFtdiPinStream>> m_streams;
    FT_HANDLE m_lastHandle = 0;
};
