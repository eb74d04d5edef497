#pragma once

#include <QtGlobal>

#include <deque>
#include <vector>

// The time of each sample of a stream the adapter samples on its own clock.
//
// The chip's oscillator may be off by a few tenths of a per cent, so the
// nominal rate is only the first guess: the sample index is mapped onto the
// monotonic clock by a line fitted continuously to the arrival times of the
// transfers. A transfer cannot arrive before its last sample was taken, and
// the host only ever adds delay (USB frames, late wake-ups, a stalled
// thread), so the line follows the lower envelope of the points (index of a
// transfer's last sample, arrival): its slope is fitted through the lowest
// point of each of up to 16 stretches of the window (a stretch that lay
// wholly in a stall is left out), and it passes through the lowest point of
// the newer half. Late points lie above it and do not move it.
//
// Lost samples (the chip's buffer overflowed because nobody fetched the
// stream) make every later point arrive too late by the time they covered.
// A stalled host makes points late too, but only until the backlog has been
// fetched. So samples count as lost when every point over a stretch of
// arrivals lies clearly above the line; the fit then starts again from the
// points after the loss.
class SampleClock
{
public:
    enum class Verdict
    {
        Fine,
        SamplesLost,
    };

    explicit SampleClock(double nominalRateHz);

    // Sample `lastIndex` (counted from the stream's start) was the last of a
    // transfer that arrived at `arrivalNs`.
    Verdict addArrival(quint64 lastIndex, qint64 arrivalNs);

    // The chip said it dropped samples: the fit starts again from the next
    // arrivals (the rate fitted so far is kept as the first guess).
    void restartAfterLoss();

    bool hasFit() const { return !m_points.empty(); }
    // When sample `index` was taken, on the monotonic clock (ns).
    qint64 timeOf(quint64 index) const;
    // One sample period plus the fit's residual, the scatter of the
    // stretches' lowest points around their line (plus a millisecond while
    // the fit has not settled).
    qint64 uncertaintyNs() const;
    double rateHz() const { return 1e9 / m_periodNs; }
    // The fit spans at least two seconds of the stream.
    bool settled() const;
    // Times samples were found lost since the start.
    int losses() const { return m_losses; }

    // Points older than this (by arrival) are left out of the fit.
    static constexpr qint64 WindowNs = 10'000'000'000;
    static constexpr qint64 SettledSpanNs = 2'000'000'000;

private:
    struct Point
    {
        quint64 index;
        qint64 tNs;
    };
    void refit();
    double delayOf(const Point& point) const;
    qint64 transferSpanNs() const;
    qint64 lossThresholdNs() const;
    qint64 lossWindowNs() const;

    double m_nominalPeriodNs;
    double m_periodNs;
    std::deque<Point> m_points;
    // The line: t = m_anchorT + (index - m_anchorIndex) * m_periodNs.
    quint64 m_anchorIndex = 0;
    double m_anchorT = 0;
    qint64 m_residualNs = 0;
    int m_losses = 0;
    // The current run of points above the line.
    bool m_lateRun = false;
    qint64 m_lateSinceNs = 0;
    quint64 m_lateFromIndex = 0;
    int m_lateCount = 0;
    struct XY
    {
        double x;
        double y;
    };
    std::vector<XY> m_lows;
    std::vector<XY> m_kept;
};
