#pragma once

#include <QtGlobal>

#include <vector>

// One change of the mat's switch as the sampling thread saw it: the state it
// changed to, the moment (monotonic clock, ns) of the first read that saw it,
// and how long before that the previous read still saw the old state. The
// change happened somewhere in (tNs - uncertaintyNs, tNs].
struct MatChange
{
    bool pressed = false;
    qint64 tNs = 0;
    qint64 uncertaintyNs = 0;

    friend bool operator==(const MatChange&, const MatChange&) = default;
};

// What a measurement has of the mat since it began: the state at its
// beginning, every raw change since (before any debounce), and the moment up
// to which the mat has been read (no change can still arrive with a stamp at
// or before it).
struct MatRecord
{
    bool initialPressed = false;
    qint64 startNs = 0;
    qint64 seenUntilNs = 0;
    std::vector<MatChange> changes;
    // Changes were lost because the queue from the sampling thread was full.
    bool overflowed = false;
};
