#pragma once

#include <QList>

#include <optional>

// One drop jump: the athlete drops from a box of `fallHeightCm`, lands on the
// mat and jumps at once.
struct DropJumpTry
{
    double fallHeightCm = 0;
    double contact = 0; // s
    double flight = 0;  // s
    bool valid = true;
};

// Reactive strength index: the height jumped (m, from the flight time) per
// second on the ground. No value for a contact time of 0 or less or a
// negative flight time.
std::optional<double> ReactiveStrengthIndexFromTimes(double contactSeconds, double flightSeconds);

// The best try from one fall height.
struct DropJumpLevel
{
    double fallHeightCm = 0;
    double bestRsi = 0;      // m/s
    double contact = 0;      // of the best try (s)
    double heightMetres = 0; // of the best try
};

struct DropJumpProfile
{
    QList<DropJumpLevel> levels; // by rising fall height
    // The fall height with the highest RSI; on equal RSI the lower one, which
    // gets the same answer from the legs with less load. None without levels.
    std::optional<double> optimalFallHeightCm;
};

// The best RSI per fall height from the valid tries; invalid tries and tries
// without an RSI are left out. Fall heights are told apart to the millimetre;
// on equal RSI the earlier try stays the best.
DropJumpProfile DropJumpProfileOf(const QList<DropJumpTry>& tries);
