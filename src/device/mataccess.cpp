#include "mataccess.h"

#include "userreport.h"

#include <cstring>

namespace {

// Report texts for the D2XX statuses 1..17; each begins with a blank.
const char* const kStatusTexts[] = {
    nullptr,
    " - Invalid handle...",
    " - Device not found...",
    " - Device not opened...",
    " - General IO error...",
    " - Insufficient resources...",
    " - Invalid parameter...",
    " - Invalid baud rate...",
    " Device not opened for erase...",
    " Device not opened for write...",
    " - Failed to write...",
    " - EEPROM read failed...",
    " - EEPROM write failed...",
    " - EEPROM erase failed...",
    " - EEPROM not present...",
    " - EEPROM not programmed...",
    " - Invalid arguments...",
    " - Other error ...",
};

// Text of a fixed-size buffer up to its first NUL, or all of it without one.
// A text from a device's buffer, up to its first NUL. Control characters
// become "?": a device name with CR LF must not fake lines in the saved
// device list, nor a tab a deeper level.
QString bufferText(const char* buffer, int size)
{
    const void* nul = std::memchr(buffer, '\0', size_t(size));
    const int length = nul ? int(static_cast<const char*>(nul) - buffer) : size;
    QString text = QString::fromUtf8(buffer, length);
    for (QChar& c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = QLatin1Char('?');
    }
    return text;
}

QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

MatAccess::MatAccess(FtBackend& backend, UserReport& report) : m_backend(backend), m_report(report)
{
}

QString MatAccess::errorMessage(const char* name, FT_STATUS status) const
{
    QString text = QString::fromLatin1(name);
    if (status >= 1 && status <= FT_OTHER_ERROR) {
        text += QString::fromLatin1(kStatusTexts[status]);
    } else {
        QString detail = m_backend.errorText(status);
        if (detail.isEmpty())
            detail = QStringLiteral("status %1").arg(status);
        text += QStringLiteral(" - ") + detail;
    }
    return text;
}

void MatAccess::ReportFTError(const char* name, FT_STATUS status)
{
    if (status == FT_OK)
        return;
    m_report.error(errorMessage(name, status));
}

FT_STATUS MatAccess::GetFTDeviceCount()
{
    // Kept as it was on failure, whatever the backend did with its argument.
    quint32 count = 0;
    const FT_STATUS status = m_backend.listDeviceCount(count);
    if (status == FT_OK)
        m_list.count = count;
    ReportFTError("GetFTDeviceCount", status);
    return status;
}

FT_STATUS MatAccess::GetFTDeviceSerialNo(quint32 index)
{
    char buffer[FtBackend::SerialBufferSize] = {};
    const FT_STATUS status = m_backend.listSerialNumber(index, buffer);
    if (status == FT_OK)
        m_listedText = bufferText(buffer, sizeof buffer);
    ReportFTError("GetFTDeviceSerialNo", status);
    return status;
}

FT_STATUS MatAccess::GetFTDeviceDescription(quint32 index)
{
    char buffer[FtBackend::DescriptionBufferSize] = {};
    const FT_STATUS status = m_backend.listDescription(index, buffer);
    if (status == FT_OK)
        m_listedText = bufferText(buffer, sizeof buffer);
    ReportFTError("GetFTDeviceDescription", status);
    return status;
}

FT_STATUS MatAccess::GetFTDeviceLocation(quint32 index)
{
    quint32 location = 0;
    const FT_STATUS status = m_backend.listLocation(index, location);
    if (status == FT_OK)
        m_listedLocation = location;
    ReportFTError("GetFTDeviceLocation", status);
    return status;
}

FT_STATUS MatAccess::Open_USB_Device_By_Device_Description(const char* description)
{
    // The library's buffer holds at most 49 characters and the terminating NUL.
    char buffer[FtBackend::OpenDescriptionMaxLength + 1] = {};
    std::strncpy(buffer, description, FtBackend::OpenDescriptionMaxLength);
    const FT_STATUS status = m_backend.openByDescription(buffer, m_device.handle);
    ReportFTError("Open_USB_Device_By_Device_Description", status);
    return status;
}

FT_STATUS MatAccess::SetFTDeviceRts()
{
    const FT_STATUS status = m_backend.setRts(m_device.handle);
    ReportFTError("FT_SetRTS", status);
    return status;
}

FT_STATUS MatAccess::GetFTDeviceModemStatus()
{
    quint32 modemStatus = 0;
    const FT_STATUS status = m_backend.getModemStatus(m_device.handle, modemStatus);
    if (status == FT_OK)
        m_modemStatus = modemStatus;
    ReportFTError("FT_GetModemStatus", status);
    return status;
}

FT_STATUS MatAccess::CloseFTDevice()
{
    const FT_STATUS status = m_backend.close(m_device.handle);
    ReportFTError("FT_Close", status);
    return status;
}

void MatAccess::ScanUsbDevices()
{
    m_matFound = false;
    for (UsbDeviceRow& row : m_list.rows)
        row = UsbDeviceRow{};
    GetFTDeviceCount();
    m_list.countText = QString::number(m_list.count);

    char version[FtBackend::VersionBufferSize] = {};
    m_backend.chipIdLibraryVersion(version, sizeof version);
    m_list.libraryVersion = bufferText(version, sizeof version);

    const QString matDescription = QString::fromLatin1(MatDeviceDescription);
    for (quint32 i = 0; i < m_list.count; ++i) {
        // The table has 51 rows: devices past it are not listed.
        if (i >= quint32(UsbDeviceList::RowCount))
            break;
        UsbDeviceRow& row = m_list.rows[i];
        // A failed call leaves its text empty, never the previous device's.
        row.serial = GetFTDeviceSerialNo(i) == FT_OK ? m_listedText : QString();
        row.description = GetFTDeviceDescription(i) == FT_OK ? m_listedText : QString();
        GetFTDeviceLocation(i);
        row.location = hex8(m_listedLocation);
        quint32 chipId = 0;
        row.chipId =
            m_backend.deviceChipId(i, chipId) == FT_OK ? hex8(chipId) : QStringLiteral("???");
        if (row.description == matDescription)
            m_matFound = true;
    }
}

void MatAccess::OpenMatDevice()
{
    if (m_device.opened)
        return;
    const FT_STATUS open = Open_USB_Device_By_Device_Description(MatDeviceDescription);
    const FT_STATUS rts = SetFTDeviceRts();
    // Set even after a failed open: it is not tried again before a close.
    m_device.opened = true;
    m_openWorked = open == FT_OK && rts == FT_OK;
    m_lastReadFailed = false;
    m_wasReady = m_wasReady || m_openWorked;
}

void MatAccess::reconnect()
{
    if (m_device.opened) {
        // The adapter may be gone: its handle is only let go of, unreported.
        m_backend.close(m_device.handle);
        m_device.opened = false;
    }
    m_openWorked = false;
    m_lastReadFailed = false;
    ScanUsbDevices();
    if (m_matFound)
        OpenMatDevice();
}

void MatAccess::findMatIfMissing()
{
    if (matState() != MatState::Ready)
        reconnect();
}

void MatAccess::adaptersChanged()
{
    if (matState() != MatState::Ready) {
        reconnect();
        return;
    }
    ScanUsbDevices();
    if (!m_matFound)
        reconnect();
}

MatState MatAccess::matState() const
{
    if (m_matFound && m_device.opened && m_openWorked && !m_lastReadFailed)
        return MatState::Ready;
    return m_wasReady ? MatState::Lost : MatState::Missing;
}

bool MatAccess::ReadContact()
{
    // A failing read keeps the last word, whatever the backend did with its argument.
    quint32 modemStatus = 0;
    const FT_STATUS status = m_backend.getModemStatus(m_device.handle, modemStatus);
    if (status == FT_OK)
        m_modemStatus = modemStatus;
    m_lastReadFailed = status != FT_OK;
    if (m_lastReadFailed) {
        // One report per run of failures, so reports cannot pile up.
        if (!m_readFailureReported) {
            m_readFailureReported = true;
            ReportFTError("FT_GetModemStatus", status);
        }
    } else {
        m_readFailureReported = false;
    }
    return (m_modemStatus & 0x10u) != 0;
}

void MatAccess::CloseMatDevice()
{
    if (!m_device.opened)
        return;
    CloseFTDevice();
    m_device.opened = false;
}
