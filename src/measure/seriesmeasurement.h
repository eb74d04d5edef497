#pragma once

#include "matchange.h"
#include "matpanelstate.h"

#include <QString>

#include <functional>

struct AppSettings;
class EventWait;
class Mat;
class StringGrid;
class Stopwatch;
class UserReport;
struct SeriesStore;

// What the series page shows of a running series. The panel is Idle while
// waiting for the first contact and after the series, OnMat after a contact
// start and InAir after a contact end.
class SeriesObserver : public MeasurementObserver
{
public:
    enum class Status
    {
        Waiting,    // "Warte auf ersten Kontakt"
        Started,    // "Messung gestartet"
        Ended,      // "Messung beendet"
        Reset,      // "Für Messung => START"
        ReadFailed, // "Messung abgebrochen: Lesefehler"
    };

    virtual void setStatus(Status status) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    // Whole seconds; may pass the maximum by a fraction of the last pass.
    virtual void setProgressPosition(int position) = 0;
    // A contact added row `row` to the table.
    virtual void rowAdded(int row) { Q_UNUSED(row); }
    // The series has ended and the store is closed: empty the series chart
    // and the graph chart and fill them from the store.
    virtual void refillCharts() = 0;
};

// The page's status text for a status.
QString seriesStatusText(SeriesObserver::Status status);

// The timed series of jumps: after Start every contact with the mat and
// every flight between two contacts is timed, until the series time has
// passed since the first contact or Stop is pressed. The results go to the
// store and, as text, to the series table (one row per contact).
//
// Start runs the whole series and returns when it has ended. The loop
// computes from the mat's stamped changes (DebouncedChanges) and handles
// events between its passes, which is how Stop gets through; a window held up
// meanwhile delays the table, never the times. The series time counts from
// the first contact's stamp; changes after it are not taken. Start and Reset
// are ignored while a series runs.
// Start empties the table as Reset does, so table and store always hold the
// same series. A series also ends when a 1001st contact would begin a jump
// the store cannot hold (all 1000 jumps are kept), and after a failing mat
// read (the mat has reported it; the jumps so far are kept, and the status
// says the series was broken off).
class SeriesMeasurement
{
public:
    SeriesMeasurement(Mat& mat, Stopwatch& stopwatch, EventWait& wait, const AppSettings& settings,
                      SeriesStore& store, StringGrid& table, SeriesObserver& observer,
                      UserReport& report);

    // Runs one series; false when none ran (one is running, or no mat).
    bool Start();
    // Ends a running series at the end of its current pass.
    void Stop() { m_stopRequested = true; }
    // Empties store and table and shows the reset status; ignored while running.
    void Reset();

    bool isRunning() const { return m_running; }
    // The raw changes of the latest series (before debounce), and the stamp
    // of its first contact (its start without one), from which its times
    // count. None before the first series and after a Reset.
    bool hasRawChanges() const { return m_hasRawChanges; }
    const MatRecord& rawChanges() const { return m_rawChanges; }
    qint64 firstContactNs() const { return m_firstContactNs; }
    // Called with each change the loop takes and its time (stopwatch
    // seconds), as the loop takes it (for measuring the loop's latency).
    std::function<void(bool pressed, long double elapsed)> onEdgeStamped;

    bool stopRequested() const { return m_stopRequested; }
    void setStopRequested(bool requested) { m_stopRequested = requested; }

private:
    void run();
    qint64 seriesEndNs(qint64 fromNs) const;

    Mat& m_mat;
    Stopwatch& m_stopwatch;
    EventWait& m_wait;
    const AppSettings& m_settings;
    SeriesStore& m_store;
    StringGrid& m_table;
    SeriesObserver& m_observer;
    UserReport& m_report;
    bool m_stopRequested = true;
    bool m_running = false;
    MatRecord m_rawChanges;
    qint64 m_firstContactNs = 0;
    bool m_hasRawChanges = false;
};
