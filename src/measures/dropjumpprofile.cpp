/*
 * Reduces a list of drop jumps to the best try per fall height and names the height with the
 * highest index. Tries that are not valid or have no index are left out; with none left, the
 * optimum stays unset.
 */
#include "dropjumpprofile.h"

#include "gravity.h"

#include <cmath>
#include <map>

std::optional<double> ReactiveStrengthIndexFromTimes(double contactSeconds, double flightSeconds)
{
    if (contactSeconds <= 0 || flightSeconds < 0)
        return std::nullopt;
    return FlightHeightMetres(flightSeconds) / contactSeconds;
}

DropJumpProfile DropJumpProfileOf(const QList<DropJumpTry>& tries)
{
    // Keyed by the fall height in millimetres: 40 cm typed twice is one level
    // even when one was stored as 39,9999….
    std::map<long, DropJumpLevel> best;
    for (const DropJumpTry& drop : tries) {
        if (!drop.valid)
            continue;
        const std::optional<double> rsi = ReactiveStrengthIndexFromTimes(drop.contact, drop.flight);
        if (!rsi)
            continue;
        // 39.9999 cm gives 399.999, rounded to 400.
        const long millimetres = std::lround(drop.fallHeightCm * 10.0);
        const auto found = best.find(millimetres);
        // On a tie the earlier try stays.
        if (found != best.end() && found->second.bestRsi >= *rsi)
            continue;
        best[millimetres] =
            DropJumpLevel{millimetres / 10.0, *rsi, drop.contact, FlightHeightMetres(drop.flight)};
    }

    DropJumpProfile profile;
    double optimalRsi = 0;
    for (const auto& [millimetres, level] : best) {
        profile.levels << level;
        // The map runs from low to high, so equal indices keep the lower height.
        if (!profile.optimalFallHeightCm || level.bestRsi > optimalRsi) {
            profile.optimalFallHeightCm = level.fallHeightCm;
            optimalRsi = level.bestRsi;
        }
    }
    return profile;
}
