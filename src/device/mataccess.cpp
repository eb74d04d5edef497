#include "mataccess.h"

#include "userreport.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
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

MatAccess::~MatAccess()
{
    // The thread reads through the backend: it ends before anything else goes.
    m_sampler.reset();
}

void MatAccess::sampleOnOwnThread(MatSampler::Options options)
{
    m_samplingOptions = std::move(options);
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
    m_samplingNote.clear();
    m_chipType.clear();
    if (m_openWorked)
        m_backend.chipType(m_device.handle, m_chipType);
    if (m_samplingOptions)
        startSampler();
}

void MatAccess::startSampler()
{
    const FT_HANDLE handle = m_device.handle;
    if (!(m_samplingChoice.inAdapter && m_openWorked && startAdapterSampling())) {
        // Reads fail on a failed open, as they would here; the thread reports them.
        m_sampler = std::make_unique<MatSampler>(
            [this, handle](quint32& word) { return m_backend.getModemStatus(handle, word); },
            [this](FT_STATUS status) { return errorMessage("FT_GetModemStatus", status); },
            *m_samplingOptions);
        setRtsDriver(false);
        for (int i = 0; i < m_fastHolds; ++i)
            m_sampler->holdFast();
        m_sampler->start();
    }
    m_pressed = m_sampler->initialPressed();
    m_modemStatus = m_sampler->modemStatus();
    m_lastReadNs = m_sampler->lastReadNs();
    m_lostSeen = 0;
    m_lostBeforeRecord = 0;
}

bool MatAccess::startAdapterSampling()
{
    const FT_HANDLE handle = m_device.handle;
    // The state as the modem status has it just before switching: the samples must agree.
    quint32 word = 0;
    const FT_STATUS before = m_backend.getModemStatus(handle, word);
    PinSamplingSetup setup;
    setup.rateHz = m_samplingChoice.rateHz;
    const FT_STATUS status = before == FT_OK ? m_backend.startPinSampling(handle, setup) : before;
    auto fallBack = [this, handle](const QString& why) {
        m_sampler.reset();
        m_backend.stopPinSampling(handle);
        m_samplingNote = why;
        return false;
    };
    if (status != FT_OK)
        return fallBack(QCoreApplication::translate(
            "MatAccess", "Der Adapter kann nicht selbst abtasten: Abtastung über den Modemstatus."));

    MatSampler::StreamOptions stream;
    stream.nominalRateHz = setup.rateHz;
    m_sampler = std::make_unique<MatSampler>(
        [this, handle](PinSampleBlock& block, int timeoutMs) {
            return m_backend.readPinSamples(handle, block, timeoutMs);
        },
        [this](FT_STATUS failed) { return errorMessage("FT_Read", failed); }, *m_samplingOptions,
        stream);
    setRtsDriver(true);
    m_sampler->start();
    if (!m_sampler->started())
        return fallBack(QCoreApplication::translate(
            "MatAccess",
            "Der Datenstrom des Adapters startet nicht: Abtastung über den Modemstatus."));
    if (m_sampler->initialPressed() != ((word & 0x10u) != 0))
        return fallBack(QCoreApplication::translate(
            "MatAccess", "Abtastung im Adapter und Modemstatus widersprechen sich: Abtastung "
                         "über den Modemstatus."));
    return true;
}

void MatAccess::reconnect()
{
    if (m_device.opened) {
        // The thread's last read is over before the handle is let go of; the
        // adapter may be gone, so its close is not reported.
        const bool inAdapter = sampledInAdapter();
        m_sampler.reset();
        if (inAdapter)
            m_backend.stopPinSampling(m_device.handle);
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
    // The sampling thread knows of failing reads before any loop takes them.
    const bool readsFail = m_lastReadFailed || (m_sampler && m_sampler->failing());
    if (m_matFound && m_device.opened && m_openWorked && !readsFail)
        return MatState::Ready;
    return m_wasReady ? MatState::Lost : MatState::Missing;
}

bool MatAccess::ReadContact()
{
    if (m_sampler) {
        takeSampled();
        return m_pressed;
    }
    // A failing read keeps the last word, whatever the backend did with its argument.
    quint32 modemStatus = 0;
    const FT_STATUS status = m_backend.getModemStatus(m_device.handle, modemStatus);
    const qint64 readNs = m_clock->counter();
    if (status == FT_OK)
        m_modemStatus = modemStatus;
    m_lastReadFailed = status != FT_OK;
    if (m_lastReadFailed) {
        reportReadFailure(errorMessage("FT_GetModemStatus", status));
    } else {
        m_readFailureReported = false;
    }
    const bool pressed = (m_modemStatus & 0x10u) != 0;
    if (pressed != m_pressed)
        noteChange(pressed, readNs, m_lastReadNs != 0 ? readNs - m_lastReadNs : 0);
    m_pressed = pressed;
    m_lastReadNs = readNs;
    if (m_recording)
        m_record.seenUntilNs = readNs;
    return pressed;
}

void MatAccess::reportReadFailure(const QString& text)
{
    // One report per run of failures, so reports cannot pile up.
    if (m_readFailureReported)
        return;
    m_readFailureReported = true;
    m_report.error(text);
}

void MatAccess::noteChange(bool pressed, qint64 tNs, qint64 uncertaintyNs)
{
    if (m_recording)
        m_record.changes.push_back(MatChange{pressed, tNs, uncertaintyNs});
}

void MatAccess::takeSampled()
{
    // Every event of a read up to `seen` is queued before `seen` is published.
    qint64 seen = m_sampler->lastReadNs();
    bool failed = false;
    MatSampler::Event event;
    while (m_sampler->pop(event)) {
        seen = std::max(seen, event.tNs);
        if (event.kind == MatSampler::Event::Kind::Change) {
            m_pressed = event.pressed;
            noteChange(event.pressed, event.tNs, event.uncertaintyNs);
        } else if (event.kind == MatSampler::Event::Kind::RtsDriven ||
                   event.kind == MatSampler::Event::Kind::RtsPatternEnded) {
            noteRtsEvent(event);
        } else if (event.kind == MatSampler::Event::Kind::SamplesLost) {
            // Times after a loss would be shifted: the measurement ends here.
            if (m_recording && !m_record.overflowed) {
                m_record.overflowed = true;
                m_report.error(QCoreApplication::translate(
                    "MatAccess", "Der Adapter hat Abtastwerte verloren, weil der Rechner den "
                                 "Datenstrom nicht schnell genug abgeholt hat. Die Messung "
                                 "wurde abgebrochen."));
            }
        } else {
            failed = true;
        }
    }
    m_lastReadNs = seen;
    m_modemStatus = m_sampler->modemStatus();
    if (m_recording)
        m_record.seenUntilNs = seen;

    const quint64 lost = m_sampler->lostEvents();
    if (lost != m_lostSeen && !m_recording) {
        // Nobody takes the changes while nothing is measured, so a long time
        // on the mat fills the queue: those changes concern no measurement.
        // Only the state of the latest read counts; the queued ones are stale.
        m_lostSeen = lost;
        m_pressed = (m_modemStatus & 0x10u) != 0;
    } else if (lost != m_lostSeen) {
        // Counted from the start of this measurement.
        const qint64 lostCount =
            qint64(std::min<quint64>(lost - m_lostBeforeRecord, quint64(LLONG_MAX)));
        m_lostSeen = lost;
        m_record.overflowed = true;
        m_report.error(QCoreApplication::translate("MatAccess",
                                                   "Die Kontaktmatte wurde schneller gelesen, als "
                                                   "das Programm die Änderungen übernehmen konnte. "
                                                   "Verlorene Änderungen: %1. Die Messung ist "
                                                   "unvollständig.")
                           .arg(lostCount));
    }

    const bool failing = m_sampler->failing();
    m_lastReadFailed = failed || failing;
    if (m_lastReadFailed)
        reportReadFailure(m_sampler->failureText());
    if (!failing)
        m_readFailureReported = false;
}

void MatAccess::beginRecord()
{
    // Changes read before the record begins only set its initial state.
    m_recording = false;
    if (m_sampler)
        takeSampled();
    m_lostBeforeRecord = m_lostSeen;
    m_record = MatRecord{};
    m_record.initialPressed = m_pressed;
    m_record.startNs = m_sampler ? MatSampler::nowNs() : m_clock->counter();
    m_record.seenUntilNs = m_lastReadNs;
    m_recording = true;
    holdFastSampling(true);
}

void MatAccess::endRecord()
{
    if (!m_recording)
        return;
    m_recording = false;
    holdFastSampling(false);
}

void MatAccess::holdFastSampling(bool hold)
{
    m_fastHolds += hold ? 1 : -1;
    if (m_sampler) {
        if (hold)
            m_sampler->holdFast();
        else
            m_sampler->releaseFast();
    }
}

bool MatAccess::readPeriods(ReadPeriodFigures& figures) const
{
    if (!m_sampler || m_sampler->sampledByAdapter())
        return false;
    figures = m_sampler->readPeriods();
    return true;
}

bool MatAccess::adapterClock(AdapterClockFigures& figures) const
{
    if (!sampledInAdapter())
        return false;
    figures = m_sampler->adapterClock();
    return true;
}

void MatAccess::resetReadPeriods()
{
    if (m_sampler)
        m_sampler->resetReadPeriods();
}

void MatAccess::CloseMatDevice()
{
    if (!m_device.opened)
        return;
    // The thread's last read is over before the close; the adapter goes
    // back to UART mode with RTS raised, as the next program expects it.
    const bool inAdapter = sampledInAdapter();
    m_sampler.reset();
    if (inAdapter)
        m_backend.stopPinSampling(m_device.handle);
    CloseFTDevice();
    m_device.opened = false;
}
