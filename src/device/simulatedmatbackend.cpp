/*
 * Plays a USB adapter with a mat behind it, without hardware, behind calls that answer with D2XX
 * status codes. The switch follows either the manual state or a script counted from its start;
 * m_loop combines it with RTS and bridged wires into what CTS reads. The same state is served as a
 * modem status for the present moment and as a stream of pin samples, for which past moments are
 * worked out from the recorded changes. A handle has to be opened first, and startPinSampling()
 * has to come before readPinSamples() and writePins(). One mutex guards the state, and methods
 * ending in Locked expect the caller to hold it.
 */
#include "simulatedmatbackend.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

QByteArray matDescription()
{
    return QByteArrayLiteral("DAXO - USB <-> Matte");
}

// The array size is deduced from the argument. The text has to be shorter than the array, because
// strncpy writes no terminator when it fills it.
template <int Size> void copyToBuffer(const char* text, char (&buffer)[Size])
{
    std::memset(buffer, 0, Size);
    std::strncpy(buffer, text, Size);
}

} // namespace

// m_clock is initialised from *m_ownClock, so m_ownClock has to be declared before it in the
// class: members are initialised in the order of declaration.
SimulatedMatBackend::SimulatedMatBackend()
    : m_ownClock(std::make_unique<MonotonicCounter>()), m_clock(*m_ownClock)
{
}

SimulatedMatBackend::SimulatedMatBackend(const TickCounter& clock) : m_clock(clock) {}

SimulatedMatBackend::~SimulatedMatBackend() = default;

// Reads and parses without the lock, which setScript() takes itself at the end. A failure at any
// step leaves the current script and its replay as they were.
bool SimulatedMatBackend::loadScript(const QString& path, QString* errorMessage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorMessage)
            *errorMessage = tr("Die Skriptdatei „%1“ kann nicht gelesen werden: %2")
                                .arg(path, file.errorString());
        return false;
    }
    // One byte past the limit tells a file that is too large (or a device
    // without end) from one that just fits.
    const QByteArray data = file.read(MatScript::MaxFileBytes + 1);
    if (data.size() > MatScript::MaxFileBytes) {
        if (errorMessage)
            *errorMessage =
                tr("Die Skriptdatei „%1“ ist größer als 16 MB und wird nicht gelesen.").arg(path);
        return false;
    }
    const QString text = QString::fromUtf8(data);
    MatScript script;
    QString parseError;
    if (!MatScript::parse(text, script, &parseError)) {
        if (errorMessage)
            *errorMessage = tr("Fehler in der Skriptdatei „%1“:\n%2").arg(path, parseError);
        return false;
    }
    setScript(script, QFileInfo(path).fileName());
    return true;
}

void SimulatedMatBackend::setManualPressed(bool pressed)
{
    std::lock_guard lock(m_mutex);
    // Only real changes are recorded. They are stamped under the lock, one after the other, and
    // switchClosedAtLocked() relies on that order to search them.
    if (pressed != m_manualPressed) {
        if (m_manualChanges.size() >= 1024) {
            // The oldest change gives way, and its level becomes the answer for moments before
            // those still kept.
            m_manualBefore = m_manualChanges.front().second;
            m_manualChanges.erase(m_manualChanges.begin());
        }
        m_manualChanges.emplace_back(nowNs(), pressed);
    }
    m_manualPressed = pressed;
}

bool SimulatedMatBackend::manualPressed() const
{
    std::lock_guard lock(m_mutex);
    return m_manualPressed;
}

bool SimulatedMatBackend::scripted() const
{
    std::lock_guard lock(m_mutex);
    return m_scripted;
}

qint64 SimulatedMatBackend::replayStartCount() const
{
    std::lock_guard lock(m_mutex);
    return m_replayStart;
}

bool SimulatedMatBackend::replayRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_replayStarted;
}

bool SimulatedMatBackend::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool SimulatedMatBackend::rtsRaised() const
{
    std::lock_guard lock(m_mutex);
    return m_rts;
}

void SimulatedMatBackend::setScript(const MatScript& script, const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_script = script;
    m_scriptName = name;
    // From here on the script decides and the manual state is ignored; until restartScript() the
    // switch reads open.
    m_scripted = true;
    // A new script waits for its start like the first one.
    m_replayStarted = false;
    m_replayStart = 0;
}

void SimulatedMatBackend::restartScript()
{
    std::lock_guard lock(m_mutex);
    restartScriptLocked();
}

// The caller holds m_mutex. The start is kept in raw counts of the clock, not in nanoseconds, and
// users of it convert.
void SimulatedMatBackend::restartScriptLocked()
{
    m_replayStart = m_clock.counter();
    m_replayStarted = true;
}

double SimulatedMatBackend::replaySeconds() const
{
    std::lock_guard lock(m_mutex);
    if (!m_replayStarted)
        return 0.0;
    return double(m_clock.counter() - m_replayStart) / double(m_clock.frequency());
}

bool SimulatedMatBackend::pressed() const
{
    std::lock_guard lock(m_mutex);
    return pressedLocked();
}

// The state right now. For a moment in the past, pressedAtLocked() is the one to use.
bool SimulatedMatBackend::pressedLocked() const
{
    bool closed = false;
    if (!m_scripted) {
        closed = m_manualPressed;
    } else if (m_replayStarted) {
        const qint64 counts = m_clock.counter() - m_replayStart;
        const qint64 frequency = m_clock.frequency();
        // The product needs 128 bits: at 10 MHz, counts times 1e9 would pass the qint64 limit
        // after about 922 seconds.
        const qint64 ns = frequency == 1'000'000'000
                              ? counts
                              : qint64(static_cast<__int128>(counts) * 1'000'000'000 / frequency);
        closed = m_script.pressedAt(ns);
    }
    return m_loop.pressedAt(closed, nowNs());
}

void SimulatedMatBackend::setWiresBridged(bool bridged)
{
    std::lock_guard lock(m_mutex);
    m_loop.setBridged(bridged, nowNs());
}

bool SimulatedMatBackend::wiresBridged() const
{
    std::lock_guard lock(m_mutex);
    return m_loop.bridgedAt(nowNs());
}

FT_STATUS SimulatedMatBackend::driveRts(FT_HANDLE handle, bool raised)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    // m_rts is the level as last set, at once; m_loop may let CTS follow later by its delay.
    m_rts = raised;
    m_loop.rtsChanged(raised, nowNs());
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::writePins(FT_HANDLE handle, quint8 levels)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle || !m_stream.on)
        return FT_INVALID_HANDLE;
    // The RTS pin low is RTS raised.
    m_loop.rtsChanged((levels & PinBits::Rts) == 0, nowNs());
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::chipType(FT_HANDLE handle, QString& type)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    type = QStringLiteral("Simulation");
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::listDeviceCount(quint32& count)
{
    count = 1;
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::listSerialNumber(quint32 index, char (&buffer)[SerialBufferSize])
{
    if (index != 0)
        return FT_DEVICE_NOT_FOUND;
    copyToBuffer(Serial, buffer);
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::listDescription(quint32 index, char (&buffer)[DescriptionBufferSize])
{
    if (index != 0)
        return FT_DEVICE_NOT_FOUND;
    copyToBuffer(matDescription().constData(), buffer);
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::listLocation(quint32 index, quint32& location)
{
    if (index != 0)
        return FT_DEVICE_NOT_FOUND;
    location = Location;
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::openByDescription(const char* description, FT_HANDLE& handle)
{
    // The name has to match exactly. It is compared before the lock is taken, since no shared
    // state is involved.
    if (!description || matDescription() != description)
        return FT_DEVICE_NOT_FOUND;
    std::lock_guard lock(m_mutex);
    if (m_open)
        return FT_DEVICE_NOT_OPENED; // as D2XX answers for a device that is in use
    m_open = true;
    handle = Handle;
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::setRts(FT_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    m_rts = true;
    m_loop.rtsChanged(true, nowNs());
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::getModemStatus(FT_HANDLE handle, quint32& modemStatus)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    // 0x10 is the CTS bit, set while the mat is pressed. In the pin samples the same state has the
    // CTS bit clear.
    modemStatus = pressedLocked() ? 0x11u : 0x01u;
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::close(FT_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    m_open = false;
    // Reported as not raised while closed, whereas the loop starts over with RTS raised. The
    // manual state, the script and a bridge outlast the closing.
    m_rts = false;
    m_loop.reset();
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::chipIdLibraryVersion(char* buffer, quint32 size)
{
    if (!buffer || size == 0)
        return FT_INVALID_PARAMETER;
    static constexpr char version[] = "SIM 1.0";
    std::memset(buffer, 0, size);
    // Copies the text without its terminator, which the zeroed rest supplies from 8 bytes on. A
    // size of 4 gets "SIM " and no terminator.
    std::memcpy(buffer, version, std::min<size_t>(size, sizeof version - 1));
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::deviceChipId(quint32 index, quint32& chipId)
{
    if (index != 0)
        return FT_DEVICE_NOT_FOUND;
    chipId = ChipId;
    return FT_OK;
}

QString SimulatedMatBackend::errorText(FT_STATUS) const
{
    return QString();
}

// Reads only the clock, so it works with or without the lock held. Stamps of changes and times of
// samples share this scale.
qint64 SimulatedMatBackend::nowNs() const
{
    const qint64 counts = m_clock.counter();
    const qint64 frequency = m_clock.frequency();
    return frequency == 1'000'000'000
               ? counts
               : qint64(static_cast<__int128>(counts) * 1'000'000'000 / frequency);
}

// Switch and wires are both looked up for the same moment, so a sample handed out late still shows
// the state it was taken in.
bool SimulatedMatBackend::pressedAtLocked(qint64 ns) const
{
    return m_loop.pressedAt(switchClosedAtLocked(ns), ns);
}

quint8 SimulatedMatBackend::pinsAtLocked(qint64 ns) const
{
    // Inputs high, RTS driven low while raised, CTS low while pressed.
    const quint8 pins = pressedAtLocked(ns) ? quint8(0xf3) : quint8(0xfb);
    // 0xf3 has the RTS and CTS bits low, 0xfb only RTS. Lowered RTS always reads as free, so the
    // pins are then 0xfb with 0x04 added, 0xff.
    return m_loop.rtsRaisedAt(ns) ? pins : quint8(pins | PinBits::Rts);
}

bool SimulatedMatBackend::switchClosedAtLocked(qint64 ns) const
{
    if (m_scripted) {
        if (!m_replayStarted)
            return false;
        // `ns` is on the scale of nowNs(), so the start is converted in the same way before the
        // two are subtracted.
        const qint64 start = m_clock.frequency() == 1'000'000'000
                                 ? m_replayStart
                                 : qint64(static_cast<__int128>(m_replayStart) * 1'000'000'000 /
                                          m_clock.frequency());
        return ns >= start && m_script.pressedAt(ns - start);
    }
    const auto after = std::upper_bound(
        m_manualChanges.begin(), m_manualChanges.end(), ns,
        [](qint64 t, const std::pair<qint64, bool>& change) { return t < change.first; });
    // With changes to closed at 100 and to open at 200, 100 and 150 give closed and 200 gives
    // open; 99 lies before them all and gets the level kept from earlier.
    return after == m_manualChanges.begin() ? m_manualBefore : std::prev(after)->second;
}

// Takes effect at the next startPinSampling(), where the period is computed. 0.001 makes a nominal
// 10 kHz run at 10010 Hz, a period of about 99900 ns.
void SimulatedMatBackend::setAdapterClockError(double relative)
{
    std::lock_guard lock(m_mutex);
    m_clockError = relative;
}

// Both values have to be above zero for a stall to happen.
void SimulatedMatBackend::setHostStalls(qint64 everyNs, qint64 durationNs)
{
    std::lock_guard lock(m_mutex);
    m_stallEveryNs = everyNs;
    m_stallNs = durationNs;
}

quint64 SimulatedMatBackend::adapterLostSamples() const
{
    std::lock_guard lock(m_mutex);
    return m_stream.lost;
}

qint64 SimulatedMatBackend::adapterStreamStartNs() const
{
    std::lock_guard lock(m_mutex);
    return m_stream.startNs;
}

double SimulatedMatBackend::adapterSamplePeriodNs() const
{
    std::lock_guard lock(m_mutex);
    return m_stream.periodNs;
}

FT_STATUS SimulatedMatBackend::startPinSampling(FT_HANDLE handle, const PinSamplingSetup& setup)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    if (setup.rateHz <= 0)
        return FT_INVALID_PARAMETER;
    // Counters of an earlier stream, the lost samples included, start again from zero.
    m_stream = Stream{};
    m_stream.on = true;
    m_stream.periodNs = 1e9 / (setup.rateHz * (1 + m_clockError));
    m_stream.startNs = nowNs();
    // The transfers queued for setup.inFlightMs, and the chip's 384-byte buffer.
    m_stream.capacity = quint64(setup.rateHz) * quint64(setup.inFlightMs) / 1000 + 384;
    m_stream.nextStallNs = m_stream.startNs + m_stallEveryNs;
    return FT_OK;
}

// Appends to the block and sets its overrun flag without ever clearing either, so the caller
// clears the block between reads. Running into the timeout is no error: the call returns FT_OK,
// possibly with no samples.
FT_STATUS SimulatedMatBackend::readPinSamples(FT_HANDLE handle, PinSampleBlock& block,
                                              int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    if (!m_open || handle != Handle || !m_stream.on)
        return FT_INVALID_HANDLE;
    // Gives up the mutex while it waits, so other threads can press the mat or drive RTS in the
    // meantime, and holds it again on return.
    auto sleepUntil = [this, &lock](qint64 deadlineNs) {
        lock.unlock();
        timespec deadline{};
        const qint64 wait = std::max<qint64>(0, deadlineNs - nowNs());
        deadline.tv_sec = time_t(wait / 1'000'000'000);
        deadline.tv_nsec = long(wait % 1'000'000'000);
        while (nanosleep(&deadline, &deadline) == EINTR) {
        }
        lock.lock();
    };
    qint64 callStart = nowNs();
    if (m_stallEveryNs > 0 && m_stallNs > 0 && callStart >= m_stream.nextStallNs) {
        // The host holds the reader; the chip samples on.
        sleepUntil(callStart + m_stallNs);
        callStart = nowNs();
        // Counted from the end of this stall, so a long one is not followed at once by the next.
        m_stream.nextStallNs = callStart + m_stallEveryNs;
    }
    auto sampleTime = [this](quint64 sample) {
        // Computed from the index each time rather than by adding periods, so rounding errors do
        // not pile up.
        return m_stream.startNs + qint64(std::llround(double(sample) * m_stream.periodNs));
    };
    // The moment the last sample of the next packet is taken. If it has passed already, there is
    // no wait.
    const qint64 nextDone = sampleTime(m_stream.taken + SamplesPerPacket - 1);
    if (nextDone > callStart)
        sleepUntil(std::min(nextDone, callStart + qint64(timeoutMs) * 1'000'000));
    const qint64 now = nowNs();
    // Sample 0 is taken at the start itself, hence the + 1: at a period of 100000 ns, 250000 ns
    // after the start there are 3 samples, at 0, 100000 and 200000.
    const quint64 available = quint64(std::max<double>(
        0, std::floor(double(now - m_stream.startNs) / m_stream.periodNs) + 1));
    if (available > m_stream.taken + m_stream.capacity) {
        // The queue and the chip's buffer were full: the chip dropped samples.
        m_stream.lost += available - m_stream.capacity - m_stream.taken;
        m_stream.taken = available - m_stream.capacity;
        block.overrun = true; // as a real chip's line status says
    }
    // Only whole packets are handed out; a remainder waits for a later call.
    while (m_stream.taken + SamplesPerPacket <= available) {
        for (int i = 0; i < SamplesPerPacket; ++i) {
            block.samples.push_back(pinsAtLocked(sampleTime(m_stream.taken + quint64(i))));
        }
        m_stream.taken += SamplesPerPacket;
        // Leaves out the lost samples, unlike `taken`. After a loss the reader's count therefore
        // lags behind the chip's, and later samples seem to arrive too late.
        m_stream.handedOut += SamplesPerPacket;
        // Seen at the next 1 ms USB frame, or when the held host reads again.
        const qint64 done = sampleTime(m_stream.taken - 1);
        const qint64 frame = m_stream.startNs +
                             ((done - m_stream.startNs) / 1'000'000 + 1) * 1'000'000 + 50'000;
        // A packet finished 2.3 ms after the start is seen at 3.05 ms. It is never stamped before
        // this call began looking, nor later than now.
        block.arrivals.push_back(PinSampleBlock::Arrival{
            m_stream.handedOut, std::min(now, std::max(frame, callStart))});
    }
    return FT_OK;
}

// Needs no running stream: it works out the pins for the present moment and takes nothing from the
// queue.
FT_STATUS SimulatedMatBackend::readPins(FT_HANDLE handle, quint8& pins)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    pins = pinsAtLocked(nowNs());
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::stopPinSampling(FT_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    // The handle stays open and RTS goes back to raised. The figures of the stream can still be
    // read until the next start.
    m_stream.on = false;
    m_rts = true;
    m_loop.rtsChanged(true, nowNs());
    return FT_OK;
}
