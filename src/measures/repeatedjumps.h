#pragma once

#include <QList>

#include <optional>

// One jump of a series: its contact, then its flight (seconds).
struct JumpTimes
{
    double contact = 0;
    double flight = 0;
};

// A series of repeated jumps as measured.
struct JumpSeries
{
    QList<JumpTimes> jumps;
    // The series time actually measured, from the first contact to the end
    // of the series (seconds). It may be longer than the jumps' summed times
    // when the athlete still stands on the mat at the end.
    double seconds = 0;
    std::optional<double> bodyMassKg; // none: not known
};

// Mean mechanical power of repeated jumps (W/kg), from the summed flight time
// Tf of n jumps in the series time T:
//   P = g² · Tf · T / (4 · n · (T − Tf))
// No value without jumps, or when T ≤ Tf (no time left on the mat).
std::optional<double> RepeatedJumpPower(const JumpSeries& series);

// The power of the jumps whose contact starts in one window of the series.
struct WindowPower
{
    double start = 0;   // its first contact, from the series' first contact (s)
    double seconds = 0; // the window's own measured time, from `start` (s)
    int jumps = 0;
    std::optional<double> power; // W/kg; none as for RepeatedJumpPower
};

// The series cut into windows of `windowSeconds` by the time each jump's
// contact starts (counted from the first contact). A window's time runs from
// its first contact to the first contact of the next window that has jumps,
// the last window's to the end of the series: the windows' times add up to
// the series time. Windows without a jump are left out.
QList<WindowPower> PowerPerWindow(const JumpSeries& series, double windowSeconds = 5.0);

// How much power was lost from the first to the last window with a power:
//   100 · (P_first − P_last) / P_first   (%)
// No value with fewer than two windows with a power.
std::optional<double> FatigueIndex(const QList<WindowPower>& windows);
