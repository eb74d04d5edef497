// MatAccess: RTS driven for the timing check, on the sampling thread.
#include "mataccess.h"

#include "pinsampling.h"

#include <algorithm>

// The lambdas run on the sampling thread, so the handle is copied into them and m_device stays
// with the caller's thread. This must come before the sampler starts, which reads the driver
// without a lock.
void MatAccess::setRtsDriver(bool inAdapter)
{
    const FT_HANDLE handle = m_device.handle;
    m_rtsPlaying = false; // a new thread: nothing of it plays yet
    // In bit-bang mode RTS is an output pin (low = raised) written over bulk-out.
    if (inAdapter)
        m_sampler->setRtsDriver(
            [this, handle](bool raised) {
                return m_backend.writePins(handle, raised ? quint8(0) : PinBits::Rts);
            },
            [this](FT_STATUS status) { return errorMessage("FT_Write", status); });
    else
        m_sampler->setRtsDriver(
            [this, handle](bool raised) { return m_backend.driveRts(handle, raised); },
            [this](FT_STATUS status) { return errorMessage("FT_SetRTS", status); });
}

bool MatAccess::playRtsPattern(const std::vector<qint64>& offsetsNs)
{
    // Refused until the end of the previous pattern has been taken from the queue, since its late
    // events would otherwise land in the new log.
    if (!m_sampler || !m_sampler->drivesRts() || m_rtsPlaying)
        return false;
    m_rtsLog = RtsDriveLog{};
    m_rtsLog.commands.reserve(offsetsNs.size());
    m_rtsPlaying = true;
    m_sampler->playRtsPattern(offsetsNs);
    return true;
}

void MatAccess::cancelRtsPattern()
{
    // m_rtsPlaying stays set here; the RtsPatternEnded event that answers the cancel clears it in
    // noteRtsEvent.
    if (m_sampler && m_rtsPlaying)
        m_sampler->cancelRtsPattern();
}

void MatAccess::noteRtsEvent(const MatSampler::Event& event)
{
    // The first failure's text is kept; a failing end event counts as well, as RTS then could not
    // be raised again.
    if (event.status != FT_OK && m_rtsLog.failure.isEmpty())
        m_rtsLog.failure = m_sampler->rtsFailureText();
    if (event.kind == MatSampler::Event::Kind::RtsPatternEnded) {
        m_rtsLog.ended = true;
        m_rtsPlaying = false;
    } else if (event.status == FT_OK) {
        m_rtsLog.commands.push_back(RtsCommand{event.pressed, event.tNs, event.uncertaintyNs});
    }
}

QString MatAccess::matSerial() const
{
    const QString mat = QString::fromLatin1(MatDeviceDescription);
    // count may exceed the rows kept: with 60 adapters only rows 0 to 50 are searched.
    for (quint32 i = 0; i < std::min<quint32>(m_list.count, UsbDeviceList::RowCount); ++i)
        if (m_list.rows[i].description == mat)
            return m_list.rows[i].serial;
    return QString();
}
