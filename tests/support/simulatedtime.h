#pragma once

#include "eventwait.h"
#include "mat.h"
#include "stopwatch.h"
#include "userreport.h"

#include <QStringList>

#include <functional>
#include <limits>
#include <map>
#include <vector>

// Simulated time for driving the measuring loops in tests: nothing sleeps,
// time moves only when the loop waits or handles events, and actions
// scheduled for a moment (a click on Stop, say) run when time passes it.
constexpr qint64 msToNs(double ms)
{
    return qint64(ms * 1'000'000.0);
}
constexpr qint64 sToNs(double s)
{
    return qint64(s * 1'000'000'000.0);
}

class SimulatedTime
{
public:
    qint64 nowNs() const { return m_now; }
    // Moves time forward, running every action that falls due on the way, in order.
    void advanceNs(qint64 ns);
    // Runs `action` when time reaches `atNs` (at once on the next advance if it has).
    void at(qint64 atNs, std::function<void()> action);

private:
    qint64 m_now = 0;
    std::multimap<qint64, std::function<void()>> m_actions;
};

class SimulatedCounter : public TickCounter
{
public:
    explicit SimulatedCounter(const SimulatedTime& time) : m_time(time) {}
    qint64 frequency() const override { return 1'000'000'000; }
    qint64 counter() const override { return m_time.nowNs(); }

private:
    const SimulatedTime& m_time;
};

// Waits advance simulated time by their length; one round of event handling
// advances it by one loop pass.
class SimulatedEventWait : public EventWait
{
public:
    explicit SimulatedEventWait(SimulatedTime& time, qint64 passNs = 100'000)
        : m_time(time), m_passNs(passNs)
    {
    }
    void WaitMs(qint32 ms) override;
    void ProcessMessages() override;
    // A pass: like ProcessMessages (the loop finds events or sleeps one pass).
    void WaitForEvents(qint32 ms) override;
    // The first round of event handling at or after `atNs` holds the thread
    // for `forNs` more, as a modal window or a long repaint would.
    void holdAt(qint64 atNs, qint64 forNs) { m_holds.emplace(atNs, forNs); }

    std::vector<qint32> waits; // every WaitMs argument, in order
    int passes = 0;            // ProcessMessages calls

private:
    SimulatedTime& m_time;
    qint64 m_passNs;
    std::multimap<qint64, qint64> m_holds;
};

// A mat whose state follows a timetable: pressed or released from given moments on.
// Its changes reach the record with their exact moments as stamps (as if
// read by a sampling thread without delay), up to the moment of the latest
// ReadContact.
class ScriptedMat : public Mat
{
public:
    explicit ScriptedMat(const SimulatedTime& time, bool found = true)
        : m_time(time), m_found(found)
    {
    }
    // From `fromNs` on (until the next entry) the mat reads `pressed`.
    ScriptedMat& set(qint64 fromNs, bool pressed);
    // Reads from `fromNs` on fail (reading as the last known state) until `untilNs`.
    ScriptedMat& failReads(qint64 fromNs, qint64 untilNs = std::numeric_limits<qint64>::max());
    // The first read at or after `atNs` finds changes lost, as when the
    // sampling thread's queue was full: the record says it overflowed.
    ScriptedMat& overflowAt(qint64 atNs);

    bool MatFound() const override { return m_found; }
    void setFound(bool found) { m_found = found; }
    void OpenMatDevice() override { ++opens; }
    bool ReadContact() override;
    bool lastReadFailed() const override { return m_lastFailed; }
    void rearmReadReports() override { m_reported = false; }
    void beginRecord() override;
    void endRecord() override { m_recording = false; }
    const MatRecord& record() const override { return m_record; }

    bool pressedAt(qint64 ns) const;

    int reads = 0;
    int opens = 0;
    int reportedFailures = 0; // failing reads that would have shown a report

private:
    const SimulatedTime& m_time;
    bool m_found;
    std::map<qint64, bool> m_states;
    std::vector<std::pair<qint64, qint64>> m_failures;
    qint64 m_overflowAt = std::numeric_limits<qint64>::max();
    bool m_last = false;
    bool m_lastFailed = false;
    bool m_reported = false;
    bool m_recording = false;
    MatRecord m_record;
};

// What a measuring loop runs on, in simulated time: a scripted mat, the
// stopwatch on a simulated counter and a wait whose passes take 0.1 ms.
struct SimulatedLoop
{
    SimulatedTime time;
    SimulatedCounter counter{time};
    Stopwatch stopwatch{counter};
    SimulatedEventWait wait{time};
    ScriptedMat mat{time};
};

class RecordingReport : public UserReport
{
public:
    void error(const QString& text) override
    {
        errors << text;
        if (whileErrorShown)
            whileErrorShown(text);
    }
    void message(const QString& text) override { messages << text; }
    QStringList errors;
    QStringList messages;
    // Runs as long as a message box would stay open (its own event loop).
    std::function<void(const QString&)> whileErrorShown;
};
