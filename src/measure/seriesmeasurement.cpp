/*
 * Runs a timed series of jumps in one blocking call. Start checks that no other loop runs and that
 * a mat is there; the loop then reads the mat, takes debounced changes from its record and writes
 * contacts, flights and heights to store and table side by side. Times come from the stamps of the
 * changes, so a slow pass delays only the display. Stop gets in while the loop waits for events
 * and sets a flag that ends it.
 */
#include "seriesmeasurement.h"

#include "singlejumpmeasurement.h"

#include "appsettings.h"
#include "debouncedchanges.h"
#include "eventwait.h"
#include "loopguard.h"
#include "mat.h"
#include "seriesstore.h"
#include "seriestable.h"
#include "stopwatch.h"
#include "stringgrid.h"
#include "userreport.h"

#include <QCoreApplication>

#include <cmath>

QString seriesStatusText(SeriesObserver::Status status)
{
    switch (status) {
    case SeriesObserver::Status::Waiting:
        return QCoreApplication::translate("SeriesMeasurement", "Warte auf ersten Kontakt");
    case SeriesObserver::Status::Started:
        return QCoreApplication::translate("SeriesMeasurement", "Messung gestartet");
    case SeriesObserver::Status::Ended:
        return QCoreApplication::translate("SeriesMeasurement", "Messung beendet");
    case SeriesObserver::Status::Reset:
        return QCoreApplication::translate("SeriesMeasurement", "Für Messung => START");
    case SeriesObserver::Status::ReadFailed:
        return QCoreApplication::translate("SeriesMeasurement", "Messung abgebrochen: Lesefehler");
    }
    // Reached only by a value outside the enum; with no default branch the compiler can warn when
    // a status is added without its text.
    return QString();
}

SeriesMeasurement::SeriesMeasurement(Mat& mat, Stopwatch& stopwatch, EventWait& wait,
                                     const AppSettings& settings, SeriesStore& store,
                                     StringGrid& table, SeriesObserver& observer,
                                     UserReport& report)
    : m_mat(mat), m_stopwatch(stopwatch), m_wait(wait), m_settings(settings), m_store(store),
      m_table(table), m_observer(observer), m_report(report)
{
}

// Both early returns come before the store, the table and the last raw changes are touched. True
// means that a series ran, even if it ended on a failed read.
bool SeriesMeasurement::Start()
{
    // A second Start would nest a series inside a running loop.
    if (LoopGuard::anyLoopRunning())
        return false;
    m_mat.findMatIfMissing();
    if (!m_mat.MatFound()) {
        m_report.message(QCoreApplication::translate("SeriesMeasurement",
                                                     "FEHLER: Keine Kontaktmatte vorhanden!"));
        return false;
    }
    LoopGuard guard;
    m_running = true;
    run();
    m_running = false;
    return true;
}

void SeriesMeasurement::Reset()
{
    // Shrinking the table under a running series would strand its rows.
    if (m_running)
        return;
    m_store.ClearSeries();
    ResetSeriesTable(m_table);
    m_rawChanges = MatRecord{};
    m_hasRawChanges = false;
    m_observer.setStatus(SeriesObserver::Status::Reset);
    m_observer.setProgressPosition(0);
}

qint64 SeriesMeasurement::seriesEndNs(qint64 fromNs) const
{
    // Widened before multiplying: 30 s are 30,000,000,000 ns, too much for 32 bits. The setting is
    // read at each call, so a change made during a series moves its end.
    return fromNs + qint64(m_settings.ZeitSerie) * 1'000'000'000;
}

void SeriesMeasurement::run()
{
    m_stopRequested = false;
    bool inContact = false;
    m_store.SeriesCount = 0;
    m_observer.panelStateChanged(MatPanelState::Idle);
    m_observer.setStatus(SeriesObserver::Status::Waiting);
    m_observer.setProgressMaximum(m_settings.ZeitSerie);
    m_observer.setProgressPosition(0);
    m_stopwatch.ClockInit();
    m_store.ClearSeries();
    // Rows of an older series would mix with this one's in the table and files.
    ResetSeriesTable(m_table);
    m_stopwatch.ClockStart();
    // A failure of this series is reported even if the last one ended on one.
    m_mat.rearmReadReports();
    m_mat.beginRecord();
    const MatRecord& record = m_mat.record();
    DebouncedChanges changes(record, m_stopwatch.startCount());

    // Counts contacts from 1; contact n shares its index with the flight that follows it. Press at
    // 0 s, release at 0.2 s, press at 0.7 s: contact 1 is 0.2 s, flight 1 is 0.5 s and its height
    // 0.25 × 981 / 8, about 30.7 cm.
    qint32 n = 0;
    qint64 pressNs = 0;
    qint64 releaseNs = 0;
    qint64 pressUncertaintyNs = 0;
    qint64 releaseUncertaintyNs = 0;
    // The series time counts from Start until the first contact, then from it.
    qint64 firstContactNs = m_stopwatch.startCount();
    long double firstContactTime = 0;
    int shownPosition = 0;
    bool readFailed = false;
    m_firstContactNs = firstContactNs;

    do {
        m_mat.ReadContact();
        // The mat has reported a failure once; the series ends with what it has.
        if (m_mat.lastReadFailed())
            readFailed = true;
        // Noted before the changes are taken but acted on only afterwards, so what was recorded up
        // to the failure or overflow still enters the series.
        const bool brokenOff = readFailed || record.overflowed;
        while (!m_stopRequested) {
            const std::optional<TakenChange> change = changes.next(inContact);
            if (!change)
                break;
            // Changes after the series time are not taken, however late they are seen.
            if (change->tNs >= seriesEndNs(firstContactNs)) {
                // Until a first contact the end counts from Start, so a first press later than
                // that is refused too.
                m_stopRequested = true;
                break;
            }
            const long double t = m_stopwatch.elapsedAt(change->tNs);
            if (change->pressed) {
                pressNs = change->tNs;
                pressUncertaintyNs = change->uncertaintyNs;
                if (onEdgeStamped)
                    onEdgeStamped(true, t);
                if (n == 0) {
                    firstContactNs = change->tNs;
                    firstContactTime = t;
                    m_firstContactNs = change->tNs;
                    m_observer.panelStateChanged(MatPanelState::OnMat);
                    m_observer.setStatus(SeriesObserver::Status::Started);
                } else {
                    // Here n is still the previous contact, as it is raised only below; the flight
                    // thus lands in the row of the contact it followed.
                    m_store.SeriesFlight[n] = m_stopwatch.secondsBetween(releaseNs, pressNs);
                    m_store.SeriesHeight[n] = HeightFromFlightTime(m_store.SeriesFlight[n]);
                    m_store.SeriesFlightUncertainty[n] = releaseUncertaintyNs + pressUncertaintyNs;
                    m_table.setCell(2, n, formatSeriesTime(m_store.SeriesFlight[n]));
                    m_table.setCell(3, n, formatSeriesHeight(m_store.SeriesHeight[n]));
                }
                inContact = true;
                m_observer.panelStateChanged(MatPanelState::OnMat);
                ++n;
                m_table.setRowCount(m_table.rowCount() + 1);
                m_table.setCell(0, n, QString::number(n));
                m_observer.rowAdded(n);
                // Contact 1001 completes jump 1000; its own jump would not fit.
                if (n > SeriesCapacity)
                    m_stopRequested = true;
            } else {
                releaseNs = change->tNs;
                releaseUncertaintyNs = change->uncertaintyNs;
                if (onEdgeStamped)
                    onEdgeStamped(false, t);
                if (n <= SeriesCapacity) {
                    m_store.SeriesContact[n] = m_stopwatch.secondsBetween(pressNs, releaseNs);
                    m_store.SeriesContactUncertainty[n] = pressUncertaintyNs + releaseUncertaintyNs;
                    m_table.setCell(1, n, formatSeriesTime(m_store.SeriesContact[n]));
                }
                inContact = false;
                m_observer.panelStateChanged(MatPanelState::InAir);
            }
            // The wait runs from the change's own stamp, not from the moment it is taken, so a
            // late pass does not lengthen it. A PrellSerie of 20 gives 20,000,000 ns, after
            // presses and releases alike.
            changes.setReady(change->tNs + debounceNs(m_settings));
        }
        // Read past the series time with nothing left to take before it: the
        // changes still undecided wait for a debounce end after the series time.
        if (record.seenUntilNs >= seriesEndNs(firstContactNs) || brokenOff)
            m_stopRequested = true;

        m_wait.WaitForEvents(PassMs);

        // Before the first contact firstContactTime is 0 and progress counts from Start; a first
        // contact after 3 s sets it back to 0. Rounding is to the nearest second, so 2.6 s shows
        // as 3.
        const long double elapsed = m_stopwatch.ClockElapsed() - firstContactTime;
        const int position = int(std::nearbyint(double(elapsed)));
        if (position != shownPosition) {
            shownPosition = position;
            m_observer.setProgressPosition(position);
        }
    } while (!m_stopRequested);

    m_mat.endRecord();
    // Copied because the record belongs to the mat, whose next beginRecord starts it anew.
    m_rawChanges = record;
    m_hasRawChanges = true;
    m_observer.setStatus(readFailed ? SeriesObserver::Status::ReadFailed
                                    : SeriesObserver::Status::Ended);
    // The last contact has no timed flight after it, so 5 contacts make 4 jumps. This must be set
    // before refillCharts, which fills the charts from the store.
    m_store.SeriesCount = n - 1;
    m_table.setCell(0, 0, QString());
    m_observer.panelStateChanged(MatPanelState::Idle);
    m_observer.refillCharts();
}
