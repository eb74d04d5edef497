#pragma once

#include <QList>

#include <optional>

// One try of a kind of jump on a testing day: its height and whether it counts.
struct HeightTry
{
    double heightCm = 0;
    bool valid = true;
};

// The highest valid try; none without a valid try.
std::optional<double> BestValidHeight(const QList<HeightTry>& tries);

// Eccentric utilisation ratio h_CMJ / h_SJ from the best valid tries: how much
// the counter-movement adds to a jump from a still squat. No value without a
// valid try of either kind or with a squat jump of 0 cm.
std::optional<double> EccentricUtilisationRatio(const QList<HeightTry>& counterMovement,
                                                const QList<HeightTry>& squat);

// The share the arm swing adds to a counter-movement jump,
// (h_CMJ+arms − h_CMJ) / h_CMJ, as a fraction (0,15 = 15 %) from the best
// valid tries. No value without a valid try of either kind or with a
// counter-movement jump of 0 cm.
std::optional<double> ArmSwingShare(const QList<HeightTry>& withArms,
                                    const QList<HeightTry>& counterMovement);

enum class StrongerLeg
{
    Left,
    Right,
    Neither // equal heights
};

struct LegAsymmetry
{
    double percent = 0; // 100 · (stronger − weaker) / stronger
    StrongerLeg stronger = StrongerLeg::Neither;
};

// The difference between the legs from the best valid single-leg jumps of
// each. No value without a valid try of either leg or when the stronger leg
// reached 0 cm.
std::optional<LegAsymmetry> LegAsymmetryOf(const QList<HeightTry>& left,
                                           const QList<HeightTry>& right);
