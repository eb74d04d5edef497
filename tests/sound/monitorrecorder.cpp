/*
 * Records mono 16-bit sound from an audio source through the parec program and works out when each
 * sample was heard. A reader thread appends samples and notes the arrival time of each block,
 * while other threads query counts, times and onsets under the same mutex. Call start first; stop,
 * which the destructor also calls, ends the thread.
 */
#include "monitorrecorder.h"

#include <QProcess>

#include <cstring>
#include <ctime>
#include <limits>

namespace {

// The monotonic clock does not jump when the wall clock is set, so differences between its values
// stay meaningful.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

MonitorRecorder::~MonitorRecorder()
{
    stop();
}

bool MonitorRecorder::start(const QString& source, QString* error)
{
    std::atomic<bool> started{false};
    std::atomic<bool> failed{false};
    // The lambda holds references to two locals of start, so it must not touch them after start
    // returns. It sets one of them once, and start waits for that.
    m_reader = QThread::create([this, source, &started, &failed] {
        // The process is created inside the thread that uses it; the waitFor calls drive it, as no
        // event loop runs here.
        QProcess parec;
        parec.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        parec.start(QStringLiteral("parec"),
                    {QStringLiteral("--device=") + source, QStringLiteral("--raw"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                     QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=2")});
        if (!parec.waitForStarted(5000)) {
            m_error = parec.errorString();
            failed = true;
            return;
        }
        started = true;
        QByteArray pending;
        while (!m_stop && parec.state() == QProcess::Running) {
            // The 20 ms limit lets the loop look at m_stop even while no sound data arrives.
            if (!parec.waitForReadyRead(20))
                continue;
            const qint64 arrived = monotonicNs();
            pending += parec.readAll();
            // A read may end in the middle of a sample. Of 5 pending bytes, 4 become two samples
            // and the last waits for the next read.
            const qsizetype whole = pending.size() / 2 * 2;
            const std::lock_guard lock(m_mutex);
            const size_t before = m_samples.size();
            m_samples.resize(before + size_t(whole / 2));
            std::memcpy(m_samples.data() + before, pending.constData(), size_t(whole));
            pending.remove(0, whole);
            // The count includes this block, so the arrival time belongs to the block's end.
            m_arrivals.push_back({arrived, qint64(m_samples.size())});
        }
        parec.terminate();
        parec.waitForFinished(2000);
    });
    m_reader->start();
    while (!started && !failed && m_reader->isRunning())
        QThread::msleep(5);
    if (!started) {
        m_reader->wait();
        if (error)
            *error = QStringLiteral("parec: ") + m_error;
        return false;
    }
    return true;
}

void MonitorRecorder::stop()
{
    if (!m_reader)
        return;
    m_stop = true;
    m_reader->wait();
    delete m_reader;
    m_reader = nullptr;
}

qint64 MonitorRecorder::sampleCount() const
{
    const std::lock_guard lock(m_mutex);
    return qint64(m_samples.size());
}

qint64 MonitorRecorder::timeOfSample(qint64 index) const
{
    const std::lock_guard lock(m_mutex);
    // Sample 0's moment: the earliest any block's arrival allows.
    qint64 zero = std::numeric_limits<qint64>::max();
    // Delays only make a block late, so the smallest estimate is the best. At 48000 samples a
    // second, 480 samples at 15 ms suggest a start at 5 ms, 960 at 22 ms suggest 2 ms; 2 ms wins.
    for (const Arrival& arrival : m_arrivals)
        zero = std::min(zero, arrival.atNs - arrival.samplesSoFar * 1'000'000'000 / SampleRate);
    return zero + index * 1'000'000'000 / SampleRate;
}

QList<qint64> MonitorRecorder::onsetsNs(int threshold, int quietMs) const
{
    QList<qint64> onsetSamples;
    {
        const std::lock_guard lock(m_mutex);
        const qint64 quiet = qint64(quietMs) * SampleRate / 1000;
        // This start value makes a loud sample at index 0 count as an onset, since 0 - (-quiet -
        // 1) is greater than quiet.
        qint64 lastLoud = -quiet - 1;
        for (qint64 i = 0; i < qint64(m_samples.size()); ++i) {
            if (std::abs(int(m_samples[size_t(i)])) < threshold)
                continue;
            if (i - lastLoud > quiet)
                onsetSamples << i;
            // Each loud sample restarts the quiet period, so a long sound gives one onset, at its
            // first loud sample.
            lastLoud = i;
        }
    }
    QList<qint64> onsets;
    // timeOfSample locks m_mutex itself, which is why the scan's lock ends with the block above.
    for (qint64 sample : onsetSamples)
        onsets << timeOfSample(sample);
    return onsets;
}
