#include "simulatedmatbackend.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

constexpr double MaxPhaseSeconds = 3600.0;
static_assert(MatScript::MaxPhases * qint64(MaxPhaseSeconds) * 1'000'000'000 <
                  std::numeric_limits<qint64>::max(),
              "the phases of a script must add up without overflow");

QByteArray matDescription()
{
    return QByteArrayLiteral("DAXO - USB <-> Matte");
}

template <int Size> void copyToBuffer(const char* text, char (&buffer)[Size])
{
    std::memset(buffer, 0, Size);
    std::strncpy(buffer, text, Size);
}

} // namespace

void MatScript::add(bool pressed, qint64 durationNs)
{
    m_phases.push_back(Phase{pressed, m_totalNs, durationNs});
    m_totalNs += durationNs;
}

bool MatScript::pressedAt(qint64 ns) const
{
    if (ns < 0 || m_phases.empty())
        return false;
    if (ns >= m_totalNs) {
        if (!loops)
            return false;
        ns %= m_totalNs;
    }
    // The last phase that starts at or before `ns`.
    auto it = std::upper_bound(m_phases.begin(), m_phases.end(), ns,
                               [](qint64 t, const Phase& p) { return t < p.startNs; });
    return std::prev(it)->pressed;
}

bool MatScript::parse(const QString& text, MatScript& script, QString* errorMessage)
{
    auto fail = [errorMessage](int line, const QString& what) {
        if (errorMessage)
            *errorMessage = SimulatedMatBackend::tr("Zeile %1: %2").arg(line).arg(what);
        return false;
    };

    MatScript result;
    int loopLine = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        QString line = lines[i];
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        for (const QString& statement : line.split(QLatin1Char(';'))) {
            const QStringList words = statement.split(blanks, Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;

            const QString keyword = words[0].toLower();
            if (loopLine != 0)
                return fail(lineNumber, SimulatedMatBackend::tr(
                                            "Nach „loop“ (Zeile %1) darf nichts mehr folgen.")
                                            .arg(loopLine));
            if (keyword == QLatin1String("loop")) {
                if (words.size() > 1)
                    return fail(lineNumber,
                                SimulatedMatBackend::tr("Nach „loop“ steht zu viel: „%1“.")
                                    .arg(words.mid(1).join(QLatin1Char(' '))));
                if (result.isEmpty())
                    return fail(
                        lineNumber,
                        SimulatedMatBackend::tr(
                            "„loop“ braucht davor mindestens eine Phase („on …“ oder „off …“)."));
                loopLine = lineNumber;
                continue;
            }
            if (keyword != QLatin1String("on") && keyword != QLatin1String("off")) {
                return fail(lineNumber, SimulatedMatBackend::tr(
                                            "„%1“ ist keine Anweisung. Erlaubt sind „on Sekunden“, "
                                            "„off Sekunden“ und „loop“.")
                                            .arg(words[0]));
            }
            if (words.size() < 2)
                return fail(lineNumber,
                            SimulatedMatBackend::tr("Nach „%1“ fehlt die Dauer in Sekunden.")
                                .arg(words[0]));
            if (words.size() > 2)
                return fail(lineNumber,
                            SimulatedMatBackend::tr("Nach der Dauer steht zu viel: „%1“.")
                                .arg(words.mid(2).join(QLatin1Char(' '))));

            QString number = words[1];
            number.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            const double seconds = QLocale::c().toDouble(number, &ok);
            const qint64 ns = ok ? qRound64(seconds * 1e9) : 0;
            if (!ok || !(seconds > 0.0 && seconds <= MaxPhaseSeconds) || ns <= 0) {
                return fail(lineNumber, SimulatedMatBackend::tr(
                                            "„%1“ ist keine gültige Dauer: erwartet wird eine Zahl "
                                            "von Sekunden über 0 und höchstens 3600, z. B. 0,215.")
                                            .arg(words[1]));
            }
            if (qsizetype(result.phases().size()) >= MaxPhases)
                return fail(lineNumber,
                            SimulatedMatBackend::tr("Das Skript hat mehr als 1 000 000 Phasen."));
            result.add(keyword == QLatin1String("on"), ns);
        }
    }
    if (result.isEmpty()) {
        if (errorMessage)
            *errorMessage = SimulatedMatBackend::tr(
                "Das Skript enthält keine Phase: es braucht mindestens eine "
                "Zeile „on Sekunden“ oder „off Sekunden“.");
        return false;
    }
    result.loops = loopLine != 0;
    script = std::move(result);
    return true;
}

SimulatedMatBackend::SimulatedMatBackend()
    : m_ownClock(std::make_unique<MonotonicCounter>()), m_clock(*m_ownClock)
{
}

SimulatedMatBackend::SimulatedMatBackend(const TickCounter& clock) : m_clock(clock) {}

SimulatedMatBackend::~SimulatedMatBackend() = default;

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
    if (pressed != m_manualPressed) {
        if (m_manualChanges.size() >= 1024) {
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

bool SimulatedMatBackend::pressedLocked() const
{
    if (!m_scripted)
        return m_manualPressed;
    if (!m_replayStarted)
        return false;
    const qint64 counts = m_clock.counter() - m_replayStart;
    const qint64 frequency = m_clock.frequency();
    const qint64 ns = frequency == 1'000'000'000
                          ? counts
                          : qint64(static_cast<__int128>(counts) * 1'000'000'000 / frequency);
    return m_script.pressedAt(ns);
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
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::getModemStatus(FT_HANDLE handle, quint32& modemStatus)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    modemStatus = pressedLocked() ? 0x11u : 0x01u;
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::close(FT_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    m_open = false;
    m_rts = false;
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::chipIdLibraryVersion(char* buffer, quint32 size)
{
    if (!buffer || size == 0)
        return FT_INVALID_PARAMETER;
    static constexpr char version[] = "SIM 1.0";
    std::memset(buffer, 0, size);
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

qint64 SimulatedMatBackend::nowNs() const
{
    const qint64 counts = m_clock.counter();
    const qint64 frequency = m_clock.frequency();
    return frequency == 1'000'000'000
               ? counts
               : qint64(static_cast<__int128>(counts) * 1'000'000'000 / frequency);
}

bool SimulatedMatBackend::pressedAtLocked(qint64 ns) const
{
    if (m_scripted) {
        if (!m_replayStarted)
            return false;
        const qint64 start = m_clock.frequency() == 1'000'000'000
                                 ? m_replayStart
                                 : qint64(static_cast<__int128>(m_replayStart) * 1'000'000'000 /
                                          m_clock.frequency());
        return ns >= start && m_script.pressedAt(ns - start);
    }
    const auto after = std::upper_bound(
        m_manualChanges.begin(), m_manualChanges.end(), ns,
        [](qint64 t, const std::pair<qint64, bool>& change) { return t < change.first; });
    return after == m_manualChanges.begin() ? m_manualBefore : std::prev(after)->second;
}

void SimulatedMatBackend::setAdapterClockError(double relative)
{
    std::lock_guard lock(m_mutex);
    m_clockError = relative;
}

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
    m_stream = Stream{};
    m_stream.on = true;
    m_stream.periodNs = 1e9 / (setup.rateHz * (1 + m_clockError));
    m_stream.startNs = nowNs();
    // The transfers queued for setup.inFlightMs, and the chip's 384-byte buffer.
    m_stream.capacity = quint64(setup.rateHz) * quint64(setup.inFlightMs) / 1000 + 384;
    m_stream.nextStallNs = m_stream.startNs + m_stallEveryNs;
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::readPinSamples(FT_HANDLE handle, PinSampleBlock& block,
                                              int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    if (!m_open || handle != Handle || !m_stream.on)
        return FT_INVALID_HANDLE;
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
        m_stream.nextStallNs = callStart + m_stallEveryNs;
    }
    auto sampleTime = [this](quint64 sample) {
        return m_stream.startNs + qint64(std::llround(double(sample) * m_stream.periodNs));
    };
    const qint64 nextDone = sampleTime(m_stream.taken + SamplesPerPacket - 1);
    if (nextDone > callStart)
        sleepUntil(std::min(nextDone, callStart + qint64(timeoutMs) * 1'000'000));
    const qint64 now = nowNs();
    const quint64 available = quint64(std::max<double>(
        0, std::floor(double(now - m_stream.startNs) / m_stream.periodNs) + 1));
    if (available > m_stream.taken + m_stream.capacity) {
        // The queue and the chip's buffer were full: the chip dropped samples.
        m_stream.lost += available - m_stream.capacity - m_stream.taken;
        m_stream.taken = available - m_stream.capacity;
        block.overrun = true; // as a real chip's line status says
    }
    while (m_stream.taken + SamplesPerPacket <= available) {
        for (int i = 0; i < SamplesPerPacket; ++i) {
            const bool pressed = pressedAtLocked(sampleTime(m_stream.taken + quint64(i)));
            // Inputs high, RTS driven low, CTS low while pressed.
            block.samples.push_back(pressed ? quint8(0xf3) : quint8(0xfb));
        }
        m_stream.taken += SamplesPerPacket;
        m_stream.handedOut += SamplesPerPacket;
        // Seen at the next 1 ms USB frame, or when the held host reads again.
        const qint64 done = sampleTime(m_stream.taken - 1);
        const qint64 frame = m_stream.startNs +
                             ((done - m_stream.startNs) / 1'000'000 + 1) * 1'000'000 + 50'000;
        block.arrivals.push_back(PinSampleBlock::Arrival{
            m_stream.handedOut, std::min(now, std::max(frame, callStart))});
    }
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::readPins(FT_HANDLE handle, quint8& pins)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    pins = pressedLocked() ? quint8(0xf3) : quint8(0xfb);
    return FT_OK;
}

FT_STATUS SimulatedMatBackend::stopPinSampling(FT_HANDLE handle)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || handle != Handle)
        return FT_INVALID_HANDLE;
    m_stream.on = false;
    m_rts = true;
    return FT_OK;
}
