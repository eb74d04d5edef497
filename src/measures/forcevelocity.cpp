#include "forcevelocity.h"

#include "gravity.h"

#include <QCoreApplication>

#include <cmath>
#include <set>

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ForceVelocity)
};
} // namespace

PushOff PushOffOf(double bodyMassKg, double pushOffMetres, const LoadedJump& jump)
{
    PushOff push;
    push.loadKg = jump.loadKg;
    push.force = (bodyMassKg + jump.loadKg) * Gravity * (jump.heightMetres / pushOffMetres + 1.0);
    push.velocity = std::sqrt(Gravity * jump.heightMetres / 2.0);
    push.power = push.force * push.velocity;
    return push;
}

namespace {

ForceVelocityResult noProfile(NoProfileReason reason)
{
    ForceVelocityResult result;
    result.reason = reason;
    return result;
}

} // namespace

ForceVelocityResult ForceVelocityProfileOf(const ForceVelocityInput& input)
{
    if (input.bodyMassKg <= 0)
        return noProfile(NoProfileReason::NoBodyMass);
    if (input.pushOffMetres <= 0)
        return noProfile(NoProfileReason::NoPushOff);

    ForceVelocityProfile profile;
    std::set<long> loadsInGrams; // loads typed as 20 and 20,0 are one load
    for (const LoadedJump& jump : input.jumps) {
        if (jump.heightMetres <= 0)
            continue;
        profile.pushOffs << PushOffOf(input.bodyMassKg, input.pushOffMetres, jump);
        loadsInGrams.insert(std::lround(jump.loadKg * 1000.0));
    }
    if (int(loadsInGrams.size()) < ForceVelocityMinLoads)
        return noProfile(NoProfileReason::TooFewLoads);

    // Least squares of F/m on v.
    const double n = profile.pushOffs.size();
    double meanV = 0;
    double meanF = 0;
    for (const PushOff& push : profile.pushOffs) {
        meanV += push.velocity / n;
        meanF += push.force / input.bodyMassKg / n;
    }
    double sxx = 0;
    double sxy = 0;
    for (const PushOff& push : profile.pushOffs) {
        const double dv = push.velocity - meanV;
        sxx += dv * dv;
        sxy += dv * (push.force / input.bodyMassKg - meanF);
    }
    // Equal heights give equal velocities; their mean may still differ from
    // each of them in the last bit, so "no spread" is judged against the size.
    if (sxx <= 1e-12 * n * meanV * meanV)
        return noProfile(NoProfileReason::FlatProfile);
    profile.slope = sxy / sxx;
    if (profile.slope >= 0)
        return noProfile(NoProfileReason::FlatProfile);

    // With S < 0 and every F/m above g, F0 = mean F/m − S · mean v is above 0.
    profile.f0 = meanF - profile.slope * meanV;
    profile.v0 = -profile.f0 / profile.slope;
    profile.pmax = profile.f0 * profile.v0 / 4.0;
    profile.optimalSlope = *OptimalSlope(profile.pmax, input.pushOffMetres);
    profile.imbalancePercent = 100.0 * std::fabs(1.0 - profile.slope / profile.optimalSlope);

    ForceVelocityResult result;
    result.profile = profile;
    return result;
}

QString NoProfileText(NoProfileReason reason)
{
    switch (reason) {
    case NoProfileReason::None:
        return {};
    case NoProfileReason::NoBodyMass:
        return Texts::tr("Kein Profil: Die Körpermasse fehlt.");
    case NoProfileReason::NoPushOff:
        return Texts::tr("Kein Profil: Der Streckweg der Beine fehlt.");
    case NoProfileReason::TooFewLoads:
        return Texts::tr("Kein Profil: Es braucht Sprünge mit mindestens %1 verschiedenen Lasten.")
            .arg(ForceVelocityMinLoads);
    case NoProfileReason::FlatProfile:
        return Texts::tr("Kein Profil: Die Kraft nimmt mit der Geschwindigkeit nicht ab.");
    }
    return {};
}

// The optimal slope, from the model of the push-off used above (Samozino and
// colleagues: the jump-height model in J Biomech 2008, the optimal profile in
// Med Sci Sports Exerc 2012). Per kg of body mass, the profile's line
// F = F0 + S · v and the push-off's work give
//   F = g + 2 · v² / hPO       (F = g · (1 + h / hPO), h = 2 · v² / g),
// so the jump rises with the mean push-off velocity v, and the mean power
// F · v = g · v + 2 · v³ / hPO rises with v as well: the highest jump is the
// one with the most mean power. A line with the top power Pmax gives at most
// Pmax, and only at its middle, v = V0 / 2 and F = F0 / 2. The optimal
// profile therefore meets the push-off condition there:
//   F0 / 2 = g + 2 · (V0 / 2)² / hPO   with   F0 = 4 · Pmax / V0
//   ⇒ V0³ + 2 · g · hPO · V0 − 4 · Pmax · hPO = 0.
// This cubic has no square term and a positive linear one, so it has one real
// root, which Cardano's formula gives (p = 2 · g · hPO, q = −4 · Pmax · hPO):
//   V0 = ∛(−q/2 + √(q²/4 + p³/27)) + ∛(−q/2 − √(q²/4 + p³/27)),
//   S_opt = −F0 / V0 = −4 · Pmax / V0².
// The 2012 paper writes the same root out in Pmax and hPO directly; both give
// the same numbers.
std::optional<double> OptimalSlope(double pmax, double pushOffMetres)
{
    if (pmax <= 0 || pushOffMetres <= 0)
        return std::nullopt;
    const double p = 2.0 * Gravity * pushOffMetres;
    const double q = -4.0 * pmax * pushOffMetres;
    const double root = std::sqrt(q * q / 4.0 + p * p * p / 27.0);
    const double v0 = std::cbrt(-q / 2.0 + root) + std::cbrt(-q / 2.0 - root);
    return -4.0 * pmax / (v0 * v0);
}

std::optional<double> ModelJumpHeight(double pmax, double slope, double pushOffMetres)
{
    if (pmax <= 0 || slope >= 0 || pushOffMetres <= 0)
        return std::nullopt;
    // F0 · V0 = 4 · Pmax and F0 / V0 = −S.
    const double f0 = 2.0 * std::sqrt(-slope * pmax);
    if (f0 <= Gravity)
        return std::nullopt;
    // The profile's line meets the push-off condition where
    // 2 · v² / hPO − S · v − (F0 − g) = 0; its positive root is the mean velocity.
    const double velocity =
        pushOffMetres / 4.0 *
        (slope + std::sqrt(slope * slope + 8.0 * (f0 - Gravity) / pushOffMetres));
    return 2.0 * velocity * velocity / Gravity;
}
