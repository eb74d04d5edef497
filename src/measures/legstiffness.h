#pragma once

#include "repeatedjumps.h"

#include <optional>

// Leg stiffness of one jump after the sine-wave model of the ground reaction
// force during contact (kN/m):
//   K = m · π · (tf + tc) / (tc² · ((tf + tc) / π − tc / 4))
// m the body mass (kg), tf the flight and tc the contact time (s).
// No value without a positive body mass or contact time.
std::optional<double> LegStiffness(std::optional<double> bodyMassKg, const JumpTimes& jump);

// The mean of LegStiffness over the series' jumps that have one (kN/m);
// no value when none has.
std::optional<double> MeanLegStiffness(const JumpSeries& series);
