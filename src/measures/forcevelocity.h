#pragma once

#include <QList>
#include <QString>

#include <optional>

// One squat jump with an extra load (a bar on the shoulders).
struct LoadedJump
{
    double loadKg = 0;       // extra load; 0 for the jump without
    double heightMetres = 0; // from the flight time
};

struct ForceVelocityInput
{
    double bodyMassKg = 0;
    double pushOffMetres = 0; // hPO: leg extension from the squat to take-off
    QList<LoadedJump> jumps;
};

// The mean force, velocity and power of one push-off, from the jump height
// alone: the work (m + load) · g · (h + hPO) is done over hPO, and a push-off
// at constant acceleration leaves the ground at twice its mean velocity.
struct PushOff
{
    double loadKg = 0;
    double force = 0;    // F = (m + load) · g · (h / hPO + 1)  (N)
    double velocity = 0; // v = √(g · h / 2)  (m/s)
    double power = 0;    // F · v  (W)
};
PushOff PushOffOf(double bodyMassKg, double pushOffMetres, const LoadedJump& jump);

// The least-squares line F/m = F0 + S · v through the push-offs, per kg of
// body mass, and what follows from it.
struct ForceVelocityProfile
{
    QList<PushOff> pushOffs;
    double f0 = 0;               // N/kg, force at zero velocity
    double v0 = 0;               // m/s, velocity at zero force: −F0 / S
    double pmax = 0;             // W/kg, F0 · V0 / 4
    double slope = 0;            // S, N·s/m/kg (negative)
    double optimalSlope = 0;     // S_opt for this Pmax and hPO (OptimalSlope)
    double imbalancePercent = 0; // 100 · |1 − S / S_opt|
};

enum class NoProfileReason
{
    None,
    NoBodyMass,  // body mass not above 0
    NoPushOff,   // push-off distance not above 0
    TooFewLoads, // fewer than ForceVelocityMinLoads different loads
    FlatProfile  // all velocities equal, or the force does not fall with velocity
};

// The fewest different loads a profile is drawn from.
inline constexpr int ForceVelocityMinLoads = 3;

struct ForceVelocityResult
{
    std::optional<ForceVelocityProfile> profile;
    NoProfileReason reason = NoProfileReason::None; // why there is no profile
};

// The force-velocity profile of loaded squat jumps. Jumps of 0 m or below
// (not measured) take no part.
ForceVelocityResult ForceVelocityProfileOf(const ForceVelocityInput& input);

// A short German sentence on why there is no profile (empty for None).
QString NoProfileText(NoProfileReason reason);

// The slope that gives the highest jump for the power `pmax` (W/kg) and the
// push-off distance `pushOffMetres`; see forcevelocity.cpp for the derivation.
// No value unless both are above 0.
std::optional<double> OptimalSlope(double pmax, double pushOffMetres);

// The height (m) an unloaded squat jump reaches, after the same model, with a
// linear profile of power `pmax` (W/kg) and slope `slope` (N·s/m/kg, < 0) over
// the push-off distance `pushOffMetres`. No value when the profile cannot lift
// the body (F0 ≤ g) or for a slope of 0 or above.
std::optional<double> ModelJumpHeight(double pmax, double slope, double pushOffMetres);
