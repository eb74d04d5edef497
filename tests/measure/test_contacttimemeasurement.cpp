/*
 * Runs the contact time loop against a scripted mat on simulated time and checks the duration it
 * reports, the panel states it passes through and how it ends. Each case builds a Rig, lays down
 * the mat's changes by time stamp and then calls run(), which blocks until the loop has ended.
 * Whatever should happen during the measurement (a Stop, a failing read, a second Start, a held
 * event loop) therefore has to be scheduled before that call.
 */
#include "appsettings.h"
#include "contacttimemeasurement.h"
#include "simulatedtime.h"

#include <QTest>

#include <cmath>

using Script = QList<QPair<double, bool>>; // (ms, pressed from then on)
Q_DECLARE_METATYPE(MatPanelState)

namespace {

// Keeps the states in the order they arrive, so a missing, repeated or swapped state fails the
// comparison.
struct RecordingObserver : MeasurementObserver
{
    void panelStateChanged(MatPanelState state) override { states << state; }
    QList<MatPanelState> states;
};

// The base class is built first and the members follow in declaration order, so the mat,
// stopwatch, wait, settings and observer exist before the measurement that is handed them. Keep
// the measurement last.
struct Rig : SimulatedLoop
{
    AppSettings settings;
    RecordingObserver observer;
    ContactTimeMeasurement measurement{mat, stopwatch, wait, settings, observer};
};

} // namespace

class TestContactTimeMeasurement : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void secondStartIsIgnored();
    void heldWindowTimesTheContact_data();
    void heldWindowTimesTheContact();
};

void TestContactTimeMeasurement::run_data()
{
    // Script times are in milliseconds, the expected contact is in seconds. A negative stopAtMs or
    // failFromMs means that the event doesn't happen.
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("prell");
    QTest::addColumn<double>("stopAtMs");
    QTest::addColumn<double>("failFromMs");
    QTest::addColumn<double>("contact");
    QTest::addColumn<QList<MatPanelState>>("states");

    using S = MatPanelState;
    // Press and release are taken at their stamps; the debounce wait follows
    // the start of the contact and hides only what happens inside it.
    QTest::newRow("on the mat at Start") << Script{{0, true}, {350, false}} << 100 << -1.0 << -1.0
                                         << 0.35 << QList<S>{S::Armed, S::OnMat, S::ContactEnded};
    // The time before the press does not count: 420 - 250 = 170 ms, expected as 0.17 s.
    QTest::newRow("off the mat at Start")
        << Script{{0, false}, {250, true}, {420, false}} << 100 << -1.0 << -1.0 << 0.17
        << QList<S>{S::Armed, S::OnMat, S::ContactEnded};
    // A contact of 256 ms with the default debounce time is 256 ms long (the
    // loop once waited the debounce time on every pressed pass and showed 301).
    QTest::newRow("256 ms contact, default debounce time")
        << Script{{0, false}, {100, true}, {356, false}} << 100 << -1.0 << -1.0 << 0.256
        << QList<S>{S::Armed, S::OnMat, S::ContactEnded};
    // Pressed at 100 ms, the wait runs to 200 ms. The release at 130 ms takes effect at the end of
    // the wait, which gives 200 - 100 = 100 ms.
    QTest::newRow("contact shorter than PrellSerie counts as PrellSerie")
        << Script{{0, false}, {100, true}, {130, false}} << 100 << -1.0 << -1.0 << 0.1
        << QList<S>{S::Armed, S::OnMat, S::ContactEnded};
    // The release at 120 ms and the press at 125 ms both fall inside the wait that ends at 200 ms,
    // so the contact runs on to 300 ms.
    QTest::newRow("bounce inside the wait is hidden")
        << Script{{0, false}, {100, true}, {120, false}, {125, true}, {300, false}} << 100 << -1.0
        << -1.0 << 0.2 << QList<S>{S::Armed, S::OnMat, S::ContactEnded};
    QTest::newRow("PrellSerie 0") << Script{{0, false}, {100, true}, {100.5, false}} << 0 << -1.0
                                  << -1.0 << 0.0005
                                  << QList<S>{S::Armed, S::OnMat, S::ContactEnded};
    // Without a release there is no duration: the contact time stays 0 instead of the 250 ms
    // elapsed, and ContactEnded is not reported.
    QTest::newRow("Stop while pressed")
        << Script{{0, true}} << 100 << 250.0 << -1.0 << 0.0 << QList<S>{S::Armed, S::OnMat};
    QTest::newRow("Stop before the contact")
        << Script{{0, false}} << 100 << 50.0 << -1.0 << 0.0 << QList<S>{S::Armed};
    // The failing read reads as pressed; the loop ends after that pass.
    QTest::newRow("failing read on the mat") << Script{{0, true}, {900, false}} << 100 << -1.0
                                             << 250.0 << 0.0 << QList<S>{S::Armed, S::OnMat};
}

void TestContactTimeMeasurement::run()
{
    QFETCH(Script, script);
    QFETCH(int, prell);
    QFETCH(double, stopAtMs);
    QFETCH(double, failFromMs);
    QFETCH(double, contact);
    QFETCH(QList<MatPanelState>, states);

    Rig rig;
    for (const auto& [ms, pressed] : script)
        rig.mat.set(msToNs(ms), pressed);
    rig.settings.PrellSerie = prell;
    if (stopAtMs >= 0)
        rig.time.at(msToNs(stopAtMs), [&] { rig.measurement.requestStop(); });
    if (failFromMs >= 0)
        rig.mat.failReads(msToNs(failFromMs));

    // True also for the rows that end by Stop or by a failing read; a Start that is ignored
    // returns false.
    QVERIFY(rig.measurement.run());

    QVERIFY2(std::fabs(double(rig.measurement.contactTime()) - contact) < 1e-9,
             qPrintable(QString::number(double(rig.measurement.contactTime()), 'g', 12)));
    QCOMPARE(rig.observer.states, states);
    // One round of event handling per read; the debounce is never waited
    // out on the window's thread.
    QVERIFY(rig.wait.waits.empty());
    QCOMPARE(rig.wait.passes, rig.mat.reads);
    // The loop ends at the failing read, so the failure is reported once and not on every later
    // pass.
    QCOMPARE(rig.mat.reportedFailures, failFromMs >= 0 ? 1 : 0);
    QVERIFY(!rig.measurement.isRunning());
}

// The second run() is called from inside the first one's event handling at 150 ms, while the mat
// is pressed. nested starts as true so that a callback that never ran would fail the test too. The
// first measurement must still give 330 - 100 = 230 ms, and the panel must be armed once.
void TestContactTimeMeasurement::secondStartIsIgnored()
{
    Rig rig;
    rig.mat.set(0, false).set(msToNs(100), true).set(msToNs(330), false);
    bool nested = true;
    rig.time.at(msToNs(150), [&] { nested = rig.measurement.run(); });
    QVERIFY(rig.measurement.run());
    QVERIFY(!nested);
    QVERIFY(std::fabs(double(rig.measurement.contactTime()) - 0.23) < 1e-9);
    QCOMPARE(rig.observer.states.count(MatPanelState::Armed), 1);
}

void TestContactTimeMeasurement::heldWindowTimesTheContact_data()
{
    QTest::addColumn<double>("holdAtMs");
    QTest::addColumn<double>("holdForMs");

    // On the mat from 100 ms to 356 ms.
    QTest::newRow("modal window open across the contact") << 50.0 << 600.0;
    // Held from 80 to 130 ms, so the press at 100 ms is handled late; the row below holds from 330
    // to 380 ms, across the release at 356 ms. The first row covers both changes.
    QTest::newRow("50 ms stall across the start") << 80.0 << 50.0;
    QTest::newRow("50 ms stall across the end") << 330.0 << 50.0;
}

// A change handled late must still count at its own stamp, so each row expects 356 - 100 = 256 ms
// however long the hold was. The panel has to go through the same three states, even when press
// and release have both passed before the loop continues.
void TestContactTimeMeasurement::heldWindowTimesTheContact()
{
    QFETCH(double, holdAtMs);
    QFETCH(double, holdForMs);

    Rig rig;
    rig.mat.set(0, false).set(msToNs(100), true).set(msToNs(356), false);
    rig.wait.holdAt(msToNs(holdAtMs), msToNs(holdForMs));

    QVERIFY(rig.measurement.run());

    QVERIFY2(std::fabs(double(rig.measurement.contactTime()) - 0.256) < 1e-9,
             qPrintable(QString::number(double(rig.measurement.contactTime()), 'g', 12)));
    using S = MatPanelState;
    QCOMPARE(rig.observer.states, (QList<S>{S::Armed, S::OnMat, S::ContactEnded}));
    QVERIFY(!rig.measurement.isRunning());
}

QTEST_GUILESS_MAIN(TestContactTimeMeasurement)
#include "test_contacttimemeasurement.moc"
