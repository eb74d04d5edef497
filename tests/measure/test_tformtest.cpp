/*
 * Drives the mat test window with a scripted mat and a simulated clock. A Rig joins the two with
 * the form; a test scripts contact changes or sets sampling figures, shows the form, then moves
 * the clock and runs the timer's slot by hand, and checks the panel's colour, the sampling line or
 * the mat's counters. That order matters: the script and the figures must be in place before the
 * tick that is to show them. One test lets the real timer run instead, to prove that it is wired
 * to the slot.
 */
#include "colourpanel.h"
#include "simulatedtime.h"
#include "tformtest.h"

#include "matsampler.h"
#include "pinsampling.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QColor Red(255, 0, 0);
const QColor Silver(192, 192, 192);

// A mat whose failing read runs a timer tick of the window, as the report's
// own event loop would.
class ReportingMat : public ScriptedMat
{
public:
    using ScriptedMat::ScriptedMat;
    // The nested tick runs before this read has returned. A window that read again from inside it
    // would fail again and start another tick, without end; failingReadReportedOncePerShowing()
    // counts the reads to rule that out.
    bool ReadContact() override
    {
        // Kept before the nested tick, so whatever that tick does cannot change what this read
        // returns.
        const bool result = ScriptedMat::ReadContact();
        if (lastReadFailed() && form)
            form->Timer1Timer();
        return result;
    }
    // Null until the Rig sets it; without a form a failing read starts no nested tick.
    TFormTest* form = nullptr;

    // A sampling thread's figures, and who holds it at its fastest.
    void holdFastSampling(bool hold) override { fastHolds += hold ? 1 : -1; }
    // Fills `out` even when it returns false, so only the return value tells whether the figures
    // count.
    bool readPeriods(ReadPeriodFigures& out) const override
    {
        out = figures;
        return sampled;
    }
    void resetReadPeriods() override { ++resets; }
    bool sampled = true;
    ReadPeriodFigures figures;
    // Sampled in the adapter: its clock's figures instead.
    bool adapterClock(AdapterClockFigures& out) const override
    {
        out = clock;
        return inAdapter;
    }
    bool inAdapter = false;
    AdapterClockFigures clock;
    // Holds minus releases: a release too many shows as −1, one too few as 1.
    int fastHolds = 0;
    int resets = 0;
};

// Members are built in this order and destroyed in reverse: the mat needs the clock, and the form
// needs the mat and its parent window, so the form comes last and goes first.
struct Rig
{
    SimulatedTime time;
    ReportingMat mat{time};
    QWidget mainWindow;
    TFormTest form{mat, &mainWindow};

    // The mat is built before the form, so it can only be given the pointer here.
    Rig() { mat.form = &form; }
    // `ms` is a point in simulated time, not a step: tickAt(200) after tickAt(100) advances the
    // clock by 100 ms. Within a test the times must therefore rise.
    void tickAt(double ms)
    {
        time.advanceNs(msToNs(ms) - time.nowNs());
        form.Timer1Timer();
    }
};

} // namespace

// Needed to pass the figures through a test data column; the macro has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(AdapterClockFigures)

class TestTFormTest : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void panelFollowsTheMat();
    void closing_data();
    void closing();
    void failingReadReportedOncePerShowing();
    void timerTicksFollowTheMat();
    void readPeriodLine_data();
    void readPeriodLine();
    void fastSamplingWhileShown();
    void adapterClockLine_data();
    void adapterClockLine();
};

void TestTFormTest::layout()
{
    Rig rig;
    QCOMPARE(rig.form.windowTitle(), QStringLiteral("Mattentest"));
    QCOMPARE(rig.form.size(), QSize(400, 300));
    QCOMPARE(rig.form.windowModality(), Qt::WindowModal);
    QCOMPARE(rig.form.PanelTest->caption(), QStringLiteral("KONTAKT"));
    QCOMPARE(rig.form.PanelTest->colour(), Silver);
    QCOMPARE(rig.form.BitBtnTestClose->text(), QStringLiteral("Schließen"));
    QCOMPARE(rig.form.Timer1->interval(), 100);
    QVERIFY(!rig.form.Timer1->isActive());
}

void TestTFormTest::panelFollowsTheMat()
{
    Rig rig;
    // Contact from 150 to 420 ms: the ticks at 100 and 500 ms fall outside it, those at 200 and
    // 400 ms inside.
    rig.mat.set(0, false).set(msToNs(150), true).set(msToNs(420), false);
    rig.form.show();
    QCOMPARE(rig.mat.opens, 1);
    QVERIFY(rig.form.Timer1->isActive());
    rig.tickAt(100);
    QCOMPARE(rig.form.PanelTest->colour(), Silver);
    rig.tickAt(200);
    QCOMPARE(rig.form.PanelTest->colour(), Red);
    rig.tickAt(400);
    QCOMPARE(rig.form.PanelTest->colour(), Red);
    rig.tickAt(500);
    QCOMPARE(rig.form.PanelTest->colour(), Silver);
}

void TestTFormTest::closing_data()
{
    // The number picks the way of closing in closing(); all three must leave the same state
    // behind.
    QTest::addColumn<int>("how");
    QTest::newRow("Schließen") << 0;
    QTest::newRow("title bar") << 1;
    QTest::newRow("Escape") << 2;
}

void TestTFormTest::closing()
{
    QFETCH(int, how);
    Rig rig;
    rig.mat.set(0, true);
    rig.form.show();
    rig.tickAt(100);
    QCOMPARE(rig.form.PanelTest->colour(), Red);
    if (how == 0)
        rig.form.BitBtnTestClose->click();
    else if (how == 1)
        rig.form.close();
    else
        QTest::keyClick(&rig.form, Qt::Key_Escape);
    QVERIFY(!rig.form.isVisible());
    QVERIFY(!rig.form.Timer1->isActive());
    // The mat is still pressed, so the silver comes from closing and not from a read.
    QCOMPARE(rig.form.PanelTest->colour(), Silver);
    // Shown again: opened again (a no-op when open), silver until the first tick.
    rig.form.show();
    QCOMPARE(rig.mat.opens, 2);
    QCOMPARE(rig.form.PanelTest->colour(), Silver);
    rig.tickAt(200);
    QCOMPARE(rig.form.PanelTest->colour(), Red);
}

void TestTFormTest::failingReadReportedOncePerShowing()
{
    Rig rig;
    // Contact from 50 ms, failing reads from 150 to 450 ms: the ticks at 100 and 500 ms read
    // successfully, those at 200, 300 and 400 ms fail.
    rig.mat.set(0, false).set(msToNs(50), true).failReads(msToNs(150), msToNs(450));
    rig.form.show();
    rig.tickAt(100);
    QCOMPARE(rig.form.PanelTest->colour(), Red);
    const int readsBefore = rig.mat.reads;
    rig.tickAt(200);
    // The nested tick during the failing read's report did not read.
    QCOMPARE(rig.mat.reads, readsBefore + 1);
    rig.tickAt(300);
    QCOMPARE(rig.mat.reportedFailures, 1);
    QCOMPARE(rig.form.PanelTest->colour(), Red); // the last known state
    QVERIFY(rig.form.Timer1->isActive());        // a failing read does not stop the timer
    // Shown again while the reads still fail: reported once more.
    rig.form.BitBtnTestClose->click();
    rig.form.show();
    rig.tickAt(400);
    QCOMPARE(rig.mat.reportedFailures, 2);
    // A successful read, then a new failure: reported again.
    rig.tickAt(500);
    // Covers the tick at 600 ms only; the good read at 500 ms lies between the two failures.
    rig.mat.failReads(msToNs(550), msToNs(650));
    rig.tickAt(600);
    QCOMPARE(rig.mat.reportedFailures, 3);
}

void TestTFormTest::timerTicksFollowTheMat()
{
    Rig rig;
    rig.mat.set(0, true);
    rig.form.show();
    // Real timer ticks, ten a second.
    QTRY_COMPARE_WITH_TIMEOUT(rig.form.PanelTest->colour(), Red, 1000);
    // The simulated clock stands still in this test, so the change is stamped with its present
    // time to count from the next real tick on.
    rig.mat.set(rig.time.nowNs(), false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.form.PanelTest->colour(), Silver, 1000);
}

void TestTFormTest::readPeriodLine_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("sampled");
    QTest::addColumn<qint64>("reads");
    QTest::addColumn<QString>("expected");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German") << german << true << qint64(5000)
                            << u"Abtastung: 0,13 ms (99 %: 0,90 ms)"_qs;
    QTest::newRow("English") << english << true << qint64(5000)
                             << u"Abtastung: 0.13 ms (99 %: 0.90 ms)"_qs;
    QTest::newRow("no reads yet") << german << true << qint64(0) << u"Abtastung: –"_qs;
    // The figures are filled in here too; the dash must follow from readPeriods() returning false.
    QTest::newRow("mat without a sampling thread")
        << german << false << qint64(5000) << u"Abtastung: –"_qs;
}

void TestTFormTest::readPeriodLine()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, sampled);
    QFETCH(qint64, reads);
    QFETCH(QString, expected);
    // Set before the Rig is built, so the window has this locale from its construction on.
    QLocale::setDefault(locale);
    Rig rig;
    rig.mat.sampled = sampled;
    // Times in nanoseconds: 131 400 ns is shown as 0,13 ms and 900 000 ns as 0,90 ms. The last
    // figure, 2,5 ms, does not appear in the line.
    rig.mat.figures = ReadPeriodFigures{reads, 131'400.0, 900'000, 2'500'000};
    rig.form.show();
    rig.tickAt(100);
    auto* line = rig.form.findChild<QLabel*>(u"LblAbtastung"_qs);
    QVERIFY(line);
    QCOMPARE(line->text(), expected);
    QCOMPARE(line->accessibleName(), expected);
    // The line fits the window and stays clear of the panel and the button.
    QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width());
    QVERIFY(line->geometry().top() > rig.form.PanelTest->geometry().bottom());
    QVERIFY(line->geometry().bottom() < rig.form.BitBtnTestClose->geometry().top());
    rig.form.BitBtnTestClose->click();
    // The default locale holds for the whole process, and adapterClockLine() runs later and
    // expects a decimal comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestTFormTest::adapterClockLine_data()
{
    QTest::addColumn<AdapterClockFigures>("clock");
    QTest::addColumn<QString>("expected");
    // 10 003,4 Hz is rounded to 10 003 Hz, and 112 000 ns to 0,11 ms.
    QTest::newRow("fitted") << AdapterClockFigures{10'000, 10'003.4, 112'000, true}
                            << u"Abtastung im Adapter: 10 000 Hz (gemessen 10 003 Hz, ±0,11 ms)"_qs;
    // Without a measured rate the line gives the nominal one alone, not a measured 0 Hz.
    QTest::newRow("no stream yet") << AdapterClockFigures{20'000, 0, 0, false}
                                   << u"Abtastung im Adapter: 20 000 Hz"_qs;
}

void TestTFormTest::adapterClockLine()
{
    QFETCH(AdapterClockFigures, clock);
    QFETCH(QString, expected);
    Rig rig;
    // readPeriods() still returns true here, so the adapter's figures must win over those of a
    // sampling thread.
    rig.mat.inAdapter = true;
    rig.mat.clock = clock;
    rig.form.show();
    rig.tickAt(100);
    auto* line = rig.form.findChild<QLabel*>(u"LblAbtastung"_qs);
    QVERIFY(line);
    QCOMPARE(line->accessibleName(), expected);
    // The visible text may be broken into lines, while the accessible name stays on one; with the
    // breaks turned into spaces both must match.
    QCOMPARE(line->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), expected);
    // Each of its lines fits the window, clear of the panel and the button.
    for (const QString& part : line->text().split(QLatin1Char('\n')))
        QVERIFY2(line->fontMetrics().horizontalAdvance(part) <= line->width(), qPrintable(part));
    QVERIFY(line->geometry().top() > rig.form.PanelTest->geometry().bottom());
    QVERIFY(line->geometry().bottom() < rig.form.BitBtnTestClose->geometry().top());
    rig.form.BitBtnTestClose->click();
}

void TestTFormTest::fastSamplingWhileShown()
{
    Rig rig;
    // The second round shows that a hold is taken anew after a release, and that the figures are
    // reset once per showing: 1, then 2.
    for (int showing = 1; showing <= 2; ++showing) {
        rig.form.show();
        QCOMPARE(rig.mat.fastHolds, 1);
        QCOMPARE(rig.mat.resets, showing); // each showing has its own figures
        // The button closes, and closing runs the end steps a second time.
        rig.form.BitBtnTestClose->click();
        QCOMPARE(rig.mat.fastHolds, 0);
    }
    rig.form.show();
    // Called directly, without the button, so this path must release the hold by itself.
    rig.form.reject(); // Escape or the title bar's button
    QCOMPARE(rig.mat.fastHolds, 0);
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestTFormTest)
#include "test_tformtest.moc"
