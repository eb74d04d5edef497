#pragma once

#include "jumpkind.h"
#include "matchange.h"
#include "matpanelstate.h"

#include <QtGlobal>

#include <functional>

class Mat;
class Stopwatch;
class EventWait;
struct AppSettings;

// Jump height in centimetres from the flight time in seconds: t × t × 981 / 8.
long double HeightFromFlightTime(long double flightTime);
// The debounce time of the settings in nanoseconds of the stamps.
qint64 debounceNs(const AppSettings& settings);
// Longest sleep of one loop pass while nothing happens, in milliseconds.
inline constexpr qint32 PassMs = 1;

struct SingleJumpResults
{
    long double contactTime = 0; // s
    long double flightTime = 0;  // s
    long double height = 0;      // cm
    long double eka = 0;         // s: flight time squared / contact time, 0 without a contact time
    // How far contact and flight time may be off: the sum of the
    // uncertainties of the two changes bounding each (ns; -1 untimed).
    qint64 contactUncertaintyNs = -1;
    qint64 flightUncertaintyNs = -1;
    // The landing was taken: contact and flight are both timed. A jump
    // stopped in the air or ended by a failing read shows what it has but
    // is no whole jump.
    bool complete = false;
};

// One jump: contact time, flight time, height and EKA. How the contact is
// timed depends on the kind of jump: a free jump times the first contact
// (from Start when the mat is pressed then); a jump from standing takes the
// first contact as the stand, and its take-off starts the flight, with no
// contact time; a drop jump times only a contact that begins after Start,
// waiting first for the mat to be free. The loop runs on the
// thread that calls run() and computes from the mat's stamped changes
// (DebouncedChanges), handling events between its passes, so Stop gets
// through and a held-up window loses no time.
class SingleJumpMeasurement
{
public:
    SingleJumpMeasurement(Mat& mat, Stopwatch& stopwatch, EventWait& wait,
                          const AppSettings& settings, MeasurementObserver& observer);

    // Runs one measurement until the landing, Stop or a failing read, and
    // returns true. While a measurement runs, a further call does nothing and
    // returns false.
    bool run();
    // The kind of the next jump (free until set).
    void setKind(JumpKind kind) { m_kind = kind; }
    JumpKind kind() const { return m_kind; }
    // Ends the running loop at the end of its current pass.
    void requestStop() { m_stopRequested = true; }

    bool isRunning() const { return m_running; }
    bool stopRequested() const { return m_stopRequested; }
    // The latest measurement's results (all 0 while one runs, until they are known).
    const SingleJumpResults& results() const { return m_results; }

    // The raw changes of the latest measurement (before debounce).
    const MatRecord& rawChanges() const { return m_rawChanges; }

    // Called with each change the loop takes and its time (stopwatch
    // seconds), as the loop takes it (for measuring the loop's latency).
    std::function<void(bool pressed, long double elapsed)> onEdgeStamped;

private:
    Mat& m_mat;
    Stopwatch& m_stopwatch;
    EventWait& m_wait;
    const AppSettings& m_settings;
    MeasurementObserver& m_observer;
    SingleJumpResults m_results;
    MatRecord m_rawChanges;
    bool m_stopRequested = true; // SingleStopRequested
    bool m_running = false;
    JumpKind m_kind = JumpKind::Free;
};
