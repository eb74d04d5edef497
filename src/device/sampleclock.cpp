#include "sampleclock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 UnsettledExtraNs = 1'000'000;
constexpr int MinLatePoints = 3;
constexpr double OutlierFloorNs = 50'000;

} // namespace

SampleClock::SampleClock(double nominalRateHz)
    : m_nominalPeriodNs(1e9 / nominalRateHz), m_periodNs(m_nominalPeriodNs)
{
}

double SampleClock::delayOf(const Point& point) const
{
    return double(point.tNs) - (m_anchorT + (double(point.index) - double(m_anchorIndex)) * m_periodNs);
}

qint64 SampleClock::timeOf(quint64 index) const
{
    return qint64(std::llround(m_anchorT + (double(index) - double(m_anchorIndex)) * m_periodNs));
}

bool SampleClock::settled() const
{
    return m_points.size() >= 8 && m_points.back().tNs - m_points.front().tNs >= SettledSpanNs;
}

qint64 SampleClock::uncertaintyNs() const
{
    return qint64(std::llround(m_periodNs)) + m_residualNs + (settled() ? 0 : UnsettledExtraNs);
}

qint64 SampleClock::transferSpanNs() const
{
    if (m_points.size() < 2)
        return 0;
    const double samples = double(m_points.back().index - m_points.front().index) /
                           double(m_points.size() - 1);
    return qint64(samples * m_periodNs);
}

qint64 SampleClock::lossThresholdNs() const
{
    // Clearly above USB frame jitter, and above what a reader that wakes late
    // sees of the newest transfer: its samples can be up to a transfer old.
    return 1'000'000 + 4 * m_residualNs + 2 * transferSpanNs();
}

qint64 SampleClock::lossWindowNs() const
{
    // Several transfers, however slowly a low rate fills them.
    return std::max<qint64>(200'000'000, 8 * transferSpanNs());
}

void SampleClock::restartAfterLoss()
{
    // Keep the line until new points come, so samples can still be timed.
    m_points.clear();
    m_lateRun = false;
    ++m_losses;
}

SampleClock::Verdict SampleClock::addArrival(quint64 lastIndex, qint64 arrivalNs)
{
    Verdict verdict = Verdict::Fine;
    if (settled()) {
        const Point point{lastIndex, arrivalNs};
        if (delayOf(point) > double(lossThresholdNs())) {
            if (!m_lateRun) {
                m_lateRun = true;
                m_lateSinceNs = arrivalNs;
                m_lateFromIndex = lastIndex;
                m_lateCount = 0;
            }
            ++m_lateCount;
            if (m_lateCount >= MinLatePoints && arrivalNs - m_lateSinceNs >= lossWindowNs()) {
                // Only the points after the loss describe the stream from now on.
                while (!m_points.empty() && m_points.front().index < m_lateFromIndex)
                    m_points.pop_front();
                m_lateRun = false;
                ++m_losses;
                verdict = Verdict::SamplesLost;
            }
        } else {
            m_lateRun = false;
        }
    }
    m_points.push_back(Point{lastIndex, arrivalNs});
    while (m_points.size() > 2 && arrivalNs - m_points.front().tNs > WindowNs)
        m_points.pop_front();
    refit();
    return verdict;
}

void SampleClock::refit()
{
    const Point origin = m_points.front();
    auto xOf = [&origin](const Point& p) { return double(p.index - origin.index); };
    auto yOf = [&origin](const Point& p) { return double(p.tNs - origin.tNs); };
    if (m_points.size() == 1) {
        m_anchorIndex = origin.index;
        m_anchorT = double(origin.tNs);
        m_residualNs = 0;
        return;
    }

    // The lowest point of each stretch of the stream, measured against the
    // line so far: the points least delayed by USB and the host.
    const double spanX = xOf(m_points.back());
    const size_t stretches = std::clamp<size_t>(m_points.size() / 25, 2, 16);
    std::vector<XY> lowest(stretches, XY{0, 0});
    std::vector<double> lowDelay(stretches, std::numeric_limits<double>::infinity());
    for (const Point& p : m_points) {
        const size_t s = std::min(stretches - 1, size_t(xOf(p) / spanX * double(stretches)));
        const double delay = delayOf(p);
        if (delay < lowDelay[s]) {
            lowDelay[s] = delay;
            lowest[s] = XY{xOf(p), yOf(p)};
        }
    }
    std::vector<XY>& lows = m_lows;
    lows.clear();
    for (size_t s = 0; s < stretches; ++s)
        if (std::isfinite(lowDelay[s]))
            lows.push_back(lowest[s]);

    // A straight line through them; a stretch that lay wholly in a stall is
    // far above the others and is left out.
    auto fit = [](const std::vector<XY>& xy, double& slope, double& intercept) {
        double sx = 0, sy = 0;
        for (const XY& p : xy) {
            sx += p.x;
            sy += p.y;
        }
        const double mx = sx / double(xy.size());
        const double my = sy / double(xy.size());
        double sxx = 0, sxy = 0;
        for (const XY& p : xy) {
            sxx += (p.x - mx) * (p.x - mx);
            sxy += (p.x - mx) * (p.y - my);
        }
        if (sxx > 0)
            slope = sxy / sxx;
        intercept = my - slope * mx;
    };
    double slope = m_periodNs;
    double intercept = 0;
    fit(lows, slope, intercept);
    if (lows.size() >= 4) {
        std::vector<double> residuals;
        for (const XY& p : lows)
            residuals.push_back(p.y - (intercept + slope * p.x));
        // Above the middle by more than four times the typical spread (at
        // least 50 µs): such a low point was still delayed.
        std::vector<double> sorted = residuals;
        const size_t middle = sorted.size() / 2;
        std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(middle), sorted.end());
        const double median = sorted[middle];
        for (double& r : sorted)
            r = std::abs(r - median);
        std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(middle), sorted.end());
        const double limit = median + std::max(4 * sorted[middle], OutlierFloorNs);
        m_kept.clear();
        for (size_t i = 0; i < lows.size(); ++i)
            if (residuals[i] <= limit)
                m_kept.push_back(lows[i]);
        if (m_kept.size() >= 2 && m_kept.size() < lows.size())
            fit(m_kept, slope, intercept);
        else
            m_kept = lows;
    } else {
        m_kept = lows;
    }
    // A start with few, partly late points can tilt the line: the chip's
    // clock is never off by half.
    m_periodNs = std::clamp(slope, 0.5 * m_nominalPeriodNs, 2 * m_nominalPeriodNs);

    // No transfer arrives before its last sample: the line goes through the
    // lowest point of the newer half, where samples are timed, so that an
    // error of the slope counts over a short way only.
    double offset = std::numeric_limits<double>::infinity();
    for (auto p = m_points.rbegin(); p != m_points.rend(); ++p) {
        if (xOf(*p) < 0.5 * spanX && std::isfinite(offset))
            break;
        offset = std::min(offset, yOf(*p) - m_periodNs * xOf(*p));
    }
    m_anchorIndex = origin.index;
    m_anchorT = double(origin.tNs) + offset;

    // How well the line is pinned: the scatter of the stretches' lowest
    // points around their straight line.
    double squares = 0;
    for (const XY& p : m_kept) {
        const double r = p.y - (intercept + slope * p.x);
        squares += r * r;
    }
    m_residualNs = m_kept.size() > 2 ? qint64(std::llround(std::sqrt(squares / double(m_kept.size() - 2))))
                                     : 0;
}
