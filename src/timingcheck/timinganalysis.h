#pragma once

#include "matchange.h"

#include <QtGlobal>

#include <optional>
#include <vector>

// A change of the mat the timing check commanded: the state the mat reads
// once it has arrived (RTS raised reads as pressed) and when it was
// commanded (monotonic clock, ns).
struct CommandedChange
{
    bool pressed = false;
    qint64 tNs = 0;
};

// A commanded change and the change seen for it, if any.
struct TimingMatch
{
    bool pressed = false;
    qint64 commandedNs = 0;
    std::optional<qint64> seenNs;
    qint64 delayNs = 0; // seen minus commanded; 0 when missed

    friend bool operator==(const TimingMatch&, const TimingMatch&) = default;
};

// The check's figures. A delay common to every change drops out of each
// measured duration; what a duration sees is the spread around it.
struct TimingFigures
{
    int commanded = 0;
    int seen = 0;   // commanded changes that were seen
    int missed = 0; // commanded changes that were not
    int extra = 0;  // seen changes that no command explains
    qint64 medianDelayNs = 0;
    qint64 p99SpreadNs = 0; // 99th percentile of |delay - median delay|
    qint64 maxSpreadNs = 0;
    qint64 resolutionNs = 0; // median uncertainty the seen changes state

    friend bool operator==(const TimingFigures&, const TimingFigures&) = default;
};

struct TimingAnalysis
{
    std::vector<TimingMatch> matches; // one per commanded change, in order
    TimingFigures figures;
};

// Where a seen change may lie to answer a command: from `earlyNs` before it
// (an adapter's clock fit may place a change a little early) to `lateNs`
// after it, and never past the next command.
struct TimingWindow
{
    qint64 earlyNs = 1'000'000;
    qint64 lateNs = 30'000'000;
};

// Matches each commanded change to the first seen change to the same state
// within its window; every other seen change from the first command's window
// on is extra (earlier ones are the loop closing as the check began). Both
// lists ascend.
TimingAnalysis analyseTiming(const std::vector<CommandedChange>& commanded,
                             const std::vector<MatChange>& seen, TimingWindow window = {});

// The middle value (the mean of the two middle ones for an even count) and
// the nearest-rank percentile q (0 < q <= 1); 0 for no values.
qint64 medianOf(std::vector<qint64> values);
qint64 percentileOf(std::vector<qint64> values, double q);

// How much a timing error of `errorS` seconds in a flight time of `flightS`
// changes the height h = g t² / 8: dh = 2 h dt / t, in cm.
double heightErrorCm(double flightS, double errorS);
// The height of a flight time, in cm (g = 981 cm/s²).
double flightHeightCm(double flightS);
