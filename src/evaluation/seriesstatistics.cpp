#include "seriesstatistics.h"

#include <algorithm>
#include <cmath>

namespace {

// Start values of the extreme search: any jump value lies inside them.
constexpr long double StartMinimum = 99999999999999.0L;
constexpr long double StartMaximum = -99999999999999.0L;

void evaluate(const std::array<long double, SeriesCapacity + 1>& values, int n,
              QuantityStatistics& result)
{
    long double sum = 0;
    long double minimum = StartMinimum;
    long double maximum = StartMaximum;
    for (int i = 1; i <= n; ++i) {
        const long double x = values[i];
        sum += x;
        if (x < minimum)
            minimum = x;
        if (x > maximum)
            maximum = x;
    }
    const long double mean = sum / n;

    long double squares = 0;
    for (int i = 1; i <= n; ++i) {
        const long double d = mean - values[i];
        squares += d * d;
    }

    result.Sum = sum;
    result.Minimum = minimum;
    result.Maximum = maximum;
    result.Mean = mean;
    result.Range = maximum - minimum;
    result.Variance = squares / n;
    result.StdDev = std::sqrt(result.Variance);
}

} // namespace

void ComputeSeriesStatistics(const SeriesStore& store, SeriesStatistics& statistics)
{
    if (store.SeriesCount < StatisticsMinJumps)
        return;
    // The arrays end at SeriesCapacity; a larger count never reads past them.
    const int n = std::min<int>(store.SeriesCount, SeriesCapacity);
    evaluate(store.SeriesContact, n, statistics.Contact);
    evaluate(store.SeriesFlight, n, statistics.Flight);
    evaluate(store.SeriesHeight, n, statistics.Height);
}
