#pragma once

#include "matchange.h"
#include "matpanelstate.h"

class Mat;
class Stopwatch;
class EventWait;
struct AppSettings;

// The duration of one contact, from the stamp of the press to the stamp of
// the release. The debounce wait follows the start of the contact, so a
// contact shorter than the debounce time counts as that long. Runs on the
// calling thread and handles events between its passes, so Stop gets through.
class ContactTimeMeasurement
{
public:
    ContactTimeMeasurement(Mat& mat, Stopwatch& stopwatch, EventWait& wait,
                           const AppSettings& settings, MeasurementObserver& observer);

    // Runs one measurement until the release, Stop or a failing read, and
    // returns true. While a measurement runs, a further call does nothing and
    // returns false.
    bool run();
    // Ends the running loop at the end of its current pass.
    void requestStop() { m_stopRequested = true; }

    bool isRunning() const { return m_running; }
    bool stopRequested() const { return m_stopRequested; }
    // Seconds; 0 unless the release was seen.
    long double contactTime() const { return m_contactTime; }
    // How far it may be off: the uncertainties of its two changes (ns; -1 untimed).
    qint64 contactUncertaintyNs() const { return m_contactUncertaintyNs; }
    // The raw changes of the latest measurement (before debounce).
    const MatRecord& rawChanges() const { return m_rawChanges; }

private:
    Mat& m_mat;
    Stopwatch& m_stopwatch;
    EventWait& m_wait;
    const AppSettings& m_settings;
    MeasurementObserver& m_observer;
    long double m_contactTime = 0;
    qint64 m_contactUncertaintyNs = -1;
    MatRecord m_rawChanges;
    bool m_stopRequested = true; // ContactStopRequested
    bool m_running = false;
};
