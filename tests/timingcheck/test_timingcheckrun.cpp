// One run of the timing check on a mat in simulated time, how it ends, and
// what the window makes of it (TimingCheckTexts): no window, no clock.
#include "loopedmat.h"
#include "timingcheckrun.h"
#include "timingchecktexts.h"

#include <QTest>

namespace {

// Converts milliseconds to the whole nanoseconds that the simulated clock and the figures use. The
// cast drops any fraction, so ms(0.3) is 300'000 and ms(5) is 5'000'000.
qint64 ms(double value)
{
    return qint64(value * 1'000'000.0);
}

// Replaces only the pattern's offsets and leaves the other options at their defaults. The counts
// used here are all even, so a pattern that starts by lowering RTS ends with it raised again.
TimingCheckRun::Options shortPattern(int changes = 20)
{
    TimingCheckRun::Options options;
    options.offsetsNs = TimingPattern::offsetsNs(changes);
    return options;
}

// Polls every 5 ms of simulated time, as the window's timer does, until the
// run ends (or a minute has passed).
void runToEnd(TimingCheckRun& run, SimulatedTime& time)
{
    // The cap is 12'000 steps of 5 ms, or 60 s. Polling comes before advancing, so time stands
    // still at the poll that reports the end, and a run that has already ended costs no simulated
    // time. A run that hits the cap is still Running and fails the caller's state check.
    for (int i = 0; i < 12'000 && run.poll() == TimingCheckRun::State::Running; ++i)
        time.advanceNs(ms(5));
}

// What goes wrong in a row of the data table. Cancelled is acted out on the run itself, the other
// faults are set on the mat before the run is built.
enum class Fault
{
    None,
    BrokenWire,
    Cancelled,
    CannotDrive,
    SwitchFails,
    ReadsFail,
};

} // namespace

// Both enums are columns of the data table, and QTest stores and fetches columns through the
// meta-type system. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(TimingCheckRun::State)

class TestTimingCheckRun : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs this slot with the test by its _data suffix and runs the test once for each row
    // added here.
    void endsAndLeavesTheMatAsItWas_data();
    void endsAndLeavesTheMatAsItWas();
    void figuresOfTheRun();
    void aLateLastChangeIsWaitedFor();
    void screenFollowsTheRun();
    void meaningNamesTheHeightErrorAndWhatWentMissing();
};

void TestTimingCheckRun::endsAndLeavesTheMatAsItWas_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<TimingCheckRun::State>("ending");
    // A part of the expected failure text. An empty entry means the run must report no failure at
    // all.
    QTest::addColumn<QString>("failure");
    using S = TimingCheckRun::State;
    QTest::newRow("every change seen") << Fault::None << S::Finished << QString();
    QTest::newRow("nothing on the mat") << Fault::BrokenWire << S::NoChange << QString();
    QTest::newRow("Abbrechen") << Fault::Cancelled << S::Cancelled << QString();
    QTest::newRow("no RTS to drive") << Fault::CannotDrive << S::Failed << QStringLiteral("RTS");
    QTest::newRow("a switch fails")
        << Fault::SwitchFails << S::Failed << QStringLiteral("FT_SetRTS - General IO error...");
    QTest::newRow("reads fail") << Fault::ReadsFail << S::Failed << QStringLiteral("lesen");
}

void TestTimingCheckRun::endsAndLeavesTheMatAsItWas()
{
    QFETCH(Fault, fault);
    QFETCH(TimingCheckRun::State, ending);
    QFETCH(QString, failure);
    SimulatedTime time;
    LoopedMat mat(time);
    mat.wired = fault != Fault::BrokenWire;
    mat.canDrive = fault != Fault::CannotDrive;
    // The fifth column of faults needs a run that is already under way: start() must succeed and
    // the failure come from a later command. The other rows use -1 and expect no switching
    // failure.
    mat.failingCommand = fault == Fault::SwitchFails ? 5 : -1;
    // Reads break at 700 ms of simulated time, after the start. The largest qint64 is a moment the
    // other rows never reach.
    mat.readsFailFromNs = fault == Fault::ReadsFail ? ms(700) : std::numeric_limits<qint64>::max();
    TimingCheckRun run(mat, shortPattern());

    // Only a mat that cannot drive RTS is refused at the start. The other faults show up later,
    // while polling.
    QCOMPARE(run.start(), fault != Fault::CannotDrive);
    if (fault == Fault::Cancelled) {
        // Cancels partway through the pattern, after one poll at 450 ms. The runToEnd below then
        // returns at its first poll.
        time.advanceNs(ms(450));
        run.poll();
        run.cancel();
    }
    runToEnd(run, time);
    mat.ReadContact(); // the mat takes in the pattern's end

    QCOMPARE(run.state(), ending);
    QVERIFY2(run.failure().contains(failure), qPrintable(run.failure()));
    // Needed beside the check above, because every string contains the empty one: without this
    // line an unexpected failure text would pass in the rows that expect none.
    QCOMPARE(run.failure().isEmpty(), failure.isEmpty());
    QVERIFY(!mat.recording());
    // However the run ends, RTS must be raised again and recording stopped.
    QVERIFY(mat.rtsRaised());
    // A recording that ends early is cancelled on the mat. A finished run is not, and neither is
    // one refused at the start.
    QCOMPARE(mat.cancelled(),
             ending != TimingCheckRun::State::Finished && fault != Fault::CannotDrive);
    if (fault == Fault::BrokenWire) {
        // Said after the first second of commands, not at the end of the pattern.
        const qint64 first = mat.rtsDriveLog().commands.front().tNs;
        QVERIFY(time.nowNs() >= first + ms(1000) && time.nowNs() < first + ms(1100));
    }
}

void TestTimingCheckRun::figuresOfTheRun()
{
    SimulatedTime time;
    LoopedMat mat(time);
    mat.delayNs = ms(0.3);
    // Spread is measured from the median, not from zero. The zero entries keep the median at 0.3
    // ms, and a change arriving 0.3 + 0.5 = 0.8 ms late therefore has a spread of 0.5 ms.
    mat.jitterNs = {0, 0, 0, ms(0.5)};
    TimingCheckRun run(mat, shortPattern(40));
    QVERIFY(run.start());
    runToEnd(run, time);

    QCOMPARE(run.state(), TimingCheckRun::State::Finished);
    const TimingFigures& figures = run.analysis().figures;
    QCOMPARE(figures.commanded, 40);
    QCOMPARE(figures.seen, 40);
    QCOMPARE(figures.missed, 0);
    QCOMPARE(figures.extra, 0);
    QCOMPARE(figures.medianDelayNs, ms(0.3));
    QCOMPARE(figures.p99SpreadNs, ms(0.5));
    QCOMPARE(figures.maxSpreadNs, ms(0.5));
    QCOMPARE(figures.resolutionNs, ms(0.1));
    // RTS lowered first: the mat reads free, then pressed again, and so on.
    QCOMPARE(run.analysis().matches.front().pressed, false);
    // Changes alternate from released, so the last of an even count, here the 40th, is pressed.
    QCOMPARE(run.analysis().matches.back().pressed, true);
}

void TestTimingCheckRun::aLateLastChangeIsWaitedFor()
{
    SimulatedTime time;
    LoopedMat mat(time);
    mat.delayNs = ms(25); // inside the window, after the pattern has ended
    TimingCheckRun run(mat, shortPattern(10));
    QVERIFY(run.start());
    runToEnd(run, time);
    QCOMPARE(run.state(), TimingCheckRun::State::Finished);
    // A run that stopped at its last command would count 9, since the tenth change reaches the mat
    // 25 ms later.
    QCOMPARE(run.analysis().figures.seen, 10);
    QCOMPARE(run.analysis().figures.medianDelayNs, ms(25));
}

void TestTimingCheckRun::screenFollowsTheRun()
{
    SimulatedTime time;
    LoopedMat mat(time);
    TimingCheckRun run(mat, shortPattern(20));
    // The reading is handed to screen() separately from the run, so the test can change it between
    // calls.
    const TimingCheckReading modem{false, 0};

    TimingCheckScreen screen = TimingCheckTexts::screen(run, modem);
    QVERIFY(screen.canStart);
    QVERIFY(!screen.canCancel);
    QVERIFY(!screen.figuresShown);
    QCOMPARE(screen.progressPercent, 0);
    QCOMPARE(screen.reading, QStringLiteral("Modemstatus"));

    QVERIFY(run.start());
    time.advanceNs(ms(1000));
    run.poll();
    screen = TimingCheckTexts::screen(run, TimingCheckReading{true, 10'000});
    QVERIFY(!screen.canStart);
    QVERIFY(screen.canCancel);
    // Whole-number percent of commands made: 7 of 20 would give 35. The next check makes sure the
    // run is truly midway, so that 0 or 100 cannot pass by accident.
    QCOMPARE(screen.progressPercent, run.commandsMade() * 100 / 20);
    QVERIFY(screen.progressPercent > 0 && screen.progressPercent < 100);
    QVERIFY2(screen.status.contains(QStringLiteral("von 20")), qPrintable(screen.status));
    QCOMPARE(screen.reading, QStringLiteral("Im Adapter getaktet, 10 000 Hz"));
    QVERIFY(screen.medianDelay.isEmpty());

    runToEnd(run, time);
    screen = TimingCheckTexts::screen(run, modem);
    QVERIFY(screen.figuresShown);
    QVERIFY(screen.canStart);
    QVERIFY(!screen.canCancel);
    QCOMPARE(screen.progressPercent, 100);
    // This test sets neither delay nor jitter, so 0.30 ms and ±0.00 ms rest on the defaults of
    // LoopedMat.
    QCOMPARE(screen.medianDelay, QStringLiteral("0.30 ms"));
    QCOMPARE(screen.p99Spread, QStringLiteral("±0.00 ms"));
    QCOMPARE(screen.changes, QStringLiteral("20 von 20"));
    QCOMPARE(screen.missed, QStringLiteral("0"));

    // Shares the clock that the first run has already moved on, so the second run has to count
    // from its own start, not from time zero.
    LoopedMat silent(time);
    silent.wired = false;
    TimingCheckRun nothing(silent, shortPattern(20));
    QVERIFY(nothing.start());
    runToEnd(nothing, time);
    screen = TimingCheckTexts::screen(nothing, modem);
    QVERIFY(!screen.figuresShown);
    QVERIFY2(screen.status.contains(QStringLiteral("keine Änderung")), qPrintable(screen.status));
}

void TestTimingCheckRun::meaningNamesTheHeightErrorAndWhatWentMissing()
{
    TimingFigures figures;
    figures.p99SpreadNs = ms(0.12);
    // Both ends of a 500 ms flight 0.12 ms off: 2 · 30.66 cm · 0.24 ms / 500 ms.
    QString text = TimingCheckTexts::meaning(figures);
    QVERIFY2(text.contains(QStringLiteral("±0.12 ms")), qPrintable(text));
    // Height from flight time is g · T² / 8: 9.81 · 0.5² / 8 = 0.3066 m. Because T is squared, its
    // relative error counts twice in the height.
    QVERIFY2(text.contains(QStringLiteral("30.7 cm")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("±0.029 cm")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Nicht gesehen")));

    // Two different counts, so that swapping them in the text would be noticed.
    figures.missed = 2;
    figures.extra = 1;
    text = TimingCheckTexts::meaning(figures);
    QVERIFY2(text.contains(QStringLiteral("Nicht gesehen: 2, zusätzlich gesehen: 1")),
             qPrintable(text));
}

// The run and its texts need no widgets, so a core application is enough. The .moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTimingCheckRun)
#include "test_timingcheckrun.moc"
