/*
 * Runs jump series through SeriesMeasurement in simulated time and checks what they leave in the
 * store, the table and the observer's records. A test scripts the mat's presses and releases first
 * and then calls Start, which returns once the series is over. Whatever has to happen during a
 * series, such as Stop, is therefore registered with time.at before Start. Store and table are
 * compared together, because a series fills both: entry i of the store belongs to table row i, row
 * 0 being the header. Cells are compared as text in the default locale, so the locale is part of
 * the setup.
 */
#include "seriesmeasurement.h"

#include "appsettings.h"
#include "numberformat.h"
#include "seriesstore.h"
#include "seriestable.h"
#include "simulatedtime.h"
#include "stringgrid.h"

#include <QLocale>
#include <QTest>

#include <memory>

namespace {

// Keeps the argument of every call in one list per kind of call, so a test can compare a whole
// sequence or look at its last entry. The order between different kinds of call is not recorded.
class RecordingObserver : public SeriesObserver
{
public:
    explicit RecordingObserver(const SeriesStore& store) : m_store(store) {}
    void panelStateChanged(MatPanelState state) override { panels.push_back(state); }
    void setStatus(Status status) override { statuses.push_back(status); }
    void setProgressMaximum(int maximum) override { maximums.push_back(maximum); }
    void setProgressPosition(int position) override { positions.push_back(position); }
    void rowAdded(int row) override { rows.push_back(row); }
    // Notes the count at the moment of the call. A refill made before the store had its final
    // count would show up here, while reading the store after Start would hide it.
    void refillCharts() override { refillCounts.push_back(m_store.SeriesCount); }

    std::vector<MatPanelState> panels;
    std::vector<Status> statuses;
    std::vector<int> maximums;
    std::vector<int> positions;
    std::vector<int> rows;
    std::vector<int> refillCounts; // SeriesCount at each refill

private:
    const SeriesStore& m_store;
};

// One series page's worth of loop, mat and clock in simulated time.
struct Rig
{
    // The default pass of 100'000 ns is 0.1 ms, below the 1 ms margin that the tests allow when
    // they compare end times.
    explicit Rig(qint64 passNs = 100'000) : wait(time, passNs)
    {
        // The debounce time is in milliseconds and the series time in seconds: 100 ms and 5 s
        // unless a test changes them before Start.
        settings.PrellSerie = 100;
        settings.ZeitSerie = 5;
        stopwatch.ClockInit();
        table.setColumnCount(SeriesTableColumns);
        table.setRowCount(1);
        PrepareSeriesTable(table);
    }

    // Contacts as (press, release) seconds; a release of 0 means the athlete stays on.
    void contacts(std::initializer_list<std::pair<double, double>> list)
    {
        for (const auto& [press, release] : list) {
            // The script is in simulated time counted from 0, not from the start of a series; a
            // second series on the same rig needs later times.
            mat.set(sToNs(press), true);
            if (release > 0)
                mat.set(sToNs(release), false);
        }
    }

    // Members are built in this order and destroyed in reverse. The clock has to come first,
    // because counter, wait and mat refer to it, and the series last, because it refers to nearly
    // everything above it.
    SimulatedTime time;
    SimulatedCounter counter{time};
    Stopwatch stopwatch{counter};
    SimulatedEventWait wait;
    ScriptedMat mat{time};
    AppSettings settings;
    SeriesStore store;
    StringGrid table;
    RecordingObserver observer{store};
    RecordingReport report;
    SeriesMeasurement series{mat, stopwatch, wait, settings, store, table, observer, report};
};

using Status = SeriesObserver::Status;
using Contacts = QList<QPair<double, double>>;
using Values = QList<double>;

} // namespace

// Qt Test calls the private slots one by one; a slot ending in _data supplies the rows for the
// slot of the same name without that ending.
class TestSeriesMeasurement : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so the locale that
    // heightCellFollowsLocale sets does not reach the next test. The German locale gives the
    // decimal comma in cells such as 0,500.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void series_data();
    void series();
    void heightCellFollowsLocale_data();
    void heightCellFollowsLocale();
    void stopBeforeFirstContact();
    void progressCountsFromStartThenFromFirstContact();
    void secondSeriesWithoutResetReplacesTheTable();
    void stopDuringDebounceTimeEndsAtOnce();
    void fullStoreEndsTheSeriesWithAllJumps();
    void failingReadEndsTheSeriesAfterOneReport();
    void withoutMatOnlyReports();
    void startAndResetAreIgnoredWhileRunning();
    void resetEmptiesStoreAndTable();
    void heldWindowLosesNoTimeAndNoJump_data();
    void heldWindowLosesNoTimeAndNoJump();
    void rawChangesAreKeptBeforeDebounce();
};

// The count is the number of contacts less one, since a flight counts once the next contact ends
// it: -1 without a contact, 0 with one, 2 with three. Rows are therefore count + 2. The series
// time runs from the first contact, so a first contact at 1.0 s puts the end at 1.0 + 5 = 6.0 s.
void TestSeriesMeasurement::series_data()
{
    QTest::addColumn<Contacts>("contacts");
    QTest::addColumn<int>("count");
    QTest::addColumn<Values>("contactTimes"); // one per table row with a contact time
    QTest::addColumn<Values>("flightTimes");
    QTest::addColumn<int>("rows");          // table rows after the series, header included
    QTest::addColumn<double>("endSeconds"); // about when the loop ended

    // Without a contact the wait itself ends after the series time, here at 5 s.
    QTest::newRow("no contact within the series time")
        << Contacts{} << -1 << Values{} << Values{} << 1 << 5.0;
    // A mat pressed at Start counts as a contact from 0 s, so the series ends at 5 s rather than 6
    // s. The third contact is still open then: it has a row but no contact time.
    QTest::newRow("athlete on the mat at Start")
        << Contacts{{0.0, 0.3}, {0.8, 1.0}, {1.5, 0}} << 2 << Values{0.3, 0.2} << Values{0.5, 0.5}
        << 4 << 5.0;
    QTest::newRow("exactly one contact, left before the end")
        << Contacts{{1.0, 1.25}} << 0 << Values{0.25} << Values{} << 2 << 6.0;
    // Without a release there is no contact time to expect, although the contact still gets its
    // row.
    QTest::newRow("exactly one contact, still on the mat at the end")
        << Contacts{{1.0, 0}} << 0 << Values{} << Values{} << 2 << 6.0;
    // The contact times are release less press, for example 1.215 - 1.0 = 0.215, and the flights
    // next press less release, 1.615 - 1.215 = 0.4. The release at 2.543 starts a flight that no
    // contact ends, so it is not expected.
    QTest::newRow("three contacts ended in the air")
        << Contacts{{1.0, 1.215}, {1.615, 1.813}, {2.313, 2.543}} << 2
        << Values{0.215, 0.198, 0.230} << Values{0.4, 0.5} << 4 << 6.0;
    // A contact shorter than the debounce wait ends at the wait's nominal end.
    QTest::newRow("contact shorter than the debounce time")
        << Contacts{{1.0, 1.03}, {1.5, 0}} << 1 << Values{0.1} << Values{0.4} << 3 << 6.0;
    // The first contact at 1.0 s sets the end to 6.0 s, and the press at 6.5 s lies behind it. The
    // flight begun at 1.9 s stays unfinished and leaves no entry.
    QTest::newRow("contact after the series time is not counted")
        << Contacts{{1.0, 1.2}, {1.7, 1.9}, {6.5, 6.7}} << 1 << Values{0.2, 0.2} << Values{0.5} << 3
        << 6.0;
}

void TestSeriesMeasurement::series()
{
    QFETCH(Contacts, contacts);
    QFETCH(int, count);
    QFETCH(Values, contactTimes);
    QFETCH(Values, flightTimes);
    QFETCH(int, rows);
    QFETCH(double, endSeconds);

    Rig rig;
    // contacts() takes an initializer list, which a QList does not convert to, so the pairs are
    // handed over one at a time.
    for (const auto& [press, release] : contacts)
        rig.contacts({{press, release}});
    rig.series.Start();

    QVERIFY(!rig.series.isRunning());
    // The stop flag is set after a series that ran its full time too, not just after a call of
    // Stop.
    QVERIFY(rig.series.stopRequested());
    QCOMPARE(rig.store.SeriesCount, count);
    QCOMPARE(rig.table.rowCount(), rows);
    QCOMPARE(rig.table.cell(0, 0), QString());
    QVERIFY(qAbs(rig.time.nowNs() - sToNs(endSeconds)) < msToNs(1));
    // Store entries count from 1 like the table rows, while the lists of expected values count
    // from 0, hence i + 1 on one side.
    for (int i = 0; i < contactTimes.size(); ++i) {
        QVERIFY2(qAbs(double(rig.store.SeriesContact[i + 1]) - contactTimes[i]) < 1e-9,
                 qPrintable(QString::number(double(rig.store.SeriesContact[i + 1]))));
        QCOMPARE(rig.table.cell(1, i + 1), formatFixed(contactTimes[i], 3));
    }
    for (int i = 0; i < flightTimes.size(); ++i) {
        const double flight = flightTimes[i];
        QVERIFY(qAbs(double(rig.store.SeriesFlight[i + 1]) - flight) < 1e-9);
        // Height in centimetres from the flight time t in seconds is g * t * t / 8 with g = 981
        // cm/s². A flight of 0.5 s gives 0.25 * 981 / 8 = 30.65625, which the cell shows as 30,7.
        QVERIFY(qAbs(double(rig.store.SeriesHeight[i + 1]) - flight * flight * 981 / 8) < 1e-6);
        QCOMPARE(rig.table.cell(2, i + 1), formatFixed(flight, 3));
        QCOMPARE(rig.table.cell(3, i + 1), formatFixed(flight * flight * 981 / 8, 1));
    }
    // Every contact has its row and number; the last one never has a flight.
    for (int row = 1; row < rows; ++row)
        QCOMPARE(rig.table.cell(0, row), QString::number(row));
    if (rows > 1) {
        QCOMPARE(rig.table.cell(2, rows - 1), QString());
        QCOMPARE(rig.table.cell(3, rows - 1), QString());
        // Fewer contact times than contact rows means that the last contact was still open at the
        // end; its cell must be blank and not show a zero.
        if (contactTimes.size() < rows - 1)
            QCOMPARE(rig.table.cell(1, rows - 1), QString());
    }
    // End steps: status, panel back to idle, one refill of the closed store.
    QCOMPARE(rig.observer.statuses.front(), Status::Waiting);
    QCOMPARE(rig.observer.statuses.back(), Status::Ended);
    QCOMPARE(rig.observer.panels.back(), MatPanelState::Idle);
    // Comparing with a list of one entry checks two things at once: there was a single refill, and
    // it saw the final count.
    QCOMPARE(rig.observer.refillCounts, std::vector<int>{count});
    QCOMPARE(rig.observer.maximums, std::vector<int>{5});
    QCOMPARE(rig.report.messages, QStringList());
}

void TestSeriesMeasurement::heightCellFollowsLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("flight");
    QTest::addColumn<QString>("height");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << u"0,500"_qs
                            << u"30,7"_qs;
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << u"0.500"_qs
                             << u"30.7"_qs;
}

void TestSeriesMeasurement::heightCellFollowsLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, flight);
    QFETCH(QString, height);
    // Replaces the locale that init has just set. It has to happen before Start, because the cells
    // are written as text during the series.
    QLocale::setDefault(locale);
    Rig rig;
    rig.contacts({{1.0, 1.2}, {1.7, 0}});
    rig.series.Start();
    // The flight from 1.2 s to 1.7 s is 0.5 s, and 245.25 / 8 = 30.65625 has an exact binary
    // value, so no tolerance is needed. The store keeps the full value; rounding to 30.7 happens
    // in the cell alone.
    QCOMPARE(rig.store.SeriesHeight[1], 30.65625L);
    QCOMPARE(rig.table.cell(2, 1), flight);
    QCOMPARE(rig.table.cell(3, 1), height);
}

void TestSeriesMeasurement::stopBeforeFirstContact()
{
    Rig rig;
    // With 30 s the series time cannot be what ends the run near 1 s, and the contact scripted for
    // 3 s would be counted if Stop had no effect.
    rig.settings.ZeitSerie = 30;
    rig.contacts({{3.0, 3.2}});
    rig.time.at(sToNs(1.0), [&] { rig.series.Stop(); });
    rig.series.Start();
    QVERIFY(rig.time.nowNs() < sToNs(1.001));
    QCOMPARE(rig.store.SeriesCount, -1);
    QCOMPARE(rig.table.rowCount(), 1);
    QCOMPARE(rig.table.row(0),
             QStringList({QString(), u"Kontaktzeit"_qs, u"Flugzeit"_qs, u"H\u00f6he"_qs}));
    // A series stopped before any contact still goes through its end steps, so the charts are
    // refilled once, with the count at -1.
    QCOMPARE(rig.observer.refillCounts, std::vector<int>{-1});
    QCOMPARE(rig.observer.statuses, (std::vector<Status>{Status::Waiting, Status::Ended}));
}

void TestSeriesMeasurement::progressCountsFromStartThenFromFirstContact()
{
    Rig rig;
    rig.contacts({{2.4, 2.6}});
    // The wait passes 1 s and 2 s before the contact at 2.4 s. From there the seconds count anew
    // up to 5, which puts the end at 2.4 + 5 = 7.4 s.
    rig.series.Start();
    // 0 at Start, 1 and 2 while waiting, back to 0 at the first contact, then
    // the seconds of the series up to its time.
    QCOMPARE(rig.observer.positions, (std::vector<int>{0, 1, 2, 0, 1, 2, 3, 4, 5}));
    // The single press is reported as OnMat twice in a row, so an observer has to accept a state
    // it already shows.
    QCOMPARE(
        rig.observer.panels,
        (std::vector<MatPanelState>{MatPanelState::Idle, MatPanelState::OnMat, MatPanelState::OnMat,
                                    MatPanelState::InAir, MatPanelState::Idle}));
    QCOMPARE(rig.observer.statuses,
             (std::vector<Status>{Status::Waiting, Status::Started, Status::Ended}));
    QVERIFY(qAbs(rig.time.nowNs() - sToNs(7.4)) < msToNs(1));
}

// Start empties the table as Reset does: a shorter second series leaves no
// row of the first beside its own, in the table or in what is saved from it.
void TestSeriesMeasurement::secondSeriesWithoutResetReplacesTheTable()
{
    Rig rig;
    rig.contacts({{1.0, 1.2}, {1.7, 1.9}, {2.5, 2.7}, {3.3, 0}});
    rig.series.Start();
    QCOMPARE(rig.store.SeriesCount, 3);
    QCOMPARE(rig.table.rowCount(), 5);

    // Second series: two contacts of other lengths, starting 20 s later.
    ScriptedMat& mat = rig.mat;
    // Takes the athlete off the mat, who in the first script stayed on it from 3.3 s. Otherwise
    // the second series would begin with a pressed mat and count that as its first contact.
    mat.set(sToNs(3.3), false);
    // The first series ended 5 s after its contact at 1.0 s, so base is about 7 s and lies ahead
    // of the clock.
    const double base = double(rig.time.nowNs()) / 1e9 + 1.0;
    rig.contacts({{base, base + 0.3}, {base + 0.9, base + 1.0}});
    rig.series.Start();

    QCOMPARE(rig.store.SeriesCount, 1);
    // The expected table is built from a fresh grid with the header that ResetSeriesTable writes.
    // Comparing whole rows then also finds text of the first series left in a cell of the second.
    StringGrid expected(SeriesTableColumns, 1);
    ResetSeriesTable(expected);
    expected.setRowCount(3);
    const QStringList rows[] = {
        {u"1"_qs, u"0,300"_qs, u"0,600"_qs, formatFixed(0.6L * 0.6L * 981 / 8, 1)},
        {u"2"_qs, u"0,100"_qs, QString(), QString()}};
    for (int row = 1; row <= 2; ++row)
        for (int column = 0; column < SeriesTableColumns; ++column)
            expected.setCell(column, row, rows[row - 1][column]);
    QCOMPARE(rig.table.rowCount(), expected.rowCount());
    for (int row = 0; row < expected.rowCount(); ++row)
        QCOMPARE(rig.table.row(row), expected.row(row));

    // Series after series, the table never outgrows one series.
    for (int i = 0; i < 3; ++i) {
        // Scripted from the present clock, 1 s ahead, so that no press lies in the past. The last
        // release at next + 1.6 leaves the mat free for the round after it.
        const double next = double(rig.time.nowNs()) / 1e9 + 1.0;
        rig.contacts({{next, next + 0.2}, {next + 0.7, next + 0.9}, {next + 1.4, next + 1.6}});
        rig.series.Start();
        QCOMPARE(rig.store.SeriesCount, 2);
        QCOMPARE(rig.table.rowCount(), 4);
    }
}

void TestSeriesMeasurement::stopDuringDebounceTimeEndsAtOnce()
{
    Rig rig;
    rig.contacts({{1.0, 1.07}, {1.5, 0}});
    // The debounce time of the contact runs from 1.0 s to 1.1 s, so Stop at 1.05 s falls into it,
    // ahead of the release at 1.07 s.
    rig.time.at(sToNs(1.05), [&] { rig.series.Stop(); });
    rig.series.Start();
    // Stop is handled inside the contact's debounce time and ends the series
    // at once; the release inside the debounce time is not taken.
    QVERIFY(rig.wait.waits.empty());
    QVERIFY(rig.time.nowNs() >= sToNs(1.05) && rig.time.nowNs() < sToNs(1.05) + msToNs(1));
    // The contact had begun, so the count is 0 and not -1, and its row exists. With no release
    // taken, the contact time stays 0 in the store and blank in the table.
    QCOMPARE(rig.store.SeriesCount, 0);
    QCOMPARE(rig.store.SeriesContact[1], 0.0L);
    QCOMPARE(rig.table.row(1), QStringList({u"1"_qs, QString(), QString(), QString()}));
}

void TestSeriesMeasurement::fullStoreEndsTheSeriesWithAllJumps()
{
    // Ten times the default pass, as this series covers about 200 s of simulated time. At 1 ms it
    // is still far shorter than the contacts of 100 ms.
    Rig rig(1'000'000);
    rig.settings.ZeitSerie = 300;
    // The debounce time must be shorter than the contacts and flights of 0.1 s, or their ends
    // would fall into it.
    rig.settings.PrellSerie = 10;
    // 1005 contacts of 0.1 s with flights of 0.1 s: contact 1001 starts at 200 s.
    for (int i = 0; i < 1005; ++i)
        rig.contacts({{1.0 + 0.2 * i, 1.1 + 0.2 * i}});
    rig.series.Start();

    QCOMPARE(rig.store.SeriesCount, SeriesCapacity);
    // One header row, one row for each of the SeriesCapacity jumps, and one for the contact that
    // ended the last of them.
    QCOMPARE(rig.table.rowCount(), SeriesCapacity + 2);
    QVERIFY(qAbs(double(rig.store.SeriesFlight[SeriesCapacity]) - 0.1) < 1e-9);
    QVERIFY(qAbs(double(rig.store.SeriesContact[SeriesCapacity]) - 0.1) < 1e-9);
    QCOMPARE(rig.table.row(SeriesCapacity + 1),
             QStringList({u"1001"_qs, QString(), QString(), QString()}));
    QCOMPARE(rig.table.cell(3, SeriesCapacity), formatFixed(0.01L * 981 / 8, 1));
    // Ended at contact 1001 (after its debounce wait), not at the series time.
    QVERIFY(rig.time.nowNs() < sToNs(1.0 + 0.2 * 1000 + 0.02));
    // Contact 1001 starts at 1.0 + 0.2 * 1000 = 201 s. Had the series run its time, the end would
    // be at 301 s.
    QCOMPARE(rig.observer.refillCounts, std::vector<int>{SeriesCapacity});
}

void TestSeriesMeasurement::failingReadEndsTheSeriesAfterOneReport()
{
    Rig rig;
    rig.settings.ZeitSerie = 30;
    rig.contacts({{1.0, 1.2}, {1.7, 1.9}, {2.5, 0}});
    // Reads fail from 2.0 s on, in the flight after the second contact. One jump is complete by
    // then, and the contact at 2.5 s is not seen: count 1, three rows.
    rig.mat.failReads(sToNs(2.0));
    rig.series.Start();
    QCOMPARE(rig.mat.reportedFailures, 1);
    QVERIFY(rig.time.nowNs() < sToNs(2.001));
    QCOMPARE(rig.store.SeriesCount, 1);
    // Broken off, not ended as planned; the jumps so far stay in table and store.
    QCOMPARE(rig.observer.statuses.back(), Status::ReadFailed);
    QCOMPARE(seriesStatusText(Status::ReadFailed), u"Messung abgebrochen: Lesefehler"_qs);
    QCOMPARE(rig.table.rowCount(), 3);
    QCOMPARE(rig.table.cell(2, 1), u"0,500"_qs);
    QCOMPARE(rig.observer.panels.back(), MatPanelState::Idle);
    // A broken-off series still refills the charts once, with the jumps it had.
    QCOMPARE(rig.observer.refillCounts, std::vector<int>{1});

    // The next series reports its own failure again.
    rig.series.Start();
    // The clock is past 2.0 s, so this series fails as well. A second report shows that holding
    // back repeats applies within one series and not across them.
    QCOMPARE(rig.mat.reportedFailures, 2);
}

void TestSeriesMeasurement::withoutMatOnlyReports()
{
    Rig rig;
    rig.mat.setFound(false);
    // Values that no series here would leave behind, so that an untouched store can be told from
    // one that was emptied or filled.
    rig.store.SeriesCount = 7;
    rig.store.SeriesContact[1] = 0.25L;
    rig.table.setRowCount(3);
    const StringGrid before = rig.table;
    rig.series.Start();
    QCOMPARE(rig.report.messages, QStringList{u"FEHLER: Keine Kontaktmatte vorhanden!"_qs});
    QCOMPARE(rig.store.SeriesCount, 7);
    QCOMPARE(rig.store.SeriesContact[1], 0.25L);
    QVERIFY(rig.table == before);
    QVERIFY(rig.observer.statuses.empty() && rig.observer.panels.empty() &&
            rig.observer.positions.empty());
    // Start gives up before the first read of the mat.
    QCOMPARE(rig.mat.reads, 0);
}

void TestSeriesMeasurement::startAndResetAreIgnoredWhileRunning()
{
    Rig rig;
    rig.contacts({{1.0, 1.2}, {1.7, 1.9}, {2.5, 0}});
    // The callback runs inside the outer Start, in the flight between the second and third
    // contact. A nested Start would add another Waiting status, and a nested Reset would lose the
    // jump measured so far.
    rig.time.at(sToNs(2.0), [&] {
        rig.series.Start();
        rig.series.Reset();
    });
    rig.series.Start();
    QCOMPARE(rig.store.SeriesCount, 2);
    QCOMPARE(rig.table.rowCount(), 4);
    QCOMPARE(rig.observer.refillCounts, std::vector<int>{2});
    QCOMPARE(rig.observer.statuses,
             (std::vector<Status>{Status::Waiting, Status::Started, Status::Ended}));
    QVERIFY(qAbs(rig.time.nowNs() - sToNs(6.0)) < msToNs(1));
}

void TestSeriesMeasurement::resetEmptiesStoreAndTable()
{
    Rig rig;
    rig.contacts({{1.0, 1.2}, {1.7, 1.9}, {2.5, 0}});
    rig.series.Start();
    // Drops the calls made by the series, so the check at the end sees what Reset itself calls.
    rig.observer.panels.clear();
    rig.table.setCell(0, 0, u"2"_qs); // as after loading a file
    rig.series.Reset();
    // Reset leaves 0 here, unlike a series without a contact, which leaves -1.
    QCOMPARE(rig.store.SeriesCount, 0);
    QCOMPARE(rig.store.SeriesContact[1], 0.0L);
    QCOMPARE(rig.store.SeriesFlight[2], 0.0L);
    QCOMPARE(rig.table.rowCount(), 1);
    QCOMPARE(rig.table.row(0),
             QStringList({QString(), u"Kontaktzeit"_qs, u"Flugzeit"_qs, u"H\u00f6he"_qs}));
    QCOMPARE(rig.observer.statuses.back(), Status::Reset);
    QCOMPARE(rig.observer.positions.back(), 0);
    // Neither the panel nor the charts change.
    QVERIFY(rig.observer.panels.empty());
    QCOMPARE(rig.observer.refillCounts.size(), size_t(1));
}

namespace {

// Stalls the window's thread each time the athlete lands.
class StallingObserver : public RecordingObserver
{
public:
    StallingObserver(const SeriesStore& store, SimulatedTime& time, SimulatedEventWait& wait)
        : RecordingObserver(store), m_time(time), m_wait(wait)
    {
    }
    // Records the state first and then asks the wait to hold from the present moment, so the stall
    // begins with the landing and the recorded states stay complete.
    void panelStateChanged(MatPanelState state) override
    {
        RecordingObserver::panelStateChanged(state);
        if (state == MatPanelState::OnMat && stallNs > 0)
            m_wait.holdAt(m_time.nowNs(), stallNs);
    }
    // Set after construction; at 0 the observer records and does not stall.
    qint64 stallNs = 0;

private:
    SimulatedTime& m_time;
    SimulatedEventWait& m_wait;
};

} // namespace

void TestSeriesMeasurement::heldWindowLosesNoTimeAndNoJump_data()
{
    QTest::addColumn<double>("holdAt"); // s; below 0: no hold
    QTest::addColumn<double>("holdFor");
    QTest::addColumn<double>("stallAfterLanding");

    // The first contact at 1 s and the series time of 6 s put the end at 7 s. The hold from 5.5 s
    // to 8.5 s spans it, and the hold from 0.5 s to 2.5 s spans the first two landings at 1.0 s
    // and 1.681 s.
    QTest::newRow("nothing holds the window") << -1.0 << 0.0 << 0.0;
    QTest::newRow("modal window for 1.3 s during the series") << 3.0 << 1.3 << 0.0;
    QTest::newRow("50 ms stall after every landing") << -1.0 << 0.0 << 0.05;
    QTest::newRow("modal window open across the end of the series") << 5.5 << 3.0 << 0.0;
    QTest::newRow("modal window open from before the first contact") << 0.5 << 2.0 << 0.0;
}

// However long the loop is held, the times must come from when the mat changed and not from when
// the loop got round to it. Each row therefore expects the same eight jumps, exact to the
// nanosecond.
void TestSeriesMeasurement::heldWindowLosesNoTimeAndNoJump()
{
    QFETCH(double, holdAt);
    QFETCH(double, holdFor);
    QFETCH(double, stallAfterLanding);

    // Eleven jumps, as on a simulated mat replaying a script: 0.231 s on the
    // mat, 0.45 s in the air, from 1 s on; 50 ms debounce, 6 s series.
    SimulatedTime time;
    SimulatedCounter counter{time};
    Stopwatch stopwatch{counter};
    SimulatedEventWait wait{time};
    ScriptedMat mat{time};
    AppSettings settings;
    settings.PrellSerie = 50;
    settings.ZeitSerie = 6;
    SeriesStore store;
    StringGrid table;
    table.setColumnCount(SeriesTableColumns);
    table.setRowCount(1);
    PrepareSeriesTable(table);
    StallingObserver observer(store, time, wait);
    observer.stallNs = sToNs(stallAfterLanding);
    RecordingReport report;
    SeriesMeasurement series{mat, stopwatch, wait, settings, store, table, observer, report};

    // Whole nanoseconds keep the script free of rounding, which lets the store be compared with
    // 0.231 and 0.45 without a tolerance.
    const qint64 contactNs = msToNs(231);
    const qint64 flightNs = msToNs(450);
    for (int i = 0; i < 11; ++i) {
        const qint64 press = sToNs(1.0) + i * (contactNs + flightNs);
        mat.set(press, true).set(press + contactNs, false);
    }
    if (holdAt >= 0)
        wait.holdAt(sToNs(holdAt), sToNs(holdFor));

    series.Start();

    // Contacts 1 to 9 start within 6 s of the first (8 × 0.681 s = 5.448 s).
    QCOMPARE(store.SeriesCount, 8);
    QCOMPARE(table.rowCount(), 10);
    for (int i = 1; i <= 9; ++i) {
        QCOMPARE(store.SeriesContact[i], 0.231L);
        QCOMPARE(table.cell(1, i), u"0,231"_qs);
    }
    // 0.45 * 0.45 * 981 / 8 is about 24.83, shown as 24,8.
    for (int i = 1; i <= 8; ++i) {
        QCOMPARE(store.SeriesFlight[i], 0.45L);
        QCOMPARE(table.cell(2, i), u"0,450"_qs);
        QCOMPARE(table.cell(3, i), u"24,8"_qs);
    }
    QCOMPARE(table.cell(2, 9), QString());
    QCOMPARE(observer.refillCounts, std::vector<int>{8});
    QCOMPARE(observer.statuses.back(), Status::Ended);
    QVERIFY(report.errors.isEmpty());
}

void TestSeriesMeasurement::rawChangesAreKeptBeforeDebounce()
{
    Rig rig;
    // The second contact bounces off the mat for 10 ms inside its debounce wait.
    rig.mat.set(sToNs(1.0), true).set(sToNs(1.2), false);
    rig.mat.set(sToNs(1.7), true).set(sToNs(1.72), false).set(sToNs(1.73), true);
    rig.mat.set(sToNs(1.9), false);
    rig.series.Start();

    QCOMPARE(rig.store.SeriesCount, 1);
    // The bounce at 1.72 s lies within the debounce time from 1.7 s to 1.8 s, so the contact lasts
    // from 1.7 s to 1.9 s. Counting the bounce would have split it into two.
    QCOMPARE(rig.store.SeriesContact[2], 0.2L);
    // This is the time on the simulated clock, not a time since Start.
    QCOMPARE(rig.series.firstContactNs(), sToNs(1.0));
    const MatRecord& raw = rig.series.rawChanges();
    QCOMPARE(raw.initialPressed, false);
    const std::vector<MatChange> expected = {
        {true, sToNs(1.0), 0},   {false, sToNs(1.2), 0}, {true, sToNs(1.7), 0},
        {false, sToNs(1.72), 0}, {true, sToNs(1.73), 0}, {false, sToNs(1.9), 0},
    };
    // Comparing the whole list checks order and number as well: all six changes are there,
    // including the two that the debounced result leaves out.
    QVERIFY(raw.changes == expected);
}

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSeriesMeasurement)
#include "test_seriesmeasurement.moc"
