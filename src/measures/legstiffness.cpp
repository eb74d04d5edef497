/*
 * Turns the contact and flight times of jumps into leg stiffness and averages it over a series.
 * Without a body mass no jump has a stiffness, so the series has no mean either.
 */
#include "legstiffness.h"

#include <numbers>

std::optional<double> LegStiffness(std::optional<double> bodyMassKg, const JumpTimes& jump)
{
    if (!bodyMassKg || *bodyMassKg <= 0 || jump.contact <= 0 || jump.flight < 0)
        return std::nullopt;
    const double pi = std::numbers::pi;
    const double tc = jump.contact;
    const double cycle = jump.flight + jump.contact;
    // (tf + tc)/π ≥ tc/π > tc/4, so the divisor is positive for any tc > 0.
    const double newtonsPerMetre = *bodyMassKg * pi * cycle / (tc * tc * (cycle / pi - tc / 4.0));
    // For 70 kg, 0.2 s contact and 0.5 s flight this is about 22.3 kN/m.
    return newtonsPerMetre / 1000.0;
}

std::optional<double> MeanLegStiffness(const JumpSeries& series)
{
    double sum = 0;
    int count = 0;
    for (const JumpTimes& jump : series.jumps) {
        if (const std::optional<double> k = LegStiffness(series.bodyMassKg, jump)) {
            sum += *k;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    // Divides by the jumps that gave a stiffness, not by the series' length, so skipped jumps
    // don't pull the mean down.
    return sum / count;
}
