#include "contacttimemeasurement.h"

#include "appsettings.h"
#include "eventwait.h"
#include "loopguard.h"
#include "mat.h"
#include "stopwatch.h"

ContactTimeMeasurement::ContactTimeMeasurement(Mat& mat, Stopwatch& stopwatch, EventWait& wait,
                                               const AppSettings& settings,
                                               MeasurementObserver& observer)
    : m_mat(mat), m_stopwatch(stopwatch), m_wait(wait), m_settings(settings), m_observer(observer)
{
}

bool ContactTimeMeasurement::run()
{
    // Start clicked again inside a running loop's event handling: no nesting.
    LoopGuard guard;
    if (!guard.acquired())
        return false;
    m_running = true;

    bool onMat = false;
    m_stopRequested = false;
    m_observer.panelStateChanged(MatPanelState::Armed);
    m_contactTime = 0;
    m_stopwatch.ClockInit();
    m_mat.rearmReadReports();

    do {
        const bool pressed = m_mat.ReadContact();
        const bool readFailed = m_mat.lastReadFailed();
        if (pressed) {
            if (!onMat) {
                // The contact is timed from here; this restarts the shared stopwatch.
                m_stopwatch.ClockStart();
                onMat = true;
                m_observer.panelStateChanged(MatPanelState::OnMat);
            }
            // Made on every pressed pass, not only after the change.
            m_wait.WaitMs(m_settings.PrellSerie);
        } else if (onMat) {
            m_contactTime = m_stopwatch.ClockElapsed();
            m_observer.panelStateChanged(MatPanelState::ContactEnded);
            m_stopRequested = true;
        }
        m_wait.ProcessMessages();
        if (readFailed)
            m_stopRequested = true;
    } while (!m_stopRequested);

    m_running = false;
    return true;
}
