#include "repeatedjumps.h"

#include "gravity.h"

#include <cmath>

namespace {

// The power of n jumps with summed flight `flight` in the time `seconds`.
std::optional<double> powerOf(int jumps, double flight, double seconds)
{
    if (jumps <= 0 || seconds <= flight)
        return std::nullopt;
    return Gravity * Gravity * flight * seconds / (4.0 * jumps * (seconds - flight));
}

// Summed times carry rounding errors (jumps whose times add up to 5 s in
// decimals may add up to 4,999999999999999 s in binary): a contact this close
// below a window's edge starts on the edge.
constexpr double EdgeTolerance = 1e-9;

} // namespace

std::optional<double> RepeatedJumpPower(const JumpSeries& series)
{
    double flight = 0;
    for (const JumpTimes& jump : series.jumps)
        flight += jump.flight;
    return powerOf(series.jumps.size(), flight, series.seconds);
}

QList<WindowPower> PowerPerWindow(const JumpSeries& series, double windowSeconds)
{
    QList<WindowPower> windows;
    if (windowSeconds <= 0)
        return windows;

    QList<double> flights; // summed flight per window, beside `windows`
    double lastIndex = -1;
    double contactStart = 0;
    for (const JumpTimes& jump : series.jumps) {
        const double index = std::floor((contactStart + EdgeTolerance) / windowSeconds);
        if (windows.isEmpty() || index != lastIndex) {
            // The window before ends where this one's first contact starts.
            if (!windows.isEmpty())
                windows.last().seconds = contactStart - windows.last().start;
            WindowPower window;
            window.start = contactStart;
            windows << window;
            flights << 0.0;
            lastIndex = index;
        }
        ++windows.last().jumps;
        flights.last() += jump.flight;
        contactStart += jump.contact + jump.flight;
    }
    if (!windows.isEmpty())
        windows.last().seconds = series.seconds - windows.last().start;

    for (qsizetype i = 0; i < windows.size(); ++i)
        windows[i].power = powerOf(windows[i].jumps, flights[i], windows[i].seconds);
    return windows;
}

std::optional<double> FatigueIndex(const QList<WindowPower>& windows)
{
    std::optional<double> first;
    std::optional<double> last;
    int withPower = 0;
    for (const WindowPower& window : windows) {
        if (!window.power)
            continue;
        if (!first)
            first = window.power;
        last = window.power;
        ++withPower;
    }
    if (withPower < 2 || *first <= 0)
        return std::nullopt;
    return 100.0 * (*first - *last) / *first;
}
