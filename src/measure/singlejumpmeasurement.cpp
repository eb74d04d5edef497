#include "singlejumpmeasurement.h"

#include "appsettings.h"
#include "eventwait.h"
#include "loopguard.h"
#include "mat.h"
#include "stopwatch.h"

long double HeightFromFlightTime(long double flightTime)
{
    return flightTime * flightTime * 981.0L / 8.0L;
}

SingleJumpMeasurement::SingleJumpMeasurement(Mat& mat, Stopwatch& stopwatch, EventWait& wait,
                                             const AppSettings& settings,
                                             MeasurementObserver& observer)
    : m_mat(mat), m_stopwatch(stopwatch), m_wait(wait), m_settings(settings), m_observer(observer)
{
}

bool SingleJumpMeasurement::run()
{
    // Start clicked again inside a running loop's event handling: no nesting.
    LoopGuard guard;
    if (!guard.acquired())
        return false;
    m_running = true;

    bool onMat = false;
    int touchdowns = 0;
    long double touchTime = 0;
    long double takeoffTime = 0;
    m_stopRequested = false;
    m_observer.panelStateChanged(MatPanelState::Armed);
    m_results = SingleJumpResults{};
    // The stopwatch is not restarted: only differences of two readings count.
    m_stopwatch.ClockInit();
    // A failing read ends this measurement; it is reported even if an earlier
    // failure was the last thing read.
    m_mat.rearmReadReports();

    do {
        const bool pressed = m_mat.ReadContact();
        const bool readFailed = m_mat.lastReadFailed();
        if (pressed && !onMat) {
            touchTime = m_stopwatch.ClockElapsed();
            if (onEdgeStamped)
                onEdgeStamped(true, touchTime);
            if (touchdowns > 0) {
                m_results.flightTime = touchTime - takeoffTime;
                m_results.height = HeightFromFlightTime(m_results.flightTime);
            }
            onMat = true;
            m_observer.panelStateChanged(MatPanelState::OnMat);
            ++touchdowns;
            m_wait.WaitMs(m_settings.PrellSerie);
        } else if (!pressed && onMat) {
            takeoffTime = m_stopwatch.ClockElapsed();
            if (onEdgeStamped)
                onEdgeStamped(false, takeoffTime);
            m_results.contactTime = takeoffTime - touchTime;
            onMat = false;
            m_observer.panelStateChanged(MatPanelState::InAir);
            m_wait.WaitMs(m_settings.PrellSerie);
        }
        m_wait.ProcessMessages();
        if (touchdowns >= 2 || readFailed)
            m_stopRequested = true;
    } while (!m_stopRequested);

    if (m_results.contactTime != 0)
        m_results.eka = m_results.flightTime * m_results.flightTime / m_results.contactTime;
    m_running = false;
    return true;
}
