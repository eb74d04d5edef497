/*
 * Compares kinds of jump by their best tries. Each comparison reduces its two lists with
 * BestValidHeight and then works on those two numbers alone, so another try changes a result only
 * by raising a best. An empty optional from either list, or a divisor not above 0, leads to no
 * value instead of a division.
 */
#include "kindscompared.h"

#include <algorithm>

std::optional<double> BestValidHeight(const QList<HeightTry>& tries)
{
    std::optional<double> best;
    for (const HeightTry& jump : tries)
        if (jump.valid && (!best || jump.heightCm > *best))
            best = jump.heightCm;
    return best;
}

std::optional<double> EccentricUtilisationRatio(const QList<HeightTry>& counterMovement,
                                                const QList<HeightTry>& squat)
{
    const std::optional<double> cmj = BestValidHeight(counterMovement);
    const std::optional<double> sj = BestValidHeight(squat);
    if (!cmj || !sj || *sj <= 0)
        return std::nullopt;
    return *cmj / *sj;
}

std::optional<double> ArmSwingShare(const QList<HeightTry>& withArms,
                                    const QList<HeightTry>& counterMovement)
{
    const std::optional<double> arms = BestValidHeight(withArms);
    const std::optional<double> cmj = BestValidHeight(counterMovement);
    if (!arms || !cmj || *cmj <= 0)
        return std::nullopt;
    // Bests of 46 cm with arms and 40 cm without give 6 / 40 = 0.15; the share is negative when
    // the best with arms is the lower one.
    return (*arms - *cmj) / *cmj;
}

std::optional<LegAsymmetry> LegAsymmetryOf(const QList<HeightTry>& left,
                                           const QList<HeightTry>& right)
{
    const std::optional<double> l = BestValidHeight(left);
    const std::optional<double> r = BestValidHeight(right);
    if (!l || !r)
        return std::nullopt;
    const double stronger = std::max(*l, *r);
    const double weaker = std::min(*l, *r);
    if (stronger <= 0)
        return std::nullopt;
    LegAsymmetry asymmetry;
    // Left 30 cm and right 27 cm give 100 · 3 / 30 = 10 % with Left as the stronger leg.
    asymmetry.percent = 100.0 * (stronger - weaker) / stronger;
    asymmetry.stronger =
        *l > *r ? StrongerLeg::Left : (*r > *l ? StrongerLeg::Right : StrongerLeg::Neither);
    return asymmetry;
}
