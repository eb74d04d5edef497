#include "colourpanel.h"
#include "simulatedtime.h"
#include "tformtest.h"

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
    bool ReadContact() override
    {
        const bool result = ScriptedMat::ReadContact();
        if (lastReadFailed() && form)
            form->Timer1Timer();
        return result;
    }
    TFormTest* form = nullptr;
};

struct Rig
{
    SimulatedTime time;
    ReportingMat mat{time};
    QWidget mainWindow;
    TFormTest form{mat, &mainWindow};

    Rig() { mat.form = &form; }
    void tickAt(double ms)
    {
        time.advanceNs(msToNs(ms) - time.nowNs());
        form.Timer1Timer();
    }
};

} // namespace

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
    rig.mat.set(rig.time.nowNs(), false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.form.PanelTest->colour(), Silver, 1000);
}

QTEST_MAIN(TestTFormTest)
#include "test_tformtest.moc"
