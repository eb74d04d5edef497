#include "singlejumpmeasurement.h"

#include "appsettings.h"
#include "debouncedchanges.h"
#include "eventwait.h"
#include "loopguard.h"
#include "mat.h"
#include "stopwatch.h"

#include <algorithm>

long double HeightFromFlightTime(long double flightTime)
{
    return flightTime * flightTime * 981.0L / 8.0L;
}

qint64 debounceNs(const AppSettings& settings)
{
    // Read at each change: a new setting takes effect at once. Below 0 is no wait.
    return qint64(std::max(settings.PrellSerie, qint32(0))) * 1'000'000;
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

    const JumpKind kind = m_kind;
    bool onMat = false;
    int touchdowns = 0;
    qint64 touchNs = 0;
    qint64 takeoffNs = 0;
    qint64 touchUncertaintyNs = 0;
    qint64 takeoffUncertaintyNs = 0;
    m_stopRequested = false;
    m_observer.panelStateChanged(MatPanelState::Armed);
    m_results = SingleJumpResults{};
    // The stopwatch is not restarted: only differences of two stamps count.
    m_stopwatch.ClockInit();
    // A failing read ends this measurement; it is reported even if an earlier
    // failure was the last thing read.
    m_mat.rearmReadReports();
    m_mat.beginRecord();
    const qint64 startNs = m_stopwatch.count();
    DebouncedChanges changes(m_mat.record(), startNs);
    // A drop jump's contact begins with the landing from the box: a mat
    // pressed at Start (someone standing on it) must first be left.
    bool awaitingFreeMat = kind == JumpKind::Drop;
    if (awaitingFreeMat)
        onMat = true;

    do {
        m_mat.ReadContact();
        const bool readFailed = m_mat.lastReadFailed();
        while (touchdowns < 2) {
            const std::optional<TakenChange> change = changes.next(onMat);
            if (!change)
                break;
            if (awaitingFreeMat) {
                awaitingFreeMat = false;
                onMat = false;
                // Free at Start: nothing to wait out. Stepped off: its bounces are.
                if (change->tNs != startNs)
                    changes.setReady(change->tNs + debounceNs(m_settings));
                continue;
            }
            if (change->pressed) {
                touchNs = change->tNs;
                touchUncertaintyNs = change->uncertaintyNs;
                if (onEdgeStamped)
                    onEdgeStamped(true, m_stopwatch.elapsedAt(touchNs));
                if (touchdowns > 0) {
                    m_results.flightTime = m_stopwatch.secondsBetween(takeoffNs, touchNs);
                    m_results.height = HeightFromFlightTime(m_results.flightTime);
                    m_results.flightUncertaintyNs = takeoffUncertaintyNs + touchUncertaintyNs;
                    m_results.complete = true;
                }
                onMat = true;
                m_observer.panelStateChanged(MatPanelState::OnMat);
                ++touchdowns;
            } else {
                takeoffNs = change->tNs;
                takeoffUncertaintyNs = change->uncertaintyNs;
                if (onEdgeStamped)
                    onEdgeStamped(false, m_stopwatch.elapsedAt(takeoffNs));
                // From standing, the first contact is the stand: not timed.
                if (KeepsContactTime(kind)) {
                    m_results.contactTime = m_stopwatch.secondsBetween(touchNs, takeoffNs);
                    m_results.contactUncertaintyNs = touchUncertaintyNs + takeoffUncertaintyNs;
                }
                onMat = false;
                m_observer.panelStateChanged(MatPanelState::InAir);
            }
            changes.setReady(change->tNs + debounceNs(m_settings));
        }
        m_wait.WaitForEvents(PassMs);
        if (touchdowns >= 2 || readFailed || m_mat.record().overflowed)
            m_stopRequested = true;
    } while (!m_stopRequested);

    m_mat.endRecord();
    m_rawChanges = m_mat.record();
    if (m_results.contactTime != 0)
        m_results.eka = m_results.flightTime * m_results.flightTime / m_results.contactTime;
    m_running = false;
    return true;
}
