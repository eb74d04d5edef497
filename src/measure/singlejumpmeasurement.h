#pragma once

#include "matpanelstate.h"

#include <functional>

class Mat;
class Stopwatch;
class EventWait;
struct AppSettings;

// Jump height in centimetres from the flight time in seconds: t × t × 981 / 8.
long double HeightFromFlightTime(long double flightTime);

struct SingleJumpResults
{
    long double contactTime = 0; // s
    long double flightTime = 0;  // s
    long double height = 0;      // cm
    long double eka = 0;         // s: flight time squared / contact time, 0 without a contact time
};

// One jump: contact time, flight time, height and EKA. The loop polls the mat
// on the thread that calls run(), time-stamps each change before its debounce
// wait and lets the event loop run once per pass, so Stop gets through.
class SingleJumpMeasurement
{
public:
    SingleJumpMeasurement(Mat& mat, Stopwatch& stopwatch, EventWait& wait,
                          const AppSettings& settings, MeasurementObserver& observer);

    // Runs one measurement until the landing, Stop or a failing read, and
    // returns true. While a measurement runs, a further call does nothing and
    // returns false.
    bool run();
    // Ends the running loop at the end of its current pass.
    void requestStop() { m_stopRequested = true; }

    bool isRunning() const { return m_running; }
    bool stopRequested() const { return m_stopRequested; }
    // The latest measurement's results (all 0 while one runs, until they are known).
    const SingleJumpResults& results() const { return m_results; }

    // Called with each change of the mat and its time stamp, right after the
    // stamp was taken (for measuring the loop's latency).
    std::function<void(bool pressed, long double elapsed)> onEdgeStamped;

private:
    Mat& m_mat;
    Stopwatch& m_stopwatch;
    EventWait& m_wait;
    const AppSettings& m_settings;
    MeasurementObserver& m_observer;
    SingleJumpResults m_results;
    bool m_stopRequested = true; // SingleStopRequested
    bool m_running = false;
};
