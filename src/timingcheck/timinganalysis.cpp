/*
 * Pairs commanded mat changes with the changes seen, condenses the delays into figures, and offers
 * helpers for the statistics and for the height of a flight. analyseTiming() makes one forward
 * pass over both lists with a single index into the seen changes, which is why both must ascend.
 * The delays of the matched pairs give the median, and the distances from that median give the
 * spreads. Nothing is kept between calls.
 */
#include "timinganalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

qint64 medianOf(std::vector<qint64> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    // Adding half the difference avoids summing two large values; 3 and 6 give 4, as the division
    // drops the remainder.
    return values[middle - 1] + (values[middle] - values[middle - 1]) / 2;
}

qint64 percentileOf(std::vector<qint64> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The rank counts from 1: ten values at q = 0.99 give 9.9, rounded up to 10, so index 9, the
    // largest. The clamp keeps a rank of 0 from wrapping below the first index.
    const size_t rank = size_t(std::ceil(q * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double flightHeightCm(double flightS)
{
    return flightS * flightS * 981.0 / 8.0;
}

double heightErrorCm(double flightS, double errorS)
{
    return flightS > 0 ? 2.0 * flightHeightCm(flightS) * errorS / flightS : 0.0;
}

TimingAnalysis analyseTiming(const std::vector<CommandedChange>& commanded,
                             const std::vector<MatChange>& seen, TimingWindow window)
{
    TimingAnalysis analysis;
    TimingFigures& figures = analysis.figures;
    figures.commanded = int(commanded.size());
    std::vector<qint64> delays;
    std::vector<qint64> uncertainties;
    size_t next = 0;
    for (size_t i = 0; i < commanded.size(); ++i) {
        const CommandedChange& command = commanded[i];
        const qint64 from = command.tNs - window.earlyNs;
        // The window is half-open and ends where the next one begins, so no seen change can answer
        // two commands. With the default window, commands at 100 and 120 ms give the first one 99
        // up to 119 ms, not 130.
        qint64 until = command.tNs + window.lateNs;
        if (i + 1 < commanded.size())
            until = std::min(until, commanded[i + 1].tNs - window.earlyNs);
        TimingMatch match{command.pressed, command.tNs, std::nullopt, 0};
        // Seen before this command's window: no command explains them.
        // Before the first command they are the loop closing as the check
        // began (someone stepping on, the wires bridged), no fault.
        for (; next < seen.size() && seen[next].tNs < from; ++next)
            if (i > 0)
                ++figures.extra;
        for (; next < seen.size() && seen[next].tNs < until; ++next) {
            // A second change to the same state counts as extra, just like one to the opposite
            // state.
            if (!match.seenNs && seen[next].pressed == command.pressed) {
                match.seenNs = seen[next].tNs;
                match.delayNs = seen[next].tNs - command.tNs;
                delays.push_back(match.delayNs);
                uncertainties.push_back(seen[next].uncertaintyNs);
            } else {
                ++figures.extra;
            }
        }
        if (match.seenNs)
            ++figures.seen;
        else
            ++figures.missed;
        analysis.matches.push_back(match);
    }
    // What is left lies after the last window; with no commands at all it is the whole list.
    figures.extra += int(seen.size() - next);

    figures.medianDelayNs = medianOf(delays);
    std::vector<qint64> spreads;
    spreads.reserve(delays.size());
    for (qint64 delay : delays)
        spreads.push_back(std::abs(delay - figures.medianDelayNs));
    figures.p99SpreadNs = percentileOf(spreads, 0.99);
    figures.maxSpreadNs = spreads.empty() ? 0 : *std::max_element(spreads.begin(), spreads.end());
    figures.resolutionNs = medianOf(uncertainties);
    return analysis;
}
