/*
 * Holds the calculations behind the graph of a jump series, apart from any drawing. A view is
 * mapped to its titles and quantities, a quantity to its array in the SeriesStore, and the values
 * gathered in a ValueExtent to an axis with round ticks. In the other direction, a cursor position
 * is turned back into a jump number and the value shown there. The functions keep no state of
 * their own; jumps are numbered from 1, as the store's arrays are read.
 */
#include "graphview.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>

std::optional<int> roundHalfToEven(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    double whole = std::floor(x);
    const double fraction = x - whole; // exact for doubles
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -0.5 gives 0 (floor
    // -1 is odd, so one is added).
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    // Checked before the cast, because converting a double outside the range of int is undefined.
    if (whole < double(INT_MIN) || whole > double(INT_MAX))
        return std::nullopt;
    return int(whole);
}

std::optional<CursorReading> readCursor(const SeriesStore& store, qint32 view, double x, double y)
{
    const std::optional<int> k = roundHalfToEven(x);
    // Capped at the capacity so that an accepted jump number stays inside the arrays, whatever the
    // stored count says.
    const int count = std::min<int>(store.SeriesCount, SeriesCapacity);
    if (!k || *k < 1 || *k > count)
        return std::nullopt;

    const long double c = store.SeriesContact[*k];
    const long double f = store.SeriesFlight[*k];
    const long double h = store.SeriesHeight[*k];
    const long double yl = y;
    CursorReading reading;
    reading.jump = *k;
    switch (view) {
    case LinieKoFl:
        // The line nearer to the cursor's height wins; at equal distance it is the second
        // quantity, here the flight time.
        if (std::fabs(c - yl) < std::fabs(f - yl))
            reading = {*k, JumpQuantity::Contact, c};
        else
            reading = {*k, JumpQuantity::Flight, f};
        break;
    case LinieKoHo:
        if (std::fabs(c - yl) < std::fabs(h - yl))
            reading = {*k, JumpQuantity::Contact, c};
        else
            reading = {*k, JumpQuantity::Height, h};
        break;
    case BarHoehe:
        reading = {*k, JumpQuantity::Height, h};
        break;
    case BarFZeit:
        reading = {*k, JumpQuantity::Flight, f};
        break;
    case BarKZeit:
        reading = {*k, JumpQuantity::Contact, c};
        break;
    default:
        return std::nullopt;
    }
    return reading;
}

QString formatCursorValue(long double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 reads as 0.3.
    return locale.toString(double(value), 'g', 15);
}

namespace {

constexpr double AxisLimit = 1e300;

// Keeps the step arithmetic finite: a span of two such values, its steps
// and their powers of ten all stay within the double range.
double axisValue(double value)
{
    if (std::fabs(value) < 1 / AxisLimit)
        return 0;
    return std::clamp(value, -AxisLimit, AxisLimit);
}

// The smallest of 1, 2, 5 times a power of ten that is at least `raw`.
double roundStep(double raw)
{
    // The power of ten at or below `raw`, which must be positive. For 0.23 it is 0.1, and the
    // candidates 0.1 and 0.2 are too small, so the step is 0.5. The tolerance in the loop keeps a
    // `raw` a rounding error above 0.2 from jumping to 0.5.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw * (1 - 1e-12))
            return m * power;
    }
    return 10 * power;
}

} // namespace

NiceAxisRange niceAxisRange(double low, double high, int maxIntervals)
{
    NiceAxisRange r;
    if (std::isnan(low) || std::isnan(high))
        return r;
    low = axisValue(low);
    high = axisValue(high);
    if (low > high)
        std::swap(low, high);
    // Must come before the step is computed: a span of zero would hand roundStep() a logarithm of
    // zero.
    if (high - low <= std::max(std::fabs(high), std::fabs(low)) * 1e-9) {
        // One value: a range around it (or 0..1 around zero).
        const double spread = low == 0 ? 1.0 : std::fabs(low) * 0.1;
        low -= spread;
        high += spread;
    }
    maxIntervals = std::max(1, maxIntervals);
    // From 0.13 to 0.47 with five intervals, the raw step 0.068 becomes 0.1 and the ends move out
    // to 0.1 and 0.5: five ticks with one decimal.
    double step = roundStep((high - low) / maxIntervals);
    double min = std::floor(low / step + 1e-9) * step;
    double max = std::ceil(high / step - 1e-9) * step;
    // Moving the ends outwards can add intervals: 0.9 to 2.9 with at most two first gives step 1
    // and 0 to 3. The factor 1.5 leads to the next round step (1 to 2, 2 to 5, 5 to 10), here 2
    // and 0 to 4.
    while (std::lround((max - min) / step) > maxIntervals) {
        step = roundStep(step * 1.5);
        min = std::floor(low / step + 1e-9) * step;
        max = std::ceil(high / step - 1e-9) * step;
    }
    r.min = min == 0 ? 0.0 : min; // no "-0"
    r.max = max;
    r.tickCount = int(std::lround((max - min) / step)) + 1;
    // A step of 0.05 needs two decimals, a step of 1 or more none.
    r.decimals = std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
    return r;
}

void ValueExtent::include(double value)
{
    if (std::isnan(value))
        return;
    // The first number sets both ends, so the initial low and high never count as data.
    if (empty) {
        low = high = value;
        empty = false;
    } else {
        low = std::min(low, value);
        high = std::max(high, value);
    }
}

NiceAxisRange graphValueAxis(const ValueExtent& extent, bool barsFromZero)
{
    double low = extent.empty ? 0.0 : extent.low;
    double high = extent.empty ? 1.0 : extent.high;
    // Bars start at zero, so the axis has to contain it even when the values lie far away.
    if (barsFromZero) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    return niceAxisRange(low, high);
}

int jumpTickInterval(int jumps, int maxIntervals)
{
    if (jumps <= maxIntervals)
        return 1;
    // 130 jumps with at most 10 intervals make 13 per interval, rounded up to a tick every 20
    // jumps.
    return std::max(1, int(std::lround(roundStep(double(jumps) / std::max(1, maxIntervals)))));
}

namespace {

// The graph page's own texts: they are shown there, and translated under its name.
QString pageText(const char* text)
{
    return QCoreApplication::translate("GraphPage", text);
}

} // namespace

QString quantityName(JumpQuantity quantity)
{
    switch (quantity) {
    case JumpQuantity::Contact:
        return pageText(QT_TRANSLATE_NOOP("GraphPage", "Kontaktzeit"));
    case JumpQuantity::Flight:
        return pageText(QT_TRANSLATE_NOOP("GraphPage", "Flugzeit"));
    case JumpQuantity::Height:
        return pageText(QT_TRANSLATE_NOOP("GraphPage", "Höhe"));
    }
    return {};
}

// The quantities listed for a view must agree with the cases in readCursor(), or the cursor would
// report a value that is not drawn.
GraphViewPlan graphViewPlan(GraphView view)
{
    using Q = JumpQuantity;
    const QString time = pageText(QT_TRANSLATE_NOOP("GraphPage", "Zeit [s]"));
    switch (view) {
    case LinieKoFl:
        return {pageText(QT_TRANSLATE_NOOP("GraphPage", "Kontaktzeit/Flugzeit")),
                time,
                {Q::Contact, Q::Flight},
                std::nullopt,
                {Q::Contact, Q::Flight}};
    case LinieKoHo:
        return {pageText(QT_TRANSLATE_NOOP("GraphPage", "Kontaktzeit/Höhe")),
                pageText(QT_TRANSLATE_NOOP("GraphPage", "Zeit [s] / Höhe [cm]")),
                {Q::Contact, Q::Height},
                std::nullopt,
                {Q::Contact, Q::Height}};
    case BarHoehe:
        return {pageText(QT_TRANSLATE_NOOP("GraphPage", "Höhe")),
                pageText(QT_TRANSLATE_NOOP("GraphPage", "Höhe [cm]")),
                {},
                Q::Height,
                {Q::Height}};
    case BarFZeit:
        return {
            pageText(QT_TRANSLATE_NOOP("GraphPage", "Flugzeit")), time, {}, Q::Flight, {Q::Flight}};
    case BarKZeit:
        return {pageText(QT_TRANSLATE_NOOP("GraphPage", "Kontaktzeit")),
                time,
                {},
                Q::Contact,
                {Q::Contact}};
    }
    return {};
}

// Returns a reference into `store`, so it is valid only as long as the store is.
const std::array<long double, SeriesCapacity + 1>& seriesValues(const SeriesStore& store,
                                                                JumpQuantity quantity)
{
    switch (quantity) {
    case JumpQuantity::Flight:
        return store.SeriesFlight;
    case JumpQuantity::Height:
        return store.SeriesHeight;
    case JumpQuantity::Contact:
        break;
    }
    return store.SeriesContact;
}

double barAxisShift(int index, int seriesCount)
{
    const double part = 1.0 / seriesCount;
    // The middle of slot `index` when a width of 1 is split evenly, measured from the centre and
    // moved one to the left: two series give -1.25 and -0.75, a single one -1. `seriesCount` must
    // be positive.
    return index * part + part / 2 - 0.5 - 1.0;
}
