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

private:
    const TickCounter& m_source;
    qint64 m_frequency = 0;
    qint64 m_startCount = 0;
    qint64 m_lastCount = 0;
    long double m_elapsed = 0;
};
