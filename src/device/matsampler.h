#pragma once

#include "ftstatus.h"
#include "pinsampling.h"
#include "realtimescheduling.h"

#include <QString>

#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace moodycamel {
template <typename T, size_t MAX_BLOCK_SIZE> class ReaderWriterQueue;
}

// How regularly the sampling thread has read the mat: the period between
// two reads, as a histogram in microseconds.
struct ReadPeriodFigures
{
    qint64 reads = 0; // periods counted
    double meanNs = 0;
    qint64 p99Ns = 0; // 99th percentile, to the microsecond
    qint64 maxNs = 0;
};

// The mat read on a thread of its own. While it runs, the thread reads the
// modem status in a loop, time-stamps every read on the monotonic clock
// (CLOCK_MONOTONIC, nanoseconds) and turns each change of the CTS bit into an
// event on a bounded single-producer/single-consumer queue. A full queue
// drops the event and counts it; a failing read is queued once per run of
// failures.
//
// The reads are paced on absolute deadlines (fastPeriodNs while someone holds
// fast sampling, idlePeriodNs otherwise), so an adapter that answers at once,
// like the simulated mat, is not read in a spin; a real adapter's read blocks
// in its USB transfer, and the next one follows at once when it took longer
// than the period.
//
// Fed by a stream of samples the adapter takes on its own clock (streamRead)
// instead, the thread waits for the stream's transfers, times each sample on
// a SampleClock and queues the changes of the CTS pin with those times. Lost
// samples are queued as an event of their own.
//
// Only the sampling thread calls `read` and `describe`; everything else is
// made for one consumer thread (the window's).
class MatSampler
{
public:
    struct Options
    {
        qint64 fastPeriodNs = 100'000;   // 0.1 ms
        qint64 idlePeriodNs = 5'000'000; // 5 ms: nobody measures
        size_t capacity = 65'536;        // queued events
        int priority = 20;               // SCHED_FIFO priority asked for
        RealtimeRequest realtime = RealtimeRequest::system();
    };

    struct Event
    {
        enum class Kind : quint8
        {
            Change,
            ReadFailed,      // the first failing read of a run of failures
            SamplesLost,     // the adapter's stream lost samples; later times are sound again
            RtsDriven,       // RTS set for the timing check: `pressed` is the level (raised),
                             // tNs just before the call, uncertaintyNs how long it took
            RtsPatternEnded, // the pattern is over and RTS raised again (unless status says not)
        };
        Kind kind = Kind::Change;
        bool pressed = false;
        qint64 tNs = 0;           // when the read returned
        qint64 uncertaintyNs = 0; // since the read before it
        FT_STATUS status = FT_OK;
    };

    // One modem-status read; on FT_OK the word is filled.
    using Read = std::function<FT_STATUS(quint32& modemStatus)>;
    // The report text of a failing read, made on the sampling thread right after it.
    using Describe = std::function<QString(FT_STATUS status)>;

    // Waits up to timeoutMs for the stream's next transfers.
    using StreamRead = std::function<FT_STATUS(PinSampleBlock& block, int timeoutMs)>;
    struct StreamOptions
    {
        int nominalRateHz = 10'000;
        qint64 startTimeoutNs = 500'000'000; // no sample by then: the stream did not start
        int readTimeoutMs = 20;
    };

    MatSampler(Read read, Describe describe, Options options);
    MatSampler(Read read, Describe describe);
    MatSampler(StreamRead streamRead, Describe describe, Options options, StreamOptions stream);
    ~MatSampler();
    MatSampler(const MatSampler&) = delete;
    MatSampler& operator=(const MatSampler&) = delete;

    // RTS driven by the sampling thread, the one owner of the adapter, for
    // the timing check. Set before start; `describe` gives the text of a
    // failing call.
    using DriveRts = std::function<FT_STATUS(bool raised)>;
    void setRtsDriver(DriveRts drive, Describe describe);
    bool drivesRts() const { return bool(m_driveRts); }
    // Consumer side: RTS changes at these offsets (ns, ascending) from the
    // moment the thread takes the pattern, lowered first, then raised, and so
    // on. A change made late moves the ones after it by as much, so the
    // intervals stay. At the end, when cancelled and when the thread stops,
    // RTS is raised again. Each change and the end come as events.
    void playRtsPattern(std::vector<qint64> offsetsNs);
    void cancelRtsPattern();
    // Text of the latest failing RTS call.
    QString rtsFailureText() const;

    // Starts the thread and returns once its first read is done (for a
    // stream: its first sample, or the start timeout).
    void start();
    // Ends the thread (within one period) and waits for it.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    bool sampledByAdapter() const { return bool(m_streamRead); }
    // A stream has delivered its first sample (always true for modem-status reads).
    bool started() const { return m_started.load(std::memory_order_acquire); }
    // The stream's clock as fitted so far.
    AdapterClockFigures adapterClock() const;

    // Consumer side.
    bool pop(Event& event);
    // Return time of the latest read; every event of a read up to it is queued.
    qint64 lastReadNs() const { return m_lastReadNs.load(std::memory_order_acquire); }
    // The state of the first read (the queue holds the changes after it).
    bool initialPressed() const { return m_initialPressed; }
    quint32 modemStatus() const { return m_modemStatus.load(std::memory_order_relaxed); }
    bool failing() const { return m_failing.load(std::memory_order_acquire); }
    // Text of the latest failing read.
    QString failureText() const;
    // Events dropped because the queue was full, since the start.
    quint64 lostEvents() const { return m_lost.load(std::memory_order_acquire); }

    // Fast sampling while at least one holder wants it.
    void holdFast() { m_fastHolders.fetch_add(1, std::memory_order_relaxed); }
    void releaseFast() { m_fastHolders.fetch_sub(1, std::memory_order_relaxed); }
    bool fast() const { return m_fastHolders.load(std::memory_order_relaxed) > 0; }

    // Periods of fast sampling since the last reset.
    ReadPeriodFigures readPeriods() const;
    void resetReadPeriods();

    // The scheduling the thread got (Normal until it started).
    ThreadPriority priority() const { return m_priority.load(std::memory_order_acquire); }
    // CPU time the thread has used so far (0 when it does not run).
    qint64 cpuTimeNs() const;

    static qint64 nowNs();

private:
    static constexpr int HistogramBuckets = 20'000; // 1 µs each; the last counts everything above
    void run(std::promise<void>* firstRead);
    void runStream(std::promise<void>* firstSample);
    void noteFailure(FT_STATUS status, bool pressed, qint64 tNs, qint64 sinceNs, bool& failing);
    void push(const Event& event);
    void countPeriod(qint64 periodNs);
    // On the sampling thread between reads: drives the changes that are due
    // and returns when the next one is (Never when none plays).
    qint64 serviceRts();
    FT_STATUS driveRts(bool raised, bool announce);
    void endRtsPattern();
    static constexpr qint64 Never = std::numeric_limits<qint64>::max();

    Read m_read;
    StreamRead m_streamRead;
    StreamOptions m_stream;
    Describe m_describe;
    Options m_options;
    std::unique_ptr<moodycamel::ReaderWriterQueue<Event, 512>> m_queue;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_lastReadNs{0};
    std::atomic<quint32> m_modemStatus{0};
    std::atomic<bool> m_failing{false};
    std::atomic<bool> m_started{false};
    std::atomic<double> m_measuredHz{0};
    std::atomic<qint64> m_clockUncertaintyNs{0};
    std::atomic<bool> m_clockSettled{false};
    std::atomic<quint64> m_lost{0};
    std::atomic<int> m_fastHolders{0};
    std::atomic<ThreadPriority> m_priority{ThreadPriority::Normal};
    bool m_initialPressed = false; // written before start() returns
    mutable std::mutex m_failureMutex;
    QString m_failureText;
    std::unique_ptr<std::atomic<quint32>[]> m_histogram;
    std::atomic<qint64> m_periodSumNs{0};
    std::atomic<qint64> m_periodMaxNs{0};

    DriveRts m_driveRts;
    Describe m_describeRts;
    QString m_rtsFailureText; // behind m_failureMutex
    std::mutex m_rtsMutex;    // the pattern handed to the thread
    std::vector<qint64> m_rtsPending;
    bool m_rtsPendingSet = false;
    bool m_rtsCancel = false;
    std::atomic<bool> m_rtsRequest{false};
    struct RtsPlay // the sampling thread's own
    {
        std::vector<qint64> offsetsNs;
        qint64 baseNs = 0;
        size_t next = 0;
        bool playing = false;
        bool raised = true;
    };
    RtsPlay m_rts;
};
