#pragma once

#include <QtGlobal>

// A counter that only moves forward, with its rate in counts per second.
class TickCounter
{
public:
    virtual ~TickCounter() = default;
    virtual qint64 frequency() const = 0;
    virtual qint64 counter() const = 0;
};

// The system's monotonic clock, counted in nanoseconds.
class MonotonicCounter : public TickCounter
{
public:
    qint64 frequency() const override;
    qint64 counter() const override;
};

// The measuring loops' stopwatch: seconds since ClockStart in extended precision.
class Stopwatch
{
public:
    explicit Stopwatch(const TickCounter& counter) : m_source(counter) {}

    void ClockInit();
    void ClockStart();
    long double ClockElapsed();

    long double elapsed() const { return m_elapsed; }

    // The counter now, for stamps taken on the same counter (the mat's
    // changes are stamped on the monotonic clock in nanoseconds, the counter
    // the program's stopwatch runs on).
    qint64 count() const { return m_source.counter(); }
    // ClockStart as if it had been called at counter value `count`.
    void ClockStartAt(qint64 count) { m_startCount = count; }
    qint64 startCount() const { return m_startCount; }
    // Seconds from ClockStart to counter value `count`, as ClockElapsed
    // would have returned at that moment.
    long double elapsedAt(qint64 count) const;
    // Seconds between two counter values.
    long double secondsBetween(qint64 fromCount, qint64 toCount) const;

private:
    const TickCounter& m_source;
    qint64 m_frequency = 0;
    qint64 m_startCount = 0;
    qint64 m_lastCount = 0;
    long double m_elapsed = 0;
};
