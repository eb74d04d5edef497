/*
 * Times one contact in a polling loop: each pass reads the mat, lets DebouncedChanges decide which
 * changes count, then handles events. The press restarts the stopwatch at its own stamp and the
 * release is read against it, so the length of a pass does not enter the result.
 */
#include "contacttimemeasurement.h"

#include "appsettings.h"
#include "debouncedchanges.h"
#include "eventwait.h"
#include "loopguard.h"
#include "mat.h"
#include "singlejumpmeasurement.h"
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

    // A mat already pressed at the start differs from this, so its contact is timed from the ready
    // moment.
    bool onMat = false;
    m_stopRequested = false;
    m_observer.panelStateChanged(MatPanelState::Armed);
    m_contactTime = 0;
    m_contactUncertaintyNs = -1;
    qint64 startUncertaintyNs = 0;
    m_stopwatch.ClockInit();
    m_mat.rearmReadReports();
    m_mat.beginRecord();
    DebouncedChanges changes(m_mat.record(), m_stopwatch.count());

    do {
        m_mat.ReadContact();
        // Acted on only after the changes are taken, so a release already recorded still gives a
        // time.
        const bool readFailed = m_mat.lastReadFailed();
        while (const std::optional<TakenChange> change = changes.next(onMat)) {
            if (change->pressed) {
                // The contact is timed from here; this restarts the shared stopwatch.
                m_stopwatch.ClockStartAt(change->tNs);
                startUncertaintyNs = change->uncertaintyNs;
                onMat = true;
                m_observer.panelStateChanged(MatPanelState::OnMat);
                // The debounce wait follows the start of the contact.
                changes.setReady(change->tNs + debounceNs(m_settings));
            } else {
                // With a 50 ms debounce, a press at 100 ms and a release at 120 ms are timed as 50
                // ms, since the release is taken at 150 ms.
                m_contactTime = m_stopwatch.elapsedAt(change->tNs);
                m_contactUncertaintyNs = startUncertaintyNs + change->uncertaintyNs;
                m_observer.panelStateChanged(MatPanelState::ContactEnded);
                m_stopRequested = true;
                break;
            }
        }
        m_wait.WaitForEvents(PassMs);
        if (readFailed || m_mat.record().overflowed)
            m_stopRequested = true;
    } while (!m_stopRequested);

    m_mat.endRecord();
    m_rawChanges = m_mat.record();
    m_running = false;
    return true;
}
