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

namespace {

// At most this many steps on a widened axis; beyond it the step grows.
constexpr double MaxAxisSteps = 10;

// The smallest of 1, 2 and 5 times a power of ten that is at least `x`.
double roundStep(double x)
{
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= x * (1 - 1e-9))
            return m * power;
    return 10 * power;
}

// n × step without the rounding error of the product (0,7, not 0,70000000000000007).
double mark(double n, double step)
{
    return std::round(n * step * 1e6) / 1e6;
}

} // namespace

StatisticsAxis StatisticsAxisFor(const QuantityStatistics& statistics, double leastMax, double step)
{
    const double top =
        std::max(double(statistics.Mean), double(statistics.Mean + statistics.StdDev));
    auto axis = [](double max, double unit) {
        return StatisticsAxis{max, int(std::lround(max / unit)) + 1, unit < 1 ? 1 : 0};
    };
    if (!std::isfinite(top) || top <= leastMax || step <= 0)
        return axis(leastMax, step);
    // A top a rounding error above a mark keeps that mark.
    double steps = std::ceil(top / step - 1e-9);
    if (steps > MaxAxisSteps) {
        step = roundStep(top / MaxAxisSteps);
        steps = std::ceil(top / step - 1e-9);
    }
    return axis(mark(steps, step), step);
}
