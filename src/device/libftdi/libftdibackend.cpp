#include "libftdibackend.h"

#include "libftdierrors.h"
#include "libftdipinstream.h"

#include <QCoreApplication>

#include <ftdi.h>
#include <libusb.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using LibFtdi::Call;
using LibFtdi::statusFor;

namespace {

constexpr int FtdiVendor = 0x0403;
// FT232 (AM/BM/R), FT2232, FT4232, FT232H and FT-X: the ids libftdi lists by default.
constexpr std::array<int, 5> FtdiProducts = {0x6001, 0x6010, 0x6011, 0x6014, 0x6015};
// bcdDevice of the R chips (FT232R, FT245R), the only ones with an FTDIChip-ID.
constexpr quint16 RChipRelease = 0x0600;
constexpr int StringBufferSize = 256;

// Copies `text` into a D2XX-style fixed buffer: NUL-terminated when shorter,
// cut to the buffer without a NUL when not.
void copyToBuffer(const char* text, char* buffer, size_t size)
{
    const size_t length = std::min(std::strlen(text), size);
    std::memcpy(buffer, text, length);
    if (length < size)
        std::memset(buffer + length, 0, size - length);
}

// True when this user may not open the device's usbfs node (no udev rule).
bool accessDenied(libusb_device* device)
{
    char path[64];
    std::snprintf(path, sizeof path, "/dev/bus/usb/%03u/%03u",
                  unsigned(libusb_get_bus_number(device)),
                  unsigned(libusb_get_device_address(device)));
    // The same open that libusb makes, with the effective credentials.
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM;
}

// True when any FTDI adapter visible to `context` has a node this user may not open.
bool anyAccessDenied(ftdi_context* context)
{
    ftdi_device_list* devices = nullptr;
    if (ftdi_usb_find_all(context, &devices, 0, 0) < 0)
        return false;
    bool denied = false;
    for (ftdi_device_list* d = devices; d && !denied; d = d->next)
        denied = accessDenied(d->dev);
    ftdi_list_free(&devices);
    return denied;
}

} // namespace

LibFtdiBackend::LibFtdiBackend() = default;

LibFtdiBackend::~LibFtdiBackend()
{
    m_streams.clear();
    for (auto& [handle, context] : m_opened) {
        ftdi_usb_close(context);
        ftdi_free(context);
    }
    if (m_devices)
        ftdi_list_free(&m_devices);
    if (m_listContext)
        ftdi_free(m_listContext);
}

QString LibFtdiBackend::accessDeniedText()
{
    return QCoreApplication::translate("LibFtdiBackend",
                                       "Keine Berechtigung für den USB-Adapter – udev-Regel "
                                       "60-plenvik-ftdi.rules installieren (siehe README)");
}

namespace {

// The last failure of each thread: the sampling thread's reads and the
// window thread's scans (during a hot-plug) fail at the same time, and each
// asks for the text of its own failure right after it.
struct LastFailure
{
    const LibFtdiBackend* backend = nullptr;
    FT_STATUS status = FT_OK;
    QString text;
};
thread_local LastFailure lastFailure;

} // namespace

FT_STATUS LibFtdiBackend::fail(FT_STATUS status, ftdi_context* context)
{
    LastFailure& last = lastFailure;
    last.backend = this;
    last.status = status;
    if (status == LibFtdi::AccessDenied)
        last.text = accessDeniedText();
    else if (status >= FT_BACKEND_ERROR && context)
        last.text = QString::fromUtf8(ftdi_get_error_string(context));
    else
        last.text.clear();
    return status;
}

FT_STATUS LibFtdiBackend::failWithText(const QString& text)
{
    LastFailure& last = lastFailure;
    last.backend = this;
    last.status = LibFtdi::LibraryError;
    last.text = text;
    return LibFtdi::LibraryError;
}

QString LibFtdiBackend::errorText(FT_STATUS status) const
{
    const LastFailure& last = lastFailure;
    return last.backend == this && status >= FT_BACKEND_ERROR && status == last.status ? last.text
                                                                                       : QString();
}

FT_STATUS LibFtdiBackend::ensureListContext()
{
    if (!m_listContext)
        m_listContext = ftdi_new();
    return m_listContext ? FT_OK : fail(FT_INSUFFICIENT_RESOURCES, nullptr);
}

FT_STATUS LibFtdiBackend::listDeviceCount(quint32& count)
{
    if (const FT_STATUS status = ensureListContext(); status != FT_OK)
        return status;
    ftdi_device_list* devices = nullptr;
    // Vendor and product 0 select libftdi's default ids: FtdiVendor with each of FtdiProducts.
    const int found = ftdi_usb_find_all(m_listContext, &devices, 0, 0);
    if (found < 0)
        return fail(statusFor(Call::FindAll, found), m_listContext);
    // The new list replaces the old one only now, so indexes stay valid after a failure.
    if (m_devices)
        ftdi_list_free(&m_devices);
    m_devices = devices;
    m_listed = true;
    count = quint32(found);
    return FT_OK;
}

FT_STATUS LibFtdiBackend::ensureListed()
{
    if (m_listed)
        return FT_OK;
    quint32 count = 0;
    return listDeviceCount(count);
}

libusb_device* LibFtdiBackend::listedDevice(quint32 index) const
{
    ftdi_device_list* d = m_devices;
    for (quint32 i = 0; d && i < index; ++i)
        d = d->next;
    return d ? d->dev : nullptr;
}

FT_STATUS LibFtdiBackend::listString(quint32 index, char* buffer, int size, bool serial)
{
    if (const FT_STATUS status = ensureListed(); status != FT_OK)
        return status;
    libusb_device* device = listedDevice(index);
    if (!device)
        return fail(FT_DEVICE_NOT_FOUND, nullptr);
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) < 0)
        return fail(FT_IO_ERROR, nullptr);
    // A device without the string has an empty one (libusb refuses string index 0).
    if ((serial ? descriptor.iSerialNumber : descriptor.iProduct) == 0) {
        copyToBuffer("", buffer, size_t(size));
        return FT_OK;
    }
    char text[StringBufferSize] = {};
    // On a context without an open device this opens and closes the device itself.
    const int result = ftdi_usb_get_strings2(
        m_listContext, device, nullptr, 0, serial ? nullptr : text, serial ? 0 : StringBufferSize,
        serial ? text : nullptr, serial ? StringBufferSize : 0);
    if (result < 0) {
        if (result == -4 && accessDenied(device))
            return fail(LibFtdi::AccessDenied, m_listContext);
        return fail(statusFor(Call::GetStrings, result), m_listContext);
    }
    copyToBuffer(text, buffer, size_t(size));
    return FT_OK;
}

FT_STATUS LibFtdiBackend::listSerialNumber(quint32 index, char (&buffer)[SerialBufferSize])
{
    return listString(index, buffer, SerialBufferSize, true);
}

FT_STATUS LibFtdiBackend::listDescription(quint32 index, char (&buffer)[DescriptionBufferSize])
{
    return listString(index, buffer, DescriptionBufferSize, false);
}

FT_STATUS LibFtdiBackend::listLocation(quint32 index, quint32& location)
{
    if (const FT_STATUS status = ensureListed(); status != FT_OK)
        return status;
    libusb_device* device = listedDevice(index);
    if (!device)
        return fail(FT_DEVICE_NOT_FOUND, nullptr);
    quint8 ports[7] = {};
    const int depth = libusb_get_port_numbers(device, ports, int(sizeof ports));
    location = LibFtdi::encodeLocationId(libusb_get_bus_number(device), ports,
                                         depth < 0 ? 0 : depth, libusb_get_device_address(device));
    return FT_OK;
}

FT_STATUS LibFtdiBackend::openByDescription(const char* description, FT_HANDLE& handle)
{
    ftdi_context* context = ftdi_new();
    if (!context)
        return fail(FT_INSUFFICIENT_RESOURCES, nullptr);
    // libftdi opens by vendor, product and description: try each product id.
    int result = -3;
    for (int product : FtdiProducts) {
        result = ftdi_usb_open_desc(context, FtdiVendor, product, description, nullptr);
        if (result != -3 || std::strcmp(ftdi_get_error_string(context), "device not found") != 0)
            break;
    }
    if (result < 0) {
        FT_STATUS status = statusFor(Call::OpenByDescription, result);
        if (result == -3 && status == FT_DEVICE_NOT_FOUND &&
            std::strcmp(ftdi_get_error_string(context), "device not found") != 0)
            status = LibFtdi::LibraryError; // found, but its configuration could not be set
        else if ((result == -4 || result == -8) && anyAccessDenied(context))
            status = LibFtdi::AccessDenied;
        fail(status, context);
        ftdi_free(context);
        return status;
    }
    if (++m_lastHandle == 0)
        ++m_lastHandle;
    m_opened[m_lastHandle] = context;
    handle = m_lastHandle;
    return FT_OK;
}

ftdi_context* LibFtdiBackend::openedContext(FT_HANDLE handle) const
{
    const auto it = m_opened.find(handle);
    return it == m_opened.end() ? nullptr : it->second;
}

FT_STATUS LibFtdiBackend::setRts(FT_HANDLE handle)
{
    ftdi_context* context = openedContext(handle);
    if (!context)
        return fail(FT_INVALID_HANDLE, nullptr);
    const int result = ftdi_setrts(context, 1);
    return result < 0 ? fail(statusFor(Call::SetRts, result), context) : FT_OK;
}

FT_STATUS LibFtdiBackend::getModemStatus(FT_HANDLE handle, quint32& modemStatus)
{
    ftdi_context* context = openedContext(handle);
    if (!context)
        return fail(FT_INVALID_HANDLE, nullptr);
    // Low byte: modem status (CTS = 0x10), high byte: line status, as in D2XX.
    unsigned short status = 0;
    const int result = ftdi_poll_modem_status(context, &status);
    if (result < 0)
        return fail(statusFor(Call::PollModemStatus, result), context);
    modemStatus = status;
    return FT_OK;
}

FT_STATUS LibFtdiBackend::close(FT_HANDLE handle)
{
    const auto it = m_opened.find(handle);
    if (it == m_opened.end())
        return fail(FT_INVALID_HANDLE, nullptr);
    ftdi_context* context = it->second;
    m_streams.erase(handle);
    m_opened.erase(it);
    const int result = ftdi_usb_close(context);
    const FT_STATUS status = result < 0 ? fail(statusFor(Call::Close, result), context) : FT_OK;
    ftdi_free(context);
    return status;
}

FT_STATUS LibFtdiBackend::chipIdLibraryVersion(char* buffer, quint32 size)
{
    copyToBuffer(ftdi_get_library_version().version_str, buffer, size);
    return FT_OK;
}

FT_STATUS LibFtdiBackend::deviceChipId(quint32 index, quint32& chipId)
{
    if (const FT_STATUS status = ensureListed(); status != FT_OK)
        return status;
    libusb_device* device = listedDevice(index);
    if (!device)
        return fail(FT_DEVICE_NOT_FOUND, nullptr);
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) < 0)
        return fail(FT_IO_ERROR, nullptr);
    if (descriptor.bcdDevice != RChipRelease)
        return fail(FT_OTHER_ERROR, nullptr);
    // The chip id is read with vendor requests on endpoint 0, which need no
    // claimed interface: the listing context borrows a plain libusb handle, so
    // the scan leaves the kernel driver of every adapter in place.
    libusb_device_handle* usb = nullptr;
    if (const int opened = libusb_open(device, &usb); opened < 0)
        return fail(opened == LIBUSB_ERROR_ACCESS ? FT_STATUS(LibFtdi::AccessDenied)
                                                  : FT_STATUS(FT_DEVICE_NOT_OPENED),
                    nullptr);
    unsigned int id = 0;
    ftdi_set_usbdev(m_listContext, usb);
    const int result = ftdi_read_chipid(m_listContext, &id);
    const FT_STATUS status =
        result < 0 ? fail(statusFor(Call::ReadChipId, result), m_listContext) : FT_OK;
    ftdi_set_usbdev(m_listContext, nullptr);
    libusb_close(usb);
    if (status == FT_OK)
        chipId = id;
    return status;
}

namespace {

// The latency timer while sampling: a packet that is not full leaves the chip
// after at most this many milliseconds.
constexpr unsigned char SamplingLatencyMs = 2;
// The chip's default, restored when sampling ends.
constexpr unsigned char DefaultLatencyMs = 16;

} // namespace

FT_STATUS LibFtdiBackend::startPinSampling(FT_HANDLE handle, const PinSamplingSetup& setup)
{
    ftdi_context* context = openedContext(handle);
    if (!context)
        return fail(FT_INVALID_HANDLE, nullptr);
    // Asynchronous bit-bang came with the B chips; the AM chips do not have it.
    if (context->type == TYPE_AM)
        return failWithText(QStringLiteral("chip has no bit-bang mode"));
    m_streams.erase(handle);
    if (ftdi_set_bitmode(context, setup.outputMask, BITMODE_BITBANG) < 0 ||
        ftdi_set_baudrate(context, setup.rateHz) < 0)
        return fail(LibFtdi::LibraryError, context);
    unsigned char levels = setup.outputLevels;
    if (ftdi_write_data(context, &levels, 1) < 0 ||
        ftdi_set_latency_timer(context, SamplingLatencyMs) < 0 || ftdi_tciflush(context) < 0)
        return fail(LibFtdi::LibraryError, context);
    auto stream = std::make_unique<LibFtdiPinStream>(context);
    QString error;
    if (!stream->start(setup, error))
        return failWithText(error);
    m_streams[handle] = std::move(stream);
    return FT_OK;
}

FT_STATUS LibFtdiBackend::readPinSamples(FT_HANDLE handle, PinSampleBlock& block, int timeoutMs)
{
    const auto it = m_streams.find(handle);
    if (it == m_streams.end())
        return fail(FT_INVALID_HANDLE, nullptr);
    QString error;
    if (!it->second->read(block, timeoutMs, error))
        return failWithText(error);
    return FT_OK;
}

FT_STATUS LibFtdiBackend::readPins(FT_HANDLE handle, quint8& pins)
{
    ftdi_context* context = openedContext(handle);
    if (!context)
        return fail(FT_INVALID_HANDLE, nullptr);
    unsigned char value = 0;
    if (ftdi_read_pins(context, &value) < 0)
        return fail(LibFtdi::LibraryError, context);
    pins = value;
    return FT_OK;
}

FT_STATUS LibFtdiBackend::stopPinSampling(FT_HANDLE handle)
{
    ftdi_context* context = openedContext(handle);
    if (!context)
        return fail(FT_INVALID_HANDLE, nullptr);
    m_streams.erase(handle);
    // UART mode again, with RTS raised as before and the usual latency.
    if (ftdi_set_bitmode(context, 0, BITMODE_RESET) < 0 ||
        ftdi_set_latency_timer(context, DefaultLatencyMs) < 0 || ftdi_setrts(context, 1) < 0)
        return fail(LibFtdi::LibraryError, context);
    return FT_OK;
}

FT_STATUS LibFtdiBackend::driveRts(FT_HANDLE handle, bool raised)
{
    ftdi_context* context = openedContext(handle);
    if (!context)
        return fail(FT_INVALID_HANDLE, nullptr);
    const int result = ftdi_setrts(context, raised ? 1 : 0);
    return result < 0 ? fail(statusFor(Call::SetRts, result), context) : FT_OK;
}

FT_STATUS LibFtdiBackend::writePins(FT_HANDLE handle, quint8 levels)
{
    const auto it = m_streams.find(handle);
    if (it == m_streams.end())
        return fail(FT_INVALID_HANDLE, nullptr);
    QString error;
    if (!it->second->writePins(levels, error))
        return failWithText(error);
    return FT_OK;
}

FT_STATUS LibFtdiBackend::chipType(FT_HANDLE handle, QString& type)
{
    ftdi_context* context = openedContext(handle);
    if (!context)
        return fail(FT_INVALID_HANDLE, nullptr);
    switch (context->type) {
    case TYPE_AM:
        type = QStringLiteral("FT232AM");
        break;
    case TYPE_BM:
        type = QStringLiteral("FT232BM");
        break;
    case TYPE_2232C:
        type = QStringLiteral("FT2232C");
        break;
    case TYPE_R:
        type = QStringLiteral("FT232R");
        break;
    case TYPE_2232H:
        type = QStringLiteral("FT2232H");
        break;
    case TYPE_4232H:
        type = QStringLiteral("FT4232H");
        break;
    case TYPE_232H:
        type = QStringLiteral("FT232H");
        break;
    case TYPE_230X:
        type = QStringLiteral("FT-X");
        break;
    default:
        type = QStringLiteral("FTDI %1").arg(int(context->type));
        break;
    }
    return FT_OK;
}
