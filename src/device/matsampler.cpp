#include "matsampler.h"

#include <readerwriterqueue/readerwriterqueue.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 CtsBit = 0x10u;

void sleepUntil(qint64 deadlineNs)
{
    timespec deadline{};
    deadline.tv_sec = time_t(deadlineNs / 1'000'000'000);
    deadline.tv_nsec = long(deadlineNs % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

} // namespace

qint64 MatSampler::nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

MatSampler::MatSampler(Read read, Describe describe, Options options)
    : m_read(std::move(read)), m_describe(std::move(describe)), m_options(std::move(options)),
      m_queue(std::make_unique<moodycamel::ReaderWriterQueue<Event, 512>>(m_options.capacity)),
      m_histogram(std::make_unique<std::atomic<quint32>[]>(HistogramBuckets))
{
}

MatSampler::MatSampler(Read read, Describe describe)
    : MatSampler(std::move(read), std::move(describe), Options{})
{
}

MatSampler::~MatSampler()
{
    stop();
}

void MatSampler::start()
{
    if (m_thread.joinable())
        return;
    m_stop.store(false, std::memory_order_relaxed);
    std::promise<void> firstRead;
    std::future<void> done = firstRead.get_future();
    m_thread = std::thread([this, &firstRead] { run(&firstRead); });
    done.wait();
}

void MatSampler::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.store(true, std::memory_order_relaxed);
    m_thread.join();
}

bool MatSampler::pop(Event& event)
{
    return m_queue->try_dequeue(event);
}

QString MatSampler::failureText() const
{
    std::lock_guard lock(m_failureMutex);
    return m_failureText;
}

void MatSampler::push(const Event& event)
{
    // Never allocates: a full queue drops the event, and the loss is counted.
    if (!m_queue->try_enqueue(event))
        m_lost.fetch_add(1, std::memory_order_release);
}

void MatSampler::countPeriod(qint64 periodNs)
{
    const qint64 bucket = std::clamp<qint64>(periodNs / 1000, 0, HistogramBuckets - 1);
    m_histogram[size_t(bucket)].fetch_add(1, std::memory_order_relaxed);
    m_periodSumNs.fetch_add(periodNs, std::memory_order_relaxed);
    qint64 max = m_periodMaxNs.load(std::memory_order_relaxed);
    while (periodNs > max &&
           !m_periodMaxNs.compare_exchange_weak(max, periodNs, std::memory_order_relaxed)) {
    }
}

ReadPeriodFigures MatSampler::readPeriods() const
{
    ReadPeriodFigures figures;
    std::vector<quint32> counts(HistogramBuckets);
    for (int i = 0; i < HistogramBuckets; ++i) {
        counts[size_t(i)] = m_histogram[size_t(i)].load(std::memory_order_relaxed);
        figures.reads += counts[size_t(i)];
    }
    if (figures.reads == 0)
        return figures;
    figures.meanNs = double(m_periodSumNs.load(std::memory_order_relaxed)) / double(figures.reads);
    figures.maxNs = m_periodMaxNs.load(std::memory_order_relaxed);
    // The upper edge of the bucket that holds the 99th percentile.
    const qint64 rank = qint64(std::ceil(0.99 * double(figures.reads)));
    qint64 seen = 0;
    for (int i = 0; i < HistogramBuckets; ++i) {
        seen += counts[size_t(i)];
        if (seen >= rank) {
            figures.p99Ns = std::min<qint64>(qint64(i + 1) * 1000, figures.maxNs);
            break;
        }
    }
    return figures;
}

void MatSampler::resetReadPeriods()
{
    for (int i = 0; i < HistogramBuckets; ++i)
        m_histogram[size_t(i)].store(0, std::memory_order_relaxed);
    m_periodSumNs.store(0, std::memory_order_relaxed);
    m_periodMaxNs.store(0, std::memory_order_relaxed);
}

qint64 MatSampler::cpuTimeNs() const
{
    if (!m_thread.joinable())
        return 0;
    clockid_t clock{};
    if (pthread_getcpuclockid(const_cast<std::thread&>(m_thread).native_handle(), &clock) != 0)
        return 0;
    timespec used{};
    clock_gettime(clock, &used);
    return qint64(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
}

void MatSampler::run(std::promise<void>* firstRead)
{
    m_priority.store(m_options.realtime.apply(m_options.priority), std::memory_order_release);

    bool pressed = false;
    bool failing = false;
    qint64 previousReadNs = 0;
    bool previousFast = false;
    qint64 deadline = nowNs();
    bool first = true;
    while (first || !m_stop.load(std::memory_order_relaxed)) {
        quint32 word = 0;
        const FT_STATUS status = m_read(word);
        const qint64 t = nowNs();
        const bool isFast = fast();

        if (status == FT_OK) {
            m_modemStatus.store(word, std::memory_order_relaxed);
            const bool now = (word & CtsBit) != 0;
            if (first)
                m_initialPressed = now;
            else if (now != pressed)
                push(Event{Event::Kind::Change, now, t, t - previousReadNs, FT_OK});
            pressed = now;
            if (failing) {
                failing = false;
                m_failing.store(false, std::memory_order_release);
            }
        } else if (!failing) {
            // Described here: the backend's error details belong to this thread.
            {
                std::lock_guard lock(m_failureMutex);
                m_failureText = m_describe ? m_describe(status) : QString();
            }
            failing = true;
            m_failing.store(true, std::memory_order_release);
            push(Event{Event::Kind::ReadFailed, pressed, t, t - previousReadNs, status});
        }

        if (!first && isFast && previousFast)
            countPeriod(t - previousReadNs);
        previousReadNs = t;
        previousFast = isFast;
        m_lastReadNs.store(t, std::memory_order_release);
        if (first) {
            first = false;
            firstRead->set_value();
        }

        // Absolute deadlines; after a late read no burst of catching-up reads.
        deadline += isFast ? m_options.fastPeriodNs : m_options.idlePeriodNs;
        if (deadline < t)
            deadline = t;
        sleepUntil(deadline);
    }
}
