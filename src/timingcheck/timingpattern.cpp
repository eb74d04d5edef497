/*
 * Adds up the irregular intervals into ascending offsets.
 */
#include "timingpattern.h"

#include <algorithm>
#include <cmath>

std::vector<qint64> TimingPattern::offsetsNs(int changes)
{
    std::vector<qint64> offsets;
    offsets.reserve(size_t(std::max(0, changes)));
    const double goldenFraction = (std::sqrt(5.0) - 1.0) / 2.0;
    qint64 at = LeadNs;
    for (int i = 0; i < changes; ++i) {
        offsets.push_back(at);
        const double fraction = std::fmod(double(i + 1) * goldenFraction, 1.0);
        // Whole 0.1 ms steps: the list reads the same on every machine.
        const qint64 stepNs = 100'000;
        // For i = 0 the fraction 0.618 of 1200 steps is floored to 741, so 40 + 74.1 ms: the
        // second change comes at 214.1 ms.
        at += ShortestNs +
              qint64(std::floor(fraction * double((LongestNs - ShortestNs) / stepNs))) * stepNs;
    }
    return offsets;
}
