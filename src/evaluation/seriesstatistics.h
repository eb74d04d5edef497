#pragma once

#include "seriesstore.h"

// The fewest jumps for which a series is evaluated.
inline constexpr int StatisticsMinJumps = 10;

// Figures of one quantity of a series, worked in extended precision.
// Variance is the population variance (divisor n).
struct QuantityStatistics
{
    long double Sum = 0;
    long double Minimum = 0;
    long double Maximum = 0;
    long double Mean = 0;
    long double Variance = 0;
    long double StdDev = 0;
    long double Range = 0;

    bool operator==(const QuantityStatistics&) const = default;
};

// The statistics of the last series evaluated with at least
// StatisticsMinJumps jumps; zero until the first evaluation.
struct SeriesStatistics
{
    QuantityStatistics Contact; // from SeriesContact, seconds
    QuantityStatistics Flight;  // from SeriesFlight, seconds
    QuantityStatistics Height;  // from SeriesHeight, centimetres

    bool operator==(const SeriesStatistics&) const = default;
};

// Evaluates jumps 1..SeriesCount of the store into `statistics`. With fewer
// than StatisticsMinJumps jumps (a count of 0 or below included) it returns
// at once and every figure keeps its previous value.
void ComputeSeriesStatistics(const SeriesStore& store, SeriesStatistics& statistics);

// The value axis of a statistics chart: from 0 to `leastMax` (0,5 s for the
// times, 40 cm for the height) in steps of `step`. When the bar (the mean) or
// the upper standard deviation line lies above it, the axis is widened to
// the next step mark that holds both, so neither is cut off; beyond ten
// steps the step becomes a round 1, 2 or 5 times a power of ten.
struct StatisticsAxis
{
    double max = 0;
    int tickCount = 0;
    int decimals = 0; // of the axis marks
    bool operator==(const StatisticsAxis&) const = default;
};
StatisticsAxis StatisticsAxisFor(const QuantityStatistics& statistics, double leastMax,
                                 double step);
