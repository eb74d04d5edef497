#include "appsettings.h"
#include "simulatedtime.h"
#include "singlejumpmeasurement.h"

#include <QTest>

#include <cmath>

using Script = QList<QPair<double, bool>>; // (ms, pressed from then on)
Q_DECLARE_METATYPE(MatPanelState)
Q_DECLARE_METATYPE(JumpKind)

namespace {

struct RecordingObserver : MeasurementObserver
{
    void panelStateChanged(MatPanelState state) override { states << state; }
    QList<MatPanelState> states;
};

// One loop on simulated time: every pass takes 0.1 ms, waits take their length.
struct Rig : SimulatedLoop
{
    AppSettings settings;
    RecordingObserver observer;
    SingleJumpMeasurement measurement{mat, stopwatch, wait, settings, observer};

    void load(const Script& script)
    {
        for (const auto& [ms, pressed] : script)
            mat.set(msToNs(ms), pressed);
    }
};

bool near(long double a, long double b)
{
    return std::fabs(double(a - b)) < 1e-9;
}

} // namespace

class TestSingleJumpMeasurement : public QObject
{
    Q_OBJECT
private slots:
    void height();
    void run_data();
    void run();
    void secondStartIsIgnored();
    void eachMeasurementReportsItsFailingRead();
    void heldWindowTimesEveryChange_data();
    void heldWindowTimesEveryChange();
    void contactRulePerKind_data();
    void contactRulePerKind();
};

void TestSingleJumpMeasurement::height()
{
    QVERIFY(near(HeightFromFlightTime(0.5L), 30.65625L));
    QCOMPARE(double(HeightFromFlightTime(0)), 0.0);
}

void TestSingleJumpMeasurement::run_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("prell");
    QTest::addColumn<double>("stopAtMs");     // < 0: no Stop
    QTest::addColumn<double>("failFromMs");   // < 0: no failing reads
    QTest::addColumn<double>("overflowAtMs"); // < 0: no changes lost
    QTest::addColumn<double>("contact");
    QTest::addColumn<double>("flight");
    QTest::addColumn<double>("endMs"); // time at which the loop has ended
    QTest::addColumn<QList<MatPanelState>>("states");

    using S = MatPanelState;
    // Changes are taken at their stamps; each pass takes 0.1 ms. The loop ends
    // with the pass that takes the landing, and with the pass that handles a
    // Stop: no debounce wait delays either.
    QTest::newRow("on the mat at Start")
        << Script{{0, true}, {500, false}, {1000, true}} << 100 << -1.0 << -1.0 << -1.0 << 0.5
        << 0.5 << 1000.1 << QList<S>{S::Armed, S::OnMat, S::InAir, S::OnMat};
    QTest::newRow("drop onto the mat, rebound")
        << Script{{0, false}, {200, true}, {450, false}, {800, true}} << 100 << -1.0 << -1.0 << -1.0
        << 0.25 << 0.35 << 800.1 << QList<S>{S::Armed, S::OnMat, S::InAir, S::OnMat};
    QTest::newRow("Stop before the first contact")
        << Script{{0, false}} << 100 << 50.0 << -1.0 << -1.0 << 0.0 << 0.0 << 50.0
        << QList<S>{S::Armed};
    QTest::newRow("Stop on the mat") << Script{{0, true}} << 100 << 300.0 << -1.0 << -1.0 << 0.0
                                     << 0.0 << 300.0 << QList<S>{S::Armed, S::OnMat};
    // Stop clicked within the take-off's debounce time ends the loop at once.
    QTest::newRow("Stop in the air")
        << Script{{0, true}, {400, false}} << 100 << 450.0 << -1.0 << -1.0 << 0.4 << 0.0 << 450.0
        << QList<S>{S::Armed, S::OnMat, S::InAir};
    // Contact of 30 ms inside the 100 ms wait: taken at the wait's nominal end.
    QTest::newRow("contact shorter than PrellSerie")
        << Script{{0, false}, {100, true}, {130, false}, {400, true}} << 100 << -1.0 << -1.0 << -1.0
        << 0.1 << 0.2 << 400.1 << QList<S>{S::Armed, S::OnMat, S::InAir, S::OnMat};
    // Without a wait every bounce of the switch is a change.
    QTest::newRow("PrellSerie 0 counts bounces")
        << Script{{0, false}, {100, true}, {100.3, false}, {100.6, true}, {150, false}, {400, true}}
        << 0 << -1.0 << -1.0 << -1.0 << 0.0003 << 0.0003 << 100.7
        << QList<S>{S::Armed, S::OnMat, S::InAir, S::OnMat};
    // A failing read reads as the last state and ends the measurement after that pass.
    QTest::newRow("failing read in the air")
        << Script{{0, true}, {200, false}, {900, true}} << 100 << -1.0 << 350.0 << -1.0 << 0.2
        << 0.0 << 350.1 << QList<S>{S::Armed, S::OnMat, S::InAir};
    // Changes lost between two reads: what follows cannot be timed, the
    // measurement ends after that pass with what it had.
    QTest::newRow("changes lost in the air")
        << Script{{0, true}, {200, false}, {900, true}} << 100 << -1.0 << -1.0 << 350.0 << 0.2
        << 0.0 << 350.1 << QList<S>{S::Armed, S::OnMat, S::InAir};
}

void TestSingleJumpMeasurement::run()
{
    QFETCH(Script, script);
    QFETCH(int, prell);
    QFETCH(double, stopAtMs);
    QFETCH(double, failFromMs);
    QFETCH(double, overflowAtMs);
    QFETCH(double, contact);
    QFETCH(double, flight);
    QFETCH(double, endMs);
    QFETCH(QList<MatPanelState>, states);

    Rig rig;
    rig.load(script);
    rig.settings.PrellSerie = prell;
    if (failFromMs >= 0)
        rig.mat.failReads(msToNs(failFromMs));
    if (overflowAtMs >= 0)
        rig.mat.overflowAt(msToNs(overflowAtMs));
    if (stopAtMs >= 0)
        rig.time.at(msToNs(stopAtMs), [&] { rig.measurement.requestStop(); });
    QList<long double> stamps;
    rig.measurement.onEdgeStamped = [&](bool, long double t) { stamps << t; };

    QVERIFY(rig.measurement.run());

    const SingleJumpResults& r = rig.measurement.results();
    QVERIFY2(near(r.contactTime, contact),
             qPrintable(QString::number(double(r.contactTime), 'g', 12)));
    QVERIFY2(near(r.flightTime, flight),
             qPrintable(QString::number(double(r.flightTime), 'g', 12)));
    QVERIFY(near(r.height, HeightFromFlightTime(flight)));
    QVERIFY(near(r.eka, contact != 0 ? flight * flight / contact : 0.0));
    QVERIFY(qAbs(rig.time.nowNs() - msToNs(endMs)) < 10);
    QCOMPARE(rig.observer.states, states);
    QVERIFY(!rig.measurement.isRunning());
    QVERIFY(rig.measurement.stopRequested());
    // One round of event handling per read; the debounce is never waited
    // out on the window's thread.
    QCOMPARE(rig.wait.passes, rig.mat.reads);
    QVERIFY(rig.wait.waits.empty());
    QCOMPARE(int(stamps.size()), int(states.size()) - 1);
    QCOMPARE(rig.mat.reportedFailures, failFromMs >= 0 ? 1 : 0);
}

void TestSingleJumpMeasurement::secondStartIsIgnored()
{
    Rig rig;
    rig.load({{0, true}, {500, false}, {1000, true}});
    bool nested = true;
    rig.time.at(msToNs(700), [&] { nested = rig.measurement.run(); });
    QVERIFY(rig.measurement.run());
    QVERIFY(!nested);
    QVERIFY(near(rig.measurement.results().contactTime, 0.5L));
    QVERIFY(near(rig.measurement.results().flightTime, 0.5L));
    QCOMPARE(rig.observer.states.count(MatPanelState::Armed), 1);
}

void TestSingleJumpMeasurement::eachMeasurementReportsItsFailingRead()
{
    Rig rig;
    rig.load({{0, true}});
    rig.mat.failReads(0);
    QVERIFY(rig.measurement.run());
    QCOMPARE(rig.mat.reads, 1);
    // The reads still fail, and no read has succeeded since: reported again.
    QVERIFY(rig.measurement.run());
    QCOMPARE(rig.mat.reads, 2);
    QCOMPARE(rig.mat.reportedFailures, 2);
}

void TestSingleJumpMeasurement::heldWindowTimesEveryChange_data()
{
    QTest::addColumn<double>("holdAtMs");
    QTest::addColumn<double>("holdForMs");

    // Drop onto the mat at 200 ms, take-off at 450 ms, landing at 800 ms.
    QTest::newRow("modal window open across the whole jump") << 100.0 << 1200.0;
    QTest::newRow("50 ms stall across the take-off") << 420.0 << 50.0;
    QTest::newRow("50 ms stall across the landing") << 790.0 << 50.0;
    QTest::newRow("window held from take-off to after the landing") << 450.0 << 400.0;
}

void TestSingleJumpMeasurement::heldWindowTimesEveryChange()
{
    QFETCH(double, holdAtMs);
    QFETCH(double, holdForMs);

    Rig rig;
    rig.load({{0, false}, {200, true}, {450, false}, {800, true}});
    rig.wait.holdAt(msToNs(holdAtMs), msToNs(holdForMs));
    QList<long double> stamps;
    rig.measurement.onEdgeStamped = [&](bool, long double t) { stamps << t; };

    QVERIFY(rig.measurement.run());

    // Taken afterwards, in order, each at its own time.
    QVERIFY2(near(rig.measurement.results().contactTime, 0.25L),
             qPrintable(QString::number(double(rig.measurement.results().contactTime))));
    QVERIFY2(near(rig.measurement.results().flightTime, 0.35L),
             qPrintable(QString::number(double(rig.measurement.results().flightTime))));
    using S = MatPanelState;
    QCOMPARE(rig.observer.states, (QList<S>{S::Armed, S::OnMat, S::InAir, S::OnMat}));
    QCOMPARE(stamps.size(), 3);
    QVERIFY(!rig.measurement.isRunning());
}

void TestSingleJumpMeasurement::contactRulePerKind_data()
{
    QTest::addColumn<JumpKind>("kind");
    QTest::addColumn<Script>("script");
    QTest::addColumn<double>("contact"); // 0: no contact time kept
    QTest::addColumn<double>("flight");
    QTest::addColumn<double>("endMs");

    const Script standing{{0, true}, {4552, false}, {5052, true}};
    const Script steppingOn{{0, false}, {300, true}, {2000, false}, {2400, true}};
    const Script fromTheBox{{0, false}, {200, true}, {450, false}, {800, true}};
    // Someone on the mat at Start steps off (with a bounce inside the
    // 100 ms wait), then drops from the box.
    const Script standingThenDrop{{0, true},     {300, false},  {330, true},  {360, false},
                                  {1000, true},  {1220, false}, {1600, true}};
    // The free jump as ever: a mat pressed at Start is a contact from Start.
    QTest::newRow("free, on the mat at Start") << JumpKind::Free << standing << 4.552 << 0.5 << 5052.1;
    QTest::newRow("free, from the box") << JumpKind::Free << fromTheBox << 0.25 << 0.35 << 800.1;
    // From standing: the take-off starts the flight; no contact is timed.
    QTest::newRow("squat, standing at Start") << JumpKind::Squat << standing << 0.0 << 0.5 << 5052.1;
    QTest::newRow("CMJ, standing at Start")
        << JumpKind::Countermovement << standing << 0.0 << 0.5 << 5052.1;
    QTest::newRow("CMJ with arm swing, stepping on after Start")
        << JumpKind::CountermovementArmSwing << steppingOn << 0.0 << 0.4 << 2400.1;
    // Drop jump: only a contact that begins after Start is timed.
    QTest::newRow("drop, from the box") << JumpKind::Drop << fromTheBox << 0.25 << 0.35 << 800.1;
    QTest::newRow("drop, someone on the mat at Start")
        << JumpKind::Drop << standingThenDrop << 0.22 << 0.38 << 1600.1;
}

void TestSingleJumpMeasurement::contactRulePerKind()
{
    QFETCH(JumpKind, kind);
    QFETCH(Script, script);
    QFETCH(double, contact);
    QFETCH(double, flight);
    QFETCH(double, endMs);

    Rig rig;
    rig.load(script);
    rig.settings.PrellSerie = 100;
    rig.measurement.setKind(kind);
    QVERIFY(rig.measurement.run());

    const SingleJumpResults& r = rig.measurement.results();
    QVERIFY2(near(r.contactTime, contact),
             qPrintable(QString::number(double(r.contactTime), 'g', 12)));
    QVERIFY2(near(r.flightTime, flight),
             qPrintable(QString::number(double(r.flightTime), 'g', 12)));
    QVERIFY(r.complete);
    QVERIFY(near(r.eka, contact != 0 ? flight * flight / contact : 0.0));
    QVERIFY(qAbs(rig.time.nowNs() - msToNs(endMs)) < 10);
}

QTEST_GUILESS_MAIN(TestSingleJumpMeasurement)
#include "test_singlejumpmeasurement.moc"
