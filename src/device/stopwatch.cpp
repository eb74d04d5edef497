/*
 * Reads the system's monotonic clock as a single nanosecond count and turns differences between
 * counts into seconds. ClockInit has to run before ClockElapsed, which divides by the stored
 * frequency as it stands; ClockStart sets the zero point.
 */
#include "stopwatch.h"

#include <ctime>

qint64 MonotonicCounter::frequency() const
{
    return 1'000'000'000;
}

qint64 MonotonicCounter::counter() const
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Stopwatch::ClockInit()
{
    m_frequency = m_source.frequency();
}

void Stopwatch::ClockStart()
{
    m_startCount = m_source.counter();
}

long double Stopwatch::ClockElapsed()
{
    m_lastCount = m_source.counter();
    // Both conversions are exact in extended precision; only the quotient rounds.
    m_elapsed = static_cast<long double>(m_lastCount - m_startCount) /
                static_cast<long double>(m_frequency);
    return m_elapsed;
}

long double Stopwatch::elapsedAt(qint64 count) const
{
    return secondsBetween(m_startCount, count);
}

long double Stopwatch::secondsBetween(qint64 fromCount, qint64 toCount) const
{
    // Works before ClockInit too: while the stored frequency is still 0, the source is asked
    // instead.
    const qint64 frequency = m_frequency != 0 ? m_frequency : m_source.frequency();
    return static_cast<long double>(toCount - fromCount) / static_cast<long double>(frequency);
}
