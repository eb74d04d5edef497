/*
 * Reads the mat's switch on a dedicated thread and hands what it sees to one consumer thread.
 * start() launches one of two loops, polling the modem status or waiting for blocks of
 * adapter-timed samples, and returns once that loop has fulfilled a promise. Changes, failures and
 * RTS steps travel through a bounded queue, current figures through atomics, and failure texts
 * behind a mutex. Events are queued before the time up to which the mat has been read is
 * published, so a consumer that loads that time first and then empties the queue has every queued
 * change up to it. RTS requests go the other way, through a mutex and a flag that the loops check
 * between reads.
 */
#include "matsampler.h"

#include "sampleclock.h"

#include <readerwriterqueue/readerwriterqueue.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 CtsBit = 0x10u;

// The deadline is absolute, so a sleep broken by a signal is resumed with the same value and does
// not grow longer; a deadline already past returns at once. 2'500'000'000 ns becomes 2 s and
// 500'000'000 ns.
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

// The queue gets its whole capacity here, because push() must not allocate on the sampling thread.
// make_unique sets the histogram's counters to zero.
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

MatSampler::MatSampler(StreamRead streamRead, Describe describe, Options options,
                       StreamOptions stream)
    : MatSampler(Read{}, std::move(describe), std::move(options))
{
    // A non-empty m_streamRead is what makes start() choose runStream; m_read stays empty and is
    // not called there.
    m_streamRead = std::move(streamRead);
    m_stream = stream;
}

MatSampler::~MatSampler()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    stop();
}

void MatSampler::start()
{
    if (m_thread.joinable())
        return;
    m_stop.store(false, std::memory_order_relaxed);
    std::promise<void> firstRead;
    std::future<void> done = firstRead.get_future();
    // The promise lives on this stack frame, so a loop must fulfil it exactly once and not touch
    // it afterwards. Without that, the wait below would not return.
    m_thread = std::thread([this, &firstRead] {
        if (m_streamRead)
            runStream(&firstRead);
        else
            run(&firstRead);
    });
    done.wait();
}

void MatSampler::stop()
{
    if (!m_thread.joinable())
        return;
    // Relaxed order is enough: the flag carries no other data, and join() makes all the thread's
    // writes visible.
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
    // 123'456 ns goes to bucket 123; 25 ms is clamped to the last bucket, 19'999, while the sum
    // and the maximum keep the real value.
    const qint64 bucket = std::clamp<qint64>(periodNs / 1000, 0, HistogramBuckets - 1);
    m_histogram[size_t(bucket)].fetch_add(1, std::memory_order_relaxed);
    m_periodSumNs.fetch_add(periodNs, std::memory_order_relaxed);
    qint64 max = m_periodMaxNs.load(std::memory_order_relaxed);
    // A failed exchange reloads max, so the loop ends as soon as the stored maximum is at least
    // this period. The consumer may reset the value to 0 at the same time.
    while (periodNs > max &&
           !m_periodMaxNs.compare_exchange_weak(max, periodNs, std::memory_order_relaxed)) {
    }
}

ReadPeriodFigures MatSampler::readPeriods() const
{
    ReadPeriodFigures figures;
    // The thread may go on counting meanwhile, so the total is taken from these copies. The rank
    // below then surely falls within them.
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
            // With 1000 periods the rank is 990. If bucket 104 holds that one, its upper edge is
            // 105'000 ns; a maximum of 104'300 ns lowers the result to that.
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
    // After stop() has joined the thread there is no handle whose CPU clock could be asked for.
    if (!m_thread.joinable())
        return 0;
    clockid_t clock{};
    if (pthread_getcpuclockid(const_cast<std::thread&>(m_thread).native_handle(), &clock) != 0)
        return 0;
    timespec used{};
    clock_gettime(clock, &used);
    return qint64(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
}

AdapterClockFigures MatSampler::adapterClock() const
{
    AdapterClockFigures figures;
    if (!m_streamRead)
        return figures;
    figures.nominalHz = m_stream.nominalRateHz;
    figures.measuredHz = m_measuredHz.load(std::memory_order_relaxed);
    figures.uncertaintyNs = m_clockUncertaintyNs.load(std::memory_order_relaxed);
    figures.settled = m_clockSettled.load(std::memory_order_relaxed);
    return figures;
}

void MatSampler::setRtsDriver(DriveRts drive, Describe describe)
{
    m_driveRts = std::move(drive);
    m_describeRts = std::move(describe);
}

// Replaces a pattern the thread has not taken yet and withdraws a pending cancel. If another
// pattern is playing, serviceRts ends that one first.
void MatSampler::playRtsPattern(std::vector<qint64> offsetsNs)
{
    std::lock_guard lock(m_rtsMutex);
    m_rtsPending = std::move(offsetsNs);
    m_rtsPendingSet = true;
    m_rtsCancel = false;
    // Set last, so that the sampling loop can look at this flag on each pass and take the mutex
    // only when there is something to fetch.
    m_rtsRequest.store(true, std::memory_order_release);
}

void MatSampler::cancelRtsPattern()
{
    std::lock_guard lock(m_rtsMutex);
    // A pattern still waiting is dropped, so a cancel and a pending pattern are not both set.
    m_rtsPendingSet = false;
    m_rtsCancel = true;
    m_rtsRequest.store(true, std::memory_order_release);
}

QString MatSampler::rtsFailureText() const
{
    std::lock_guard lock(m_failureMutex);
    return m_rtsFailureText;
}

FT_STATUS MatSampler::driveRts(bool raised, bool announce)
{
    // The stamp is the time before the call and the uncertainty its length: a call from 1'000'000
    // to 1'120'000 ns is reported as 1'000'000 with 120'000.
    const qint64 before = nowNs();
    const FT_STATUS status = m_driveRts(raised);
    const qint64 after = nowNs();
    if (status == FT_OK) {
        // Changed only on success, so after a failed call m_rts.raised still tells the last level
        // that was really set.
        m_rts.raised = raised;
    } else {
        // Described here: the backend's error details belong to this thread.
        std::lock_guard lock(m_failureMutex);
        m_rtsFailureText = m_describeRts ? m_describeRts(status) : QString();
    }
    // The closing raise in endRtsPattern is not announced when it works, as the end event covers
    // it; a failure is queued in either case.
    if (announce || status != FT_OK)
        push(Event{Event::Kind::RtsDriven, raised, before, after - before, status});
    return status;
}

void MatSampler::endRtsPattern()
{
    // Without a lowered RTS no adapter call is made. If the raise fails, raised stays false, and
    // the next pattern or the end of the thread tries again.
    const FT_STATUS status = m_rts.raised ? FT_OK : driveRts(true, false);
    m_rts.playing = false;
    m_rts.offsetsNs.clear();
    push(Event{Event::Kind::RtsPatternEnded, m_rts.raised, nowNs(), 0, status});
}

qint64 MatSampler::serviceRts()
{
    if (!m_driveRts)
        return Never;
    // The flag is cleared before the mutex is taken. A request arriving in between sets it again,
    // and at worst the next pass finds nothing left to do.
    if (m_rtsRequest.exchange(false, std::memory_order_acq_rel)) {
        std::lock_guard lock(m_rtsMutex);
        // Every cancel is answered with an end, even of a pattern not yet begun.
        if (m_rtsCancel)
            endRtsPattern();
        m_rtsCancel = false;
        if (m_rtsPendingSet) {
            // A pattern starts by lowering RTS, so RTS must be raised first, also when an earlier
            // raise failed.
            if (m_rts.playing || !m_rts.raised)
                endRtsPattern();
            m_rts.offsetsNs = std::move(m_rtsPending);
            m_rtsPendingSet = false;
            m_rts.next = 0;
            m_rts.baseNs = nowNs();
            m_rts.playing = true;
        }
    }
    while (m_rts.playing && m_rts.next < m_rts.offsetsNs.size()) {
        // With offsets 0, 10 and 20 ms and a base of 100 ms, the second change is due at 110. Made
        // at 113, it moves the base to 103, so the third is due at 123, still 10 ms later.
        const qint64 due = m_rts.baseNs + m_rts.offsetsNs[m_rts.next];
        const qint64 now = nowNs();
        if (now < due)
            return due;
        // Late (a held thread): the rest moves along, so the intervals stay.
        m_rts.baseNs += now - due;
        // Even positions lower RTS and odd ones raise it. After an odd number of changes it is
        // low, and endRtsPattern raises it at once.
        const bool raised = m_rts.next % 2 == 1;
        ++m_rts.next;
        if (driveRts(raised, true) != FT_OK)
            break;
    }
    // Reached after the last change or after a failed one; a pattern still waiting for its next
    // change has returned above.
    if (m_rts.playing)
        endRtsPattern();
    return Never;
}

void MatSampler::noteFailure(FT_STATUS status, bool pressed, qint64 tNs, qint64 sinceNs,
                             bool& failing)
{
    // `failing` belongs to the calling loop and limits a run of failures to one event. The text is
    // stored before the event is queued, so a consumer that pops the event finds it.
    if (failing)
        return;
    {
        std::lock_guard lock(m_failureMutex);
        m_failureText = m_describe ? m_describe(status) : QString();
    }
    failing = true;
    m_failing.store(true, std::memory_order_release);
    push(Event{Event::Kind::ReadFailed, pressed, tNs, tNs - sinceNs, status});
}

void MatSampler::runStream(std::promise<void>* firstSample)
{
    m_priority.store(m_options.realtime.apply(m_options.priority), std::memory_order_release);

    SampleClock clock(m_stream.nominalRateHz);
    PinSampleBlock block;
    block.samples.reserve(size_t(m_stream.nominalRateHz));
    quint64 next = 0;
    bool pressed = false;
    bool started = false;
    bool failing = false;
    bool waiting = true; // start() still waits for the first sample
    qint64 published = 0;
    const qint64 begin = nowNs();
    qint64 previousNs = begin;
    // Runs on while start() waits, even with a stop requested, so that the promise is fulfilled.
    while (waiting || !m_stop.load(std::memory_order_relaxed)) {
        block.clear(next);
        // Woken in time for the next RTS change of a timing check.
        int timeoutMs = m_stream.readTimeoutMs;
        // Rounded up to whole milliseconds, so the thread does not wake just before the change:
        // 3.2 ms ahead gives 4. The result stays between 1 and the normal timeout.
        if (const qint64 rtsDue = serviceRts(); rtsDue != Never)
            timeoutMs =
                int(std::clamp<qint64>((rtsDue - nowNs() + 999'999) / 1'000'000, 1, timeoutMs));
        const FT_STATUS status = m_streamRead(block, timeoutMs);
        const qint64 t = nowNs();
        if (status != FT_OK) {
            noteFailure(status, pressed, t, previousNs, failing);
            // A stream that only fails must release start() too; the loop goes on trying
            // afterwards.
            if (waiting && t - begin >= m_stream.startTimeoutNs) {
                waiting = false;
                firstSample->set_value();
            }
            // A failing stream answers at once: no spin while it fails.
            sleepUntil(t + 5'000'000);
            continue;
        }
        if (failing) {
            failing = false;
            m_failing.store(false, std::memory_order_release);
        }
        previousNs = t;

        // Before the first sample there is neither a state nor a time that a loss could upset.
        if (block.overrun && started) {
            clock.restartAfterLoss();
            push(Event{Event::Kind::SamplesLost, pressed, t, 0, FT_OK});
        }
        for (const PinSampleBlock::Arrival& arrival : block.arrivals) {
            if (arrival.endCount == 0)
                continue;
            // endCount - 1 is the index of the last sample that had arrived. The arrivals are fed
            // in before the samples are timed, so the changes below use the newest fit.
            if (clock.addArrival(arrival.endCount - 1, arrival.arrivalNs) ==
                SampleClock::Verdict::SamplesLost)
                push(Event{Event::Kind::SamplesLost, pressed, t, 0, FT_OK});
        }
        for (size_t i = 0; i < block.samples.size(); ++i) {
            const bool now = PinBits::pressed(block.samples[i]);
            // The first sample only sets the starting state and queues no change; the consumer
            // gets it from initialPressed().
            if (!started) {
                started = true;
                pressed = now;
                m_initialPressed = now;
                continue;
            }
            if (now == pressed)
                continue;
            // Never before what was already published as seen, never in the future.
            const qint64 stamp =
                std::clamp(clock.timeOf(block.firstIndex + i), published + 1, std::max(t, published + 1));
            // If 5'000'000 is already published and the clock says 4'999'800, the stamp becomes
            // 5'000'001. The consumer may have closed its record up to the published time, so no
            // change may arrive at or before it.
            push(Event{Event::Kind::Change, now, stamp, clock.uncertaintyNs(), FT_OK});
            pressed = now;
        }
        next = block.firstIndex + block.samples.size();

        if (started && clock.hasFit()) {
            // Advances to the time of the last sample, but not past the present, and does not go
            // back when a new fit gives earlier times.
            published = std::max(published, std::min(t, clock.timeOf(next - 1)));
            m_modemStatus.store(pressed ? 0x11u : 0x01u, std::memory_order_relaxed);
            m_measuredHz.store(clock.rateHz(), std::memory_order_relaxed);
            m_clockUncertaintyNs.store(clock.uncertaintyNs(), std::memory_order_relaxed);
            m_clockSettled.store(clock.settled(), std::memory_order_relaxed);
            // Stored with release after the block's changes are queued, so a reader of this time
            // finds them in the queue.
            m_lastReadNs.store(published, std::memory_order_release);
            m_started.store(true, std::memory_order_release);
        }
        // After the timeout start() returns with started() still false, which tells the caller
        // that no usable stream came.
        if (waiting && (m_started.load(std::memory_order_relaxed) ||
                        t - begin >= m_stream.startTimeoutNs)) {
            waiting = false;
            firstSample->set_value();
        }
    }
    // Done on this thread before it ends, so RTS is not left low and the adapter keeps a single
    // user.
    if (m_rts.playing || !m_rts.raised)
        endRtsPattern();
}

void MatSampler::run(std::promise<void>* firstRead)
{
    m_started.store(true, std::memory_order_release);
    m_priority.store(m_options.realtime.apply(m_options.priority), std::memory_order_release);

    bool pressed = false;
    bool failing = false;
    qint64 previousReadNs = 0;
    bool previousFast = false;
    qint64 deadline = nowNs();
    bool first = true;
    // At least one read is made whatever m_stop says, since start() waits for it.
    while (first || !m_stop.load(std::memory_order_relaxed)) {
        // The returned due time is not needed here: the loop wakes every period anyway, so a
        // change may wait for the rest of the period and a read.
        serviceRts();
        quint32 word = 0;
        const FT_STATUS status = m_read(word);
        const qint64 t = nowNs();
        const bool isFast = fast();

        if (status == FT_OK) {
            m_modemStatus.store(word, std::memory_order_relaxed);
            const bool now = (word & CtsBit) != 0;
            // The first read has nothing to compare with. Later, a change seen at 1'100'000 ns
            // after a read at 1'000'000 gets an uncertainty of 100'000.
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

        // Both reads must be fast; otherwise the 5 ms idle wait before a measurement would count
        // as a fast period and spoil the maximum.
        if (!first && isFast && previousFast)
            countPeriod(t - previousReadNs);
        previousReadNs = t;
        previousFast = isFast;
        // Stored after this read's event is queued; the release order lets the consumer rely on
        // that.
        m_lastReadNs.store(t, std::memory_order_release);
        if (first) {
            first = false;
            firstRead->set_value();
        }

        // Absolute deadlines; after a late read no burst of catching-up reads.
        deadline += isFast ? m_options.fastPeriodNs : m_options.idlePeriodNs;
        // With a deadline of 10.1 ms and a read that returned at 10.4, the next read follows at
        // once, and later deadlines count from 10.4.
        if (deadline < t)
            deadline = t;
        sleepUntil(deadline);
    }
    if (m_rts.playing || !m_rts.raised)
        endRtsPattern();
}
