#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// One change of RTS the timing check made: the level set, the moment just
// before the call (monotonic clock, ns, as the mat's changes are stamped) and
// how long the call took.
struct RtsCommand
{
    bool raised = true;
    qint64 tNs = 0;
    qint64 callNs = 0;

    friend bool operator==(const RtsCommand&, const RtsCommand&) = default;
};

// What a pattern of RTS changes has done so far, as the mat took it in.
struct RtsDriveLog
{
    std::vector<RtsCommand> commands;
    bool ended = false; // over, and RTS raised again unless `failure` says otherwise
    QString failure;    // the report text of a failing call; empty when none failed
};
