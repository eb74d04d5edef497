/*
 * Drives the contact time page through its buttons on simulated time and checks the label, the
 * panel colour and the reported messages. A click on Start runs the whole measurement before
 * click() returns, so the mat's script, a Stop click and colour samples are scheduled first. What
 * is checked after the click is the page at rest again.
 */
#include "appsettings.h"
#include "colourpanel.h"
#include "contacttimepage.h"
#include "simulatedtime.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The page is built from the members above it and from the base class, so it has to stay declared
// after them.
struct Rig : SimulatedLoop
{
    AppSettings settings;
    RecordingReport report;
    ContactTimePage page{settings, mat, stopwatch, wait, report};

    // Call this before Start: the colours during a measurement can only be read from callbacks
    // that run inside the loop, since the panel is back to its idle colour after the click.
    void sampleColours(const QList<double>& ms)
    {
        for (double at : ms)
            time.at(msToNs(at), [this] { sampled << page.PanelMatteKontakt->colour(); });
    }
    QList<QColor> sampled;
};

} // namespace

class TestContactTimePage : public QObject
{
    Q_OBJECT
private slots:
    void initialState();
    void contactShowsItsDuration();
    void stopWhilePressedShowsZero();
    void resetKeepsThePanel();
    void withoutMatOnlyTheMessage();
};

void TestContactTimePage::initialState()
{
    Rig rig;
    QCOMPARE(rig.page.objectName(), QStringLiteral("TabSheetKontaktzeit"));
    QCOMPARE(rig.page.LblKontaktzeitKontakt->text(), QStringLiteral("---- [ms]"));
    QCOMPARE(rig.page.PanelMatteKontakt->colour(), QColor(192, 220, 192));
    for (QLabel* label : {rig.page.Label28, rig.page.Label29, rig.page.LblKontaktzeitKontakt}) {
        QCOMPARE(label->font().pixelSize(), 21);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 128, 0));
    }
    // The caption has to end before the value begins, so that the two labels do not overlap.
    QVERIFY(rig.page.Label29->geometry().right() < rig.page.LblKontaktzeitKontakt->x());
}

void TestContactTimePage::contactShowsItsDuration()
{
    Rig rig;
    // Pressed from 250 ms to 420 ms: 170 ms, the debounce wait hides nothing of it.
    rig.mat.set(0, false).set(msToNs(250), true).set(msToNs(420), false);
    // 420.05 ms falls into the release pass's event handling: the yellow moment.
    rig.sampleColours({100, 300, 420.05});
    // The signal comes during the click, so the spy has to be listening before it.
    QSignalSpy finished(&rig.page, &ContactTimePage::measurementFinished);
    rig.page.BitBtnStartKontakt->click();
    QCOMPARE(rig.page.LblKontaktzeitKontakt->text(), QStringLiteral("170 [ms]"));
    QCOMPARE(rig.sampled,
             (QList<QColor>{QColor(166, 202, 240), QColor(255, 0, 0), QColor(255, 255, 0)}));
    QCOMPARE(rig.page.PanelMatteKontakt->colour(), QColor(192, 220, 192));
    QCOMPARE(finished.count(), 1);
}

// Stop is clicked from within the Start click, at 250 ms and with no release in the script. The
// label shows 0 rather than the 250 ms elapsed, and no longer the dashes of a page that has not
// measured.
void TestContactTimePage::stopWhilePressedShowsZero()
{
    Rig rig;
    rig.mat.set(0, true);
    rig.time.at(msToNs(250), [&] { rig.page.BitBtnStopKontakt->click(); });
    rig.page.BitBtnStartKontakt->click();
    QCOMPARE(rig.page.LblKontaktzeitKontakt->text(), QStringLiteral("0 [ms]"));
    QCOMPARE(rig.page.PanelMatteKontakt->colour(), QColor(192, 220, 192));
}

// Pressed from 0 to 150 ms gives a value for Reset to clear. The label goes back to its dashes
// while the panel stays in the idle colour it took when the loop ended.
void TestContactTimePage::resetKeepsThePanel()
{
    Rig rig;
    rig.mat.set(0, true).set(msToNs(150), false);
    rig.page.BitBtnStartKontakt->click();
    QCOMPARE(rig.page.LblKontaktzeitKontakt->text(), QStringLiteral("150 [ms]"));
    rig.page.BitBtnResetKontakt->click();
    QCOMPARE(rig.page.LblKontaktzeitKontakt->text(), QStringLiteral("---- [ms]"));
    QCOMPARE(rig.page.PanelMatteKontakt->colour(), QColor(192, 220, 192));
}

void TestContactTimePage::withoutMatOnlyTheMessage()
{
    Rig rig;
    rig.mat.setFound(false);
    rig.page.BitBtnStartKontakt->click();
    QCOMPARE(rig.report.messages,
             QStringList{QStringLiteral("FEHLER: Keine Kontaktmatte vorhanden!")});
    // No read at all shows that the loop was not entered; the label keeps its dashes instead of a
    // 0.
    QCOMPARE(rig.mat.reads, 0);
    QCOMPARE(rig.page.LblKontaktzeitKontakt->text(), QStringLiteral("---- [ms]"));
    QCOMPARE(rig.page.PanelMatteKontakt->colour(), QColor(192, 220, 192));
}

QTEST_MAIN(TestContactTimePage)
#include "test_contacttimepage.moc"
