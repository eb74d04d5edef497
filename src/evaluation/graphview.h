#pragma once

#include "seriesstore.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The views of the graph page's chart. The numbers are those of
// CurrentGraphView.
enum GraphView : qint32
{
    LinieKoFl = 0, // contact and flight time as lines
    LinieKoHo = 1, // contact time and height as lines
    BarHoehe = 2,  // heights as bars
    BarFZeit = 3,  // flight times as bars
    BarKZeit = 4,  // contact times as bars
};

enum class JumpQuantity
{
    Contact,
    Flight,
    Height
};

// The name of a quantity as the cursor and the titles show it.
QString quantityName(JumpQuantity quantity);

// What one view of the graph chart draws: its title, the value axis' title,
// up to two quantities as lines or one as bars, and the mean lines that
// belong to it.
struct GraphViewPlan
{
    QString title;
    QString axisTitle;
    QList<JumpQuantity> lines;
    std::optional<JumpQuantity> bars;
    QList<JumpQuantity> means;
};
GraphViewPlan graphViewPlan(GraphView view);

// The store's values of one quantity (index 1 is the first jump).
const std::array<long double, SeriesCapacity + 1>& seriesValues(const SeriesStore& store,
                                                                JumpQuantity quantity);

// Qt Charts divides each slot among all bar series of a chart: series s of
// `seriesCount` gets the s-th part, 1 / seriesCount wide. Every bar series
// therefore gets a bar width seriesCount times the wanted one and its own
// hidden horizontal axis, shifted by this much so that its bar of jump i
// (slot i - 1) is centred on jump i of the visible axis.
double barAxisShift(int index, int seriesCount);

// What the cursor reads at one position of the graph chart.
struct CursorReading
{
    int jump = 0;
    JumpQuantity quantity = JumpQuantity::Contact;
    long double value = 0;
};

// x rounded to the nearest whole number, halves to the even one
// (6.5 -> 6, 7.5 -> 8). Empty for values that are not finite or lie
// outside the int range.
std::optional<int> roundHalfToEven(double x);

// The value under the cursor at data position (x, y) in `view`: the jump is
// x rounded half to even; the line views take the quantity nearer to y, ties
// going to the flight time (LinieKoFl) or the height (LinieKoHo). Empty
// outside jumps 1..SeriesCount (never reading past the store) and for an
// unknown view.
std::optional<CursorReading> readCursor(const SeriesStore& store, qint32 view, double x, double y);

// A cursor value as the page shows it: general format with up to 15
// significant digits, no trailing zeros, the locale's decimal separator and
// no thousands separator.
QString formatCursorValue(long double value);

// A value axis range with round tick marks that covers [min, max].
struct NiceAxisRange
{
    double min = 0;
    double max = 1;
    int tickCount = 6; // marks including both ends
    int decimals = 1;  // decimals needed to tell the marks apart
};

// The smallest range of steps 1, 2 or 5 times a power of ten that holds
// [low, high] with at most `maxIntervals` steps. A zero-width input still
// gives a usable range, and any input a finite one: values beyond ±1e300
// (infinities included) count as ±1e300, values nearer to zero than 1e-300
// as zero, and a NaN gives 0..1.
NiceAxisRange niceAxisRange(double low, double high, int maxIntervals = 8);

// The values a value axis has to hold.
struct ValueExtent
{
    bool empty = true;
    double low = 0;
    double high = 0;
    void include(double value);
};

// The graph page's value axis: 0..1 while nothing is drawn; bars stand on
// zero, so with bars the range includes it.
NiceAxisRange graphValueAxis(const ValueExtent& extent, bool barsFromZero);

// A round step (1, 2 or 5 times a power of ten, at least 1) between the
// jump-number marks of an axis showing `jumps` jumps.
int jumpTickInterval(int jumps, int maxIntervals = 12);
