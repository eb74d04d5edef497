// The window "Zeitmessung prüfen" driven through its buttons on a mat in
// simulated time; its timer is not used: each look is a call of pollCheck.
#include "loopedmat.h"
#include "timingcheckwindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Lets the tests take the state back out of the QVariant in which QSignalSpy keeps a signal's
// argument.
Q_DECLARE_METATYPE(TimingCheckRun::State)

namespace {

qint64 ms(double value)
{
    return qint64(value * 1'000'000.0);
}

// The member order matters: the mat is built on the clock and the window on the mat, and
// destruction runs the other way round, so neither outlives what it uses.
struct Fixture
{
    SimulatedTime time;
    LoopedMat mat{time};
    TimingCheckWindow window{mat};

    Fixture()
    {
        TimingCheckRun::Options options;
        options.offsetsNs = TimingPattern::offsetsNs(20);
        // Has to come before the start button is clicked, so that the check runs the short pattern
        // of 20 changes.
        window.setRunOptions(options);
        window.setReading(TimingCheckReading{false, 0});
    }

    // Stands in for the window's timer: moves the clock 5 ms, then looks. It gives up after 10'000
    // steps, or 50 s, and the checks that follow then fail instead of the test hanging.
    void lookUntilEnded()
    {
        for (int i = 0; i < 10'000 && window.checking(); ++i) {
            time.advanceNs(ms(5));
            window.pollCheck();
        }
    }
};

} // namespace

class TestTimingCheckWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the first test. QSignalSpy can only record an argument whose type is registered.
    void initTestCase() { qRegisterMetaType<TimingCheckRun::State>(); }
    void startShowsProgressThenTheFigures();
    void closingWhileCheckingCancels();
    void refusedStartChangesNothing();
};

void TestTimingCheckWindow::startShowsProgressThenTheFigures()
{
    Fixture f;
    QSignalSpy ended(&f.window, &TimingCheckWindow::checkEnded);
    QVERIFY(f.window.BitBtnStart->isEnabled());
    QVERIFY(!f.window.BitBtnAbbrechen->isEnabled());
    QVERIFY(f.window.LabelVerzoegerung->text().isEmpty());

    QTest::mouseClick(f.window.BitBtnStart, Qt::LeftButton);
    QVERIFY(f.window.checking());
    QVERIFY(!f.window.BitBtnStart->isEnabled());
    QVERIFY(f.window.BitBtnAbbrechen->isEnabled());
    // One second lands partway through the pattern, so the progress bar must stand strictly
    // between its ends.
    f.time.advanceNs(ms(1000));
    f.window.pollCheck();
    QVERIFY(f.window.ProgressPruefung->value() > 0 && f.window.ProgressPruefung->value() < 100);

    f.lookUntilEnded();
    // The end is announced exactly once. Below, the first front() is that emission and the second
    // its first argument, the state.
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.front().front().value<TimingCheckRun::State>(), TimingCheckRun::State::Finished);
    QCOMPARE(f.window.ProgressPruefung->value(), 100);
    // The fixture sets no delay, so 0.30 ms is the default of LoopedMat.
    QCOMPARE(f.window.LabelVerzoegerung->text(), QStringLiteral("0.30 ms"));
    QCOMPARE(f.window.LabelAenderungen->text(), QStringLiteral("20 von 20"));
    // A value label's name is its text.
    for (QLabel* label : {f.window.LabelVerzoegerung, f.window.LabelStreuung,
                          f.window.LabelAenderungen, f.window.LabelBedeutung})
        QCOMPARE(label->accessibleName(), label->text());
    QVERIFY(f.window.LabelBedeutung->text().contains(QStringLiteral("cm")));
    QVERIFY(f.window.BitBtnStart->isEnabled());
    QVERIFY(!f.window.BitBtnAbbrechen->isEnabled());
}

void TestTimingCheckWindow::closingWhileCheckingCancels()
{
    Fixture f;
    QSignalSpy ended(&f.window, &TimingCheckWindow::checkEnded);
    // Without showing the window first, the isVisible() check below would pass even if Escape
    // closed nothing.
    f.window.show();
    QTest::mouseClick(f.window.BitBtnStart, Qt::LeftButton);
    f.time.advanceNs(ms(500));
    f.window.pollCheck();
    // No pollCheck follows, so closing itself has to cancel the run, release the mat and announce
    // the end.
    QTest::keyClick(&f.window, Qt::Key_Escape);

    QVERIFY(!f.window.checking());
    QVERIFY(!f.window.isVisible());
    // Cancelling and closing happen together but must give one signal, not two.
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.front().front().value<TimingCheckRun::State>(),
             TimingCheckRun::State::Cancelled);
    QVERIFY(f.mat.cancelled());
    QVERIFY(!f.mat.recording());
}

void TestTimingCheckWindow::refusedStartChangesNothing()
{
    Fixture f;
    int asked = 0;
    // The window asks this callback before starting. Returning false has to stop it before the mat
    // is touched: no recording, no RTS command and no checkStarted.
    f.window.mayStart = [&asked] {
        ++asked;
        return false;
    };
    QSignalSpy started(&f.window, &TimingCheckWindow::checkStarted);
    QTest::mouseClick(f.window.BitBtnStart, Qt::LeftButton);
    // One click asks once, which also proves that the refusal came from the callback and not from
    // a click that went nowhere.
    QCOMPARE(asked, 1);
    QVERIFY(!f.window.checking());
    QCOMPARE(started.size(), 0);
    QVERIFY(!f.mat.recording());
    QVERIFY(f.mat.rtsDriveLog().commands.empty());
}

// Widgets need a full QApplication, unlike the test of the run alone.
QTEST_MAIN(TestTimingCheckWindow)
#include "test_timingcheckwindow.moc"
