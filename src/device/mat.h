#pragma once

#include "matchange.h"
#include "rtsdrive.h"

struct ReadPeriodFigures;
struct AdapterClockFigures;

// The mat as the measuring pages and the mat test window use it.
// MatAccess implements it on the adapter; tests use a scripted mat.
class Mat
{
public:
    virtual ~Mat() = default;

    // A device with the mat's description was found by the start-up scan.
    virtual bool MatFound() const = 0;
    // Opens the mat and raises RTS unless it is opened already.
    virtual void OpenMatDevice() = 0;
    // True while the mat is pressed, as of the latest read; takes the changes
    // read since the last call into the record. A failing read is reported
    // once; further failures are not reported again until a read has
    // succeeded (or rearmReadReports is called). It then reads as the last
    // known state.
    virtual bool ReadContact() = 0;
    // The latest ReadContact failed (or saw a failure since the call before).
    virtual bool lastReadFailed() const = 0;
    // The next failing read is reported again, even without a success between.
    virtual void rearmReadReports() = 0;

    // A measurement's record of stamped changes: begun at the loop's start
    // (the mat is then read at its fastest), filled by ReadContact, ended
    // when the loop ends. The record stays readable until the next begin.
    virtual void beginRecord() = 0;
    virtual void endRecord() = 0;
    virtual const MatRecord& record() const = 0;

    // The mat test window: fast reads while it is shown, and how regular
    // they are. A mat without a sampling thread has no figures.
    virtual void holdFastSampling(bool hold) { (void)hold; }
    virtual bool readPeriods(ReadPeriodFigures& figures) const
    {
        (void)figures;
        return false;
    }
    virtual void resetReadPeriods() {}
    // The mat is sampled in the adapter on its own clock: how that clock fits.
    virtual bool adapterClock(AdapterClockFigures& figures) const
    {
        (void)figures;
        return false;
    }

    // The timing check: RTS driven in a pattern (offsets from now, ns,
    // lowered first, then raised, and so on; raised again at the end and
    // when cancelled) by the thread that reads the mat. False when this mat
    // cannot, or while a pattern still plays. ReadContact takes the changes
    // made into rtsDriveLog().
    virtual bool playRtsPattern(const std::vector<qint64>& offsetsNs)
    {
        (void)offsetsNs;
        return false;
    }
    virtual void cancelRtsPattern() {}
    virtual const RtsDriveLog& rtsDriveLog() const
    {
        static const RtsDriveLog none;
        return none;
    }

    // When the mat is not open and working (none at start, or its adapter
    // was pulled out), looks for it again and opens it if it is there now.
    // Never called while a measuring loop reads the mat.
    virtual void findMatIfMissing() {}
};
