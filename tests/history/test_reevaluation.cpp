#include "appsettings.h"
#include "reevaluation.h"
#include "seriesmeasurement.h"
#include "seriesrecord.h"
#include "seriesstore.h"
#include "simulatedtime.h"
#include "singlejumpmeasurement.h"
#include "stringgrid.h"

#include <QTest>

#include <memory>

using Script = QList<QPair<double, bool>>; // (ms, pressed from then on)
Q_DECLARE_METATYPE(JumpKind)
Q_DECLARE_METATYPE(MeasurementKind)

namespace {

struct QuietSeriesObserver : SeriesObserver
{
    void panelStateChanged(MatPanelState) override {}
    void setStatus(Status) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void refillCharts() override {}
};

// A measurement as the program keeps it, measured on simulated time with
// debounce time `prellMs` from `script`.
MeasurementRecord measure(MeasurementKind kind, JumpKind jumpKind, const Script& script,
                          int prellMs)
{
    SimulatedLoop loop;
    for (const auto& [ms, pressed] : script)
        loop.mat.set(msToNs(ms), pressed);
    AppSettings settings;
    settings.PrellSerie = prellMs;
    settings.ZeitSerie = 2;
    MeasurementRecord record = NewMeasurementRecord(kind);
    record.prellSerie = prellMs;
    record.zeitSerie = settings.ZeitSerie;
    record.jumpKind = jumpKind;
    if (kind == MeasurementKind::SingleJump) {
        QuietSeriesObserver observer;
        SingleJumpMeasurement jump(loop.mat, loop.stopwatch, loop.wait, settings, observer);
        jump.setKind(jumpKind);
        jump.run();
        record.contactTime = double(jump.results().contactTime);
        record.flightTime = double(jump.results().flightTime);
        record.height = double(jump.results().height);
        record.eka = double(jump.results().eka);
        record.rawChanges = RawChangesFromRecord(jump.rawChanges());
        return record;
    }
    auto store = std::make_unique<SeriesStore>();
    StringGrid table;
    QuietSeriesObserver observer;
    RecordingReport report;
    SeriesMeasurement series(loop.mat, loop.stopwatch, loop.wait, settings, *store, table,
                             observer, report);
    series.Start();
    record.jumps = JumpsFromStore(*store);
    record.contactTime = FinalContactFromStore(*store);
    record.rawChanges = RawChangesFromRecord(series.rawChanges());
    return record;
}

} // namespace

class TestReevaluation : public QObject
{
    Q_OBJECT
private slots:
    void equalsAFreshMeasurement_data();
    void equalsAFreshMeasurement();
    void contactsAreNotEvaluatedAgain();
    void aJumpEndsWithItsLanding();
};

void TestReevaluation::equalsAFreshMeasurement_data()
{
    QTest::addColumn<MeasurementKind>("kind");
    QTest::addColumn<JumpKind>("jumpKind");
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("measuredPrell");
    QTest::addColumn<int>("newPrell");
    QTest::addColumn<int>("measuredJumps");
    QTest::addColumn<int>("newJumps");

    // A series whose landings bounce for 4 ms: without a debounce time
    // every bounce is a jump of its own.
    const Script bouncing{{0, false},   {100, true},  {300, false},  {700, true},
                          {702, false}, {704, true},  {900, false},  {1300, true},
                          {1302, false}, {1304, true}, {1500, false}, {1900, true}};
    QTest::newRow("series, bounces counted, then debounced")
        << MeasurementKind::Series << JumpKind::Free << bouncing << 0 << 20 << 5 << 3;
    QTest::newRow("series, debounced, then counted")
        << MeasurementKind::Series << JumpKind::Free << bouncing << 20 << 0 << 3 << 5;
    // Contacts shorter than the new debounce time end at its end.
    QTest::newRow("series, long debounce swallows contacts")
        << MeasurementKind::Series << JumpKind::Free << bouncing << 20 << 250 << 3 << 3;
    // A drop jump whose first landing bounces: measured with a debounce
    // time, then evaluated without one, the bounce ends the contact early.
    const Script drop{{0, false},  {200, true},  {203, false}, {206, true},
                      {450, false}, {800, true}};
    QTest::newRow("drop jump, bounce counted afterwards")
        << MeasurementKind::SingleJump << JumpKind::Drop << drop << 20 << 0 << 1 << 1;
    QTest::newRow("countermovement jump, shorter debounce")
        << MeasurementKind::SingleJump << JumpKind::Countermovement
        << Script{{0, true}, {1000, false}, {1001, true}, {1003, false}, {1450, true}} << 10
        << 0 << 1 << 1;
}

void TestReevaluation::equalsAFreshMeasurement()
{
    QFETCH(MeasurementKind, kind);
    QFETCH(JumpKind, jumpKind);
    QFETCH(Script, script);
    QFETCH(int, measuredPrell);
    QFETCH(int, newPrell);
    QFETCH(int, measuredJumps);
    QFETCH(int, newJumps);

    const MeasurementRecord measured = measure(kind, jumpKind, script, measuredPrell);
    QCOMPARE(SummaryOf(measured).jumpCount, measuredJumps);
    const MeasurementRecord fresh = measure(kind, jumpKind, script, newPrell);

    const std::optional<MeasurementRecord> again = EvaluatedAgain(measured, newPrell);
    QVERIFY(again);
    QCOMPARE(SummaryOf(*again).jumpCount, newJumps);
    QCOMPARE(again->jumps, fresh.jumps);
    QCOMPARE(again->contactTime, fresh.contactTime);
    QCOMPARE(again->flightTime, fresh.flightTime);
    QCOMPARE(again->height, fresh.height);
    QCOMPARE(again->eka, fresh.eka);
    QCOMPARE(again->prellSerie, newPrell);
    // What stays: the raw changes, the identity, the kind of jump.
    QCOMPARE(again->rawChanges, measured.rawChanges);
    QCOMPARE(again->id, measured.id);
    QCOMPARE(again->jumpKind, jumpKind);
    // The debounce time made a difference to what was measured.
    QVERIFY(again->jumps != measured.jumps || again->contactTime != measured.contactTime ||
            again->flightTime != measured.flightTime);
}

void TestReevaluation::contactsAreNotEvaluatedAgain()
{
    MeasurementRecord contact = NewMeasurementRecord(MeasurementKind::Contact);
    contact.rawChanges = {{true, 0, 0}, {false, 1000, 0}};
    QVERIFY(!EvaluatedAgain(contact, 10));
    MeasurementRecord withoutChanges = NewMeasurementRecord(MeasurementKind::Series);
    QVERIFY(!EvaluatedAgain(withoutChanges, 10));
}

void TestReevaluation::aJumpEndsWithItsLanding()
{
    // The bounce at 1001 ms was taken as the landing: the kept changes end
    // there, so what a longer debounce time would have found is unknown.
    const MeasurementRecord measured = measure(
        MeasurementKind::SingleJump, JumpKind::Countermovement,
        {{0, true}, {1000, false}, {1001, true}, {1003, false}, {1450, true}}, 0);
    QCOMPARE(measured.flightTime, 0.001);
    QVERIFY(!EvaluatedAgain(measured, 10));
    // A debounce time that ends within what was kept is fine.
    QVERIFY(EvaluatedAgain(measured, 0));
}

QTEST_GUILESS_MAIN(TestReevaluation)
#include "test_reevaluation.moc"
