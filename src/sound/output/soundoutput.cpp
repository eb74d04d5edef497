#include "soundoutput.h"

#include "pulseplayback.h"
#include "realtimescheduling.h"
#include "tonestream.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int SampleRate = 48000;
// Written per pass: the finest step at which a tone can start.
constexpr int BlockMs = 5;
// What the server holds ahead of the loudspeaker: the delay from a block
// written to its sound.
constexpr int BufferMs = 15;
// How long the server may take to answer: to connect and open the stream,
// and to take a block. A fresh null sink takes its first data only after up
// to 2 s; a server that answers later than this has stalled.
constexpr int OpenTimeoutMs = 3000;
constexpr int WriteTimeoutMs = 3000;
// Closing waits this long at most for the sound thread, whatever the server does.
constexpr int CloseWaitMs = 2000;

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
    explicit Player(SoundOutput& owner) : m_owner(&owner) {}

    // The thread holds the player too: left behind at close, it ends on its own.
    static void start(const std::shared_ptr<Player>& player)
    {
        player->m_thread = std::thread([player] {
            player->run();
            const std::lock_guard lock(player->m_mutex);
            player->m_finished = true;
            player->m_wake.notify_all();
        });
    }

    // Ends the sound thread: at once while it sleeps or waits for the
    // server, and the caller never waits longer than CloseWaitMs.
    void stop()
    {
        std::unique_lock lock(m_mutex);
        m_quit = true;
        m_output.interrupt();
        m_wake.notify_all();
        const bool finished = m_wake.wait_for(lock, std::chrono::milliseconds(CloseWaitMs),
                                              [this] { return m_finished; });
        lock.unlock();
        if (finished)
            m_thread.join();
        else
            m_thread.detach();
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
                    return m_quit || m_output.isOpen() || m_openWanted || !m_events.empty();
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
            if (!m_output.isOpen() && !m_failed)
                open();
            for (const ScheduledTone& due : m_schedule.takeDue(now)) {
                if (!m_output.isOpen())
                    continue; // silent: no output
                stream.play(due.tone, gain);
                emitPlayed(due, now);
            }
            if (!m_output.isOpen())
                continue;
            if (now - lastBusyNs > idleCloseNs) {
                close();
                continue;
            }
            // Waits while the server's buffer is full: this paces the loop,
            // and a tone due meanwhile goes into the next block.
            const QByteArray block = stream.read(blockBytes);
            switch (m_output.write(block.constData(), size_t(block.size()), WriteTimeoutMs)) {
            case PulsePlayback::Result::Done:
            case PulsePlayback::Result::Interrupted: // closing: the loop ends
                break;
            case PulsePlayback::Result::Failed:
            case PulsePlayback::Result::TimedOut:
                fail(Texts::tr("Die Tonausgabe ist gestört: Töne aus."));
                break;
            }
        }
        close();
    }

    void open()
    {
        const uint32_t bytesPerMs = SampleRate / 1000 * 2;
        // Playback (re)starts as soon as one block is there.
        switch (m_output.open("Töne für den Athleten", SampleRate, BufferMs * bytesPerMs,
                              BlockMs * bytesPerMs, OpenTimeoutMs)) {
        case PulsePlayback::Result::Done:
            setProblem(QString());
            break;
        case PulsePlayback::Result::Failed:
            fail(Texts::tr("Kein Tonausgabegerät gefunden: Töne aus."));
            break;
        case PulsePlayback::Result::TimedOut:
            fail(Texts::tr("Der Tonserver antwortet nicht: Töne aus."));
            break;
        case PulsePlayback::Result::Interrupted:
            close();
            break;
        }
    }

    void close() { m_output.close(); }

    void fail(const QString& text)
    {
        close();
        m_failed = true;
        setProblem(text);
    }

    void setProblem(const QString& text)
    {
        if (text == m_problem || quitting())
            return;
        m_problem = text;
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, text] {
            if (owner)
                emit owner->problemChanged(text);
        });
    }

    void emitPlayed(const ScheduledTone& due, qint64 now)
    {
        if (quitting())
            return;
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, due, now] {
            if (owner)
                emit owner->tonePlayed(due.tone, due.atNs, now);
        });
    }

    // Once closing has begun the owner may be gone: nothing is sent to it.
    bool quitting()
    {
        const std::lock_guard lock(m_mutex);
        return m_quit;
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
    bool m_finished = false;
    // The sound thread's own (interrupt() may be called from any thread).
    PulsePlayback m_output;
    ToneSchedule m_schedule;
    bool m_failed = false;
    QString m_problem;
    std::thread m_thread;
};

SoundOutput::SoundOutput(QObject* parent)
    : QObject(parent), m_player(std::make_shared<Player>(*this))
{
    Player::start(m_player);
}

SoundOutput::~SoundOutput()
{
    m_player->stop();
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
