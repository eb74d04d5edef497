#include "soundoutput.h"

#include "realtimescheduling.h"
#include "tonestream.h"

#include <QCoreApplication>
#include <QPointer>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int SampleRate = 48000;
// Written per pass: the finest step at which a tone can start.
constexpr int BlockMs = 5;
// What the server holds ahead of the loudspeaker: the delay from a block
// written to its sound.
constexpr int BufferMs = 15;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(SoundOutput)
};

} // namespace

// The sound thread: takes the posted events, keeps the schedule, and while
// the output is open writes the tone stream to it block by block (silence
// between the tones, so a tone starts without the device waking up first).
// While nothing is planned and no measurement runs for the idle time, the
// output is closed and the thread sleeps until the next event.
class SoundOutput::Player
{
public:
    explicit Player(SoundOutput& owner) : m_owner(&owner), m_thread([this] { run(); }) {}

    ~Player()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void post(std::function<void(ToneSchedule&)> event)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
        }
        m_wake.notify_all();
    }
    void setGain(double gain)
    {
        const std::lock_guard lock(m_mutex);
        m_gain = gain;
    }
    void setIdleCloseMs(int ms)
    {
        const std::lock_guard lock(m_mutex);
        m_idleCloseNs = qint64(ms) * 1'000'000;
    }
    void prepare()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_openWanted = true;
        }
        m_wake.notify_all();
    }

private:
    void run()
    {
        // Below the mat's sampling thread (20): a late block is heard as a
        // stutter, a late read of the mat would be a wrong time.
        RealtimeRequest::system().apply(10);
        ToneStream stream(SampleRate);
        stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        const qint64 blockBytes = qint64(SampleRate) * BlockMs / 1000 * 2;
        qint64 lastBusyNs = monotonicNs();
        for (;;) {
            std::deque<std::function<void(ToneSchedule&)>> events;
            double gain = 0;
            qint64 idleCloseNs = 0;
            {
                std::unique_lock lock(m_mutex);
                // Closed: sleep until something is posted.
                m_wake.wait(lock, [this] {
                    return m_quit || m_output || m_openWanted || !m_events.empty();
                });
                if (m_quit)
                    break;
                events.swap(m_events);
                gain = m_gain;
                idleCloseNs = m_idleCloseNs;
                if (m_openWanted)
                    lastBusyNs = monotonicNs();
                m_openWanted = false;
            }
            const bool wasActive = m_schedule.active();
            for (const auto& event : events)
                event(m_schedule);
            // A measurement's start tries a failed or missing output again.
            if (!wasActive && m_schedule.active())
                m_failed = false;
            const qint64 now = monotonicNs();
            if (!events.empty() || m_schedule.active() || m_schedule.nextDueNs())
                lastBusyNs = now;
            if (!m_output && !m_failed)
                open();
            for (const ScheduledTone& due : m_schedule.takeDue(now)) {
                if (!m_output)
                    continue; // silent: no output
                stream.play(due.tone, gain);
                emitPlayed(due, now);
            }
            if (!m_output)
                continue;
            if (now - lastBusyNs > idleCloseNs) {
                close();
                continue;
            }
            // Waits while the server's buffer is full: this paces the loop,
            // and a tone due meanwhile goes into the next block.
            const QByteArray block = stream.read(blockBytes);
            int error = 0;
            if (pa_simple_write(m_output, block.constData(), size_t(block.size()), &error) < 0)
                fail(Texts::tr("Die Tonausgabe ist gestört: Töne aus."));
        }
        close();
    }

    void open()
    {
        pa_sample_spec sampleFormat{};
        sampleFormat.format = PA_SAMPLE_S16LE;
        sampleFormat.rate = SampleRate;
        sampleFormat.channels = 1;
        pa_buffer_attr buffer{};
        buffer.maxlength = uint32_t(-1);
        buffer.tlength = uint32_t(SampleRate * BufferMs / 1000 * 2);
        // Playback (re)starts as soon as one block is there.
        buffer.prebuf = uint32_t(SampleRate * BlockMs / 1000 * 2);
        buffer.minreq = uint32_t(SampleRate * BlockMs / 1000 * 2);
        buffer.fragsize = uint32_t(-1);
        int error = 0;
        m_output = pa_simple_new(nullptr, "Plenvik", PA_STREAM_PLAYBACK, nullptr,
                                 "Töne für den Athleten", &sampleFormat, nullptr, &buffer, &error);
        if (!m_output) {
            fail(Texts::tr("Kein Tonausgabegerät gefunden: Töne aus."));
            return;
        }
        setProblem(QString());
    }

    void close()
    {
        if (!m_output)
            return;
        pa_simple_free(m_output);
        m_output = nullptr;
    }

    void fail(const QString& text)
    {
        close();
        m_failed = true;
        setProblem(text);
    }

    void setProblem(const QString& text)
    {
        if (text == m_problem)
            return;
        m_problem = text;
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, text] {
            if (owner)
                emit owner->problemChanged(text);
        });
    }

    void emitPlayed(const ScheduledTone& due, qint64 now)
    {
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, due, now] {
            if (owner)
                emit owner->tonePlayed(due.tone, due.atNs, now);
        });
    }

    QPointer<SoundOutput> m_owner;
    // Shared with the window's thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(ToneSchedule&)>> m_events;
    double m_gain = 0.25;
    qint64 m_idleCloseNs = 60'000'000'000;
    bool m_openWanted = false;
    bool m_quit = false;
    // The sound thread's own.
    ToneSchedule m_schedule;
    pa_simple* m_output = nullptr;
    bool m_failed = false;
    QString m_problem;
    std::thread m_thread; // last: starts once everything above is made
};

SoundOutput::SoundOutput(QObject* parent)
    : QObject(parent), m_player(std::make_unique<Player>(*this))
{
}

SoundOutput::~SoundOutput()
{
    m_player.reset();
}

void SoundOutput::post(std::function<void(ToneSchedule&)> event)
{
    m_player->post(std::move(event));
}

void SoundOutput::setVolume(int percent)
{
    // Loudness is heard on a logarithmic scale: 40 dB from 1 % to 100 %.
    const int clamped = std::clamp(percent, 0, 100);
    const double gain = clamped == 0 ? 0.0 : std::pow(10.0, (clamped - 100) / 50.0);
    m_player->setGain(gain);
}

void SoundOutput::prepare()
{
    m_player->prepare();
}

void SoundOutput::setIdleCloseMs(int ms)
{
    m_player->setIdleCloseMs(ms);
}
