/*
 * Runs the single-jump page without hardware: a scripted mat and simulated time stand in for the
 * real ones, and the checks read the page's own widgets. A test first scripts mat changes and
 * timed callbacks, then clicks Start. That click returns only when the measurement loop has ended,
 * so the labels, the panel and the signal count can be checked right after it. Whatever must
 * happen during a run, such as a Stop, a second Start or a colour sample, is scheduled on the
 * simulated clock before the click.
 */
#include "appsettings.h"
#include "colourpanel.h"
#include "simulatedtime.h"
#include "singlejumppage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// SimulatedLoop supplies the mat, stopwatch, wait and clock. As a base class it is constructed
// before the members, so the page can be handed these objects in its initialiser.
struct Rig : SimulatedLoop
{
    AppSettings settings;
    RecordingReport report;
    // Stays below settings and report: members are initialised in declaration order and destroyed
    // in reverse, so both exist for as long as the page does.
    SingleJumpPage page{settings, mat, stopwatch, wait, report};

    // The order contact, flight, height, EKA is the one that Dashes and the expected lists of the
    // tests use.
    QStringList values() const
    {
        return {page.LblKontaktzeitEinzel->text(), page.LblFlugzeitEinzel->text(),
                page.LblHoeheEinzel->text(), page.LblEKAEinzel->text()};
    }
    // Records the panel's colour at the given moments of the run.
    void sampleColours(const QList<double>& ms)
    {
        // Only schedules the samples. They are taken while a later Start click runs the loop, so
        // call this before the click.
        for (double at : ms)
            time.at(msToNs(at), [this] { sampled << page.PanelMatteEinzel->colour(); });
    }
    // Filled in the order in which the sampling moments are reached, one colour for each.
    QList<QColor> sampled;
};

// What the four result labels show while there is no result. A run that ended without a contact
// shows zeros instead, so the two cases can be told apart.
const QStringList Dashes{QStringLiteral("---- [ms]"), QStringLiteral("---- [ms]"),
                         QStringLiteral("---- [cm]"), QStringLiteral("----")};

} // namespace

// Holds no data of its own: each test builds a fresh Rig, so scripts and results can't carry over
// from one test to the next.
class TestSingleJumpPage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row. The default locale is
    // process-wide, so without the reset a German decimal comma would leak into the tests that
    // follow.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void initialState();
    void jumpShowsResultsInTheLocale_data();
    void jumpShowsResultsInTheLocale();
    void stopBeforeTheFirstContactShowsZeros();
    void resetKeepsThePanel();
    void withoutMatOnlyTheMessage();
    void startDuringARunIsIgnored();
    void kindDecidesWhatIsShown_data();
    void kindDecidesWhatIsShown();
    void dropJumpShowsRsiAndKeepsItsFallHeight();
    void tryCountText_data();
    void tryCountText();
};

void TestSingleJumpPage::initialState()
{
    Rig rig;
    QCOMPARE(rig.page.objectName(), QStringLiteral("TabSheetEinzel"));
    QCOMPARE(rig.values(), Dashes);
    QCOMPARE(rig.page.PanelMatteEinzel->colour(), QColor(192, 220, 192));
    QCOMPARE(rig.page.PanelMatteEinzel->bevelWidth(), 4);
    QCOMPARE(rig.page.GroupBox1->title(), QStringLiteral("Ergebnisse"));
    for (QLabel* label :
         {rig.page.Label6, rig.page.Label30, rig.page.Label4, rig.page.Label5, rig.page.Label25,
          rig.page.LblKontaktzeitEinzel, rig.page.LblFlugzeitEinzel, rig.page.LblHoeheEinzel,
          rig.page.LblEKAEinzel}) {
        QCOMPARE(label->font().pixelSize(), 21);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 128, 0));
    }
    // Captions never run into their values.
    QVERIFY(rig.page.Label30->geometry().right() < rig.page.LblKontaktzeitEinzel->x());
    QVERIFY(rig.page.Label4->geometry().right() < rig.page.LblFlugzeitEinzel->x());
    QCOMPARE(rig.page.BitBtnStartEinzel->pos(), QPoint(24, 290));
    QVERIFY(rig.page.BitBtnStartEinzel->width() >= 75);
}

// Both rows show the same jump and differ only in the decimal separator. Contact is 450 - 200 =
// 250 ms and flight 950 - 450 = 500 ms. A flight of 0.5 s gives 30.65625 cm, shown as 30.7, and
// EKA is 0.5 * 0.5 / 0.25 = 1.
void TestSingleJumpPage::jumpShowsResultsInTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QStringList{QStringLiteral("250 [ms]"), QStringLiteral("500 [ms]"),
                                           QStringLiteral("30,7 [cm]"), QStringLiteral("1,000")};
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << QStringList{QStringLiteral("250 [ms]"), QStringLiteral("500 [ms]"),
                                            QStringLiteral("30.7 [cm]"), QStringLiteral("1.000")};
}

void TestSingleJumpPage::jumpShowsResultsInTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, expected);
    QLocale::setDefault(locale);

    Rig rig;
    // Drops onto the mat at 200 ms, takes off at 450 ms, lands at 950 ms: 0.5 s flight.
    rig.mat.set(0, false).set(msToNs(200), true).set(msToNs(450), false).set(msToNs(950), true);
    // The last sample falls into the landing pass's event handling.
    rig.sampleColours({100, 300, 600, 950.05});
    // Has to be connected before the click, because the signal is emitted before click() returns.
    QSignalSpy finished(&rig.page, &SingleJumpPage::measurementFinished);

    rig.page.BitBtnStartEinzel->click();

    QCOMPARE(rig.values(), expected);
    // In order: waiting for the first contact, on the mat, in the air, and on the mat again after
    // the landing.
    QCOMPARE(rig.sampled, (QList<QColor>{QColor(166, 202, 240), QColor(255, 0, 0),
                                         QColor(0, 128, 0), QColor(255, 0, 0)}));
    // After the run the panel is back in the colour it has on a new page.
    QCOMPARE(rig.page.PanelMatteEinzel->colour(), QColor(192, 220, 192));
    QCOMPARE(finished.count(), 1);
    QVERIFY(rig.report.messages.isEmpty());
}

void TestSingleJumpPage::stopBeforeTheFirstContactShowsZeros()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    // No landing is scripted, so this click is what ends the loop.
    rig.time.at(msToNs(40), [&] { rig.page.BitBtnStopEinzel->click(); });
    rig.page.BitBtnStartEinzel->click();
    // With no contact time there is nothing to divide by, and EKA is shown as zero.
    QCOMPARE(rig.values(), (QStringList{QStringLiteral("0 [ms]"), QStringLiteral("0 [ms]"),
                                        QStringLiteral("0,0 [cm]"), QStringLiteral("0,000")}));
}

void TestSingleJumpPage::resetKeepsThePanel()
{
    Rig rig;
    rig.mat.set(0, true).set(msToNs(300), false).set(msToNs(700), true);
    rig.page.BitBtnStartEinzel->click();
    // Makes sure the run has filled the labels. Otherwise the comparison with Dashes after the
    // reset would also pass if neither button did anything.
    QVERIFY(rig.values() != Dashes);
    // Any panel colour stays as it is.
    rig.page.PanelMatteEinzel->setColour(QColor(1, 2, 3));
    rig.page.BitBtnResetEinzel->click();
    QCOMPARE(rig.values(), Dashes);
    QCOMPARE(rig.page.PanelMatteEinzel->colour(), QColor(1, 2, 3));
}

void TestSingleJumpPage::withoutMatOnlyTheMessage()
{
    Rig rig;
    rig.mat.setFound(false);
    rig.mat.set(0, true);
    // A leftover result, to show that a refused Start leaves the old values in place.
    rig.page.LblHoeheEinzel->setText(QStringLiteral("12.3 [cm]"));
    QSignalSpy finished(&rig.page, &SingleJumpPage::measurementFinished);
    rig.page.BitBtnStartEinzel->click();
    QCOMPARE(rig.report.messages,
             QStringList{QStringLiteral("FEHLER: Keine Kontaktmatte vorhanden!")});
    // The refusal comes before the loop: the mat isn't read even once.
    QCOMPARE(rig.mat.reads, 0);
    QCOMPARE(rig.page.LblHoeheEinzel->text(), QStringLiteral("12.3 [cm]"));
    QCOMPARE(rig.page.PanelMatteEinzel->colour(), QColor(192, 220, 192));
    QCOMPARE(finished.count(), 0);
    QVERIFY(!rig.page.isMeasuring());
}

void TestSingleJumpPage::startDuringARunIsIgnored()
{
    Rig rig;
    rig.mat.set(0, true).set(msToNs(300), false).set(msToNs(800), true);
    QSignalSpy finished(&rig.page, &SingleJumpPage::measurementFinished);
    bool measuringInside = false;
    // 500 ms lies in the flight, between take-off at 300 ms and landing at 800 ms, so the second
    // click arrives from inside the first one's loop. A failing QCOMPARE in here leaves only the
    // lambda; the test function itself goes on.
    rig.time.at(msToNs(500), [&] {
        measuringInside = rig.page.isMeasuring();
        rig.page.BitBtnStartEinzel->click();
        // Nothing was recoloured by the ignored click.
        QCOMPARE(rig.page.PanelMatteEinzel->colour(), QColor(0, 128, 0));
    });
    rig.page.BitBtnStartEinzel->click();
    // Starts out false, so this also fails if the callback never ran.
    QVERIFY(measuringInside);
    QCOMPARE(finished.count(), 1);
    // The outer run keeps its own times: 300 ms from Start to take-off, then 800 - 300 = 500 ms of
    // flight.
    QCOMPARE(rig.page.LblKontaktzeitEinzel->text(), QStringLiteral("300 [ms]"));
    QCOMPARE(rig.page.LblFlugzeitEinzel->text(), QStringLiteral("500 [ms]"));
}


// One script, two kinds. The free jump counts the 400 ms since Start as contact, giving EKA 0.5 *
// 0.5 / 0.4 = 0.625. The countermovement jump keeps no contact time, so contact and EKA stay
// dashes, not zeros.
void TestSingleJumpPage::kindDecidesWhatIsShown_data()
{
    QTest::addColumn<int>("kindIndex");
    QTest::addColumn<QStringList>("expected"); // contact, flight, height, EKA

    // On the mat at Start, take-off at 400 ms, landing at 900 ms.
    QTest::newRow("free jump: contact from Start")
        << 0 << QStringList{u"400 [ms]"_qs, u"500 [ms]"_qs, u"30,7 [cm]"_qs, u"0,625"_qs};
    QTest::newRow("countermovement jump: no contact, no EKA")
        << 2 << QStringList{u"---- [ms]"_qs, u"500 [ms]"_qs, u"30,7 [cm]"_qs, u"----"_qs};
}

void TestSingleJumpPage::kindDecidesWhatIsShown()
{
    QFETCH(int, kindIndex);
    QFETCH(QStringList, expected);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    Rig rig;
    QCOMPARE(rig.page.ComboSprungart->count(), 5);
    QCOMPARE(rig.page.ComboSprungart->currentText(), u"Freier Sprung"_qs);
    rig.page.ComboSprungart->setCurrentIndex(kindIndex);
    rig.mat.set(0, true).set(msToNs(400), false).set(msToNs(900), true);
    rig.page.BitBtnStartEinzel->click();
    QCOMPARE(rig.values(), expected);
    // Asks isHidden() because the test never shows the page: isVisible() would be false for a
    // widget that isn't hidden, too.
    QVERIFY(rig.page.LblRSIEinzel->isHidden());
    QVERIFY(rig.page.SpinFallhoehe->isHidden());
    QCOMPARE(rig.page.fallHeightCm(), 0);
}

// The stay on the mat from 0 to 300 ms must not count as contact. Timed are 1250 - 1000 = 250 ms
// of contact and 1750 - 1250 = 500 ms of flight.
void TestSingleJumpPage::dropJumpShowsRsiAndKeepsItsFallHeight()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    rig.page.ComboSprungart->setCurrentIndex(4);
    QCOMPARE(rig.page.jumpKind(), JumpKind::Drop);
    QVERIFY(!rig.page.SpinFallhoehe->isHidden());
    rig.page.SpinFallhoehe->setValue(40);
    QCOMPARE(rig.page.fallHeightCm(), 40);
    // Someone on the mat at Start steps off; then the drop from the box:
    // landing at 1000 ms, take-off at 1250 ms, landing again at 1750 ms.
    rig.mat.set(0, true).set(msToNs(300), false).set(msToNs(1000), true);
    // Continues the script begun above; both lines have to come before the click.
    rig.mat.set(msToNs(1250), false).set(msToNs(1750), true);
    rig.page.BitBtnStartEinzel->click();
    QCOMPARE(rig.values(), (QStringList{u"250 [ms]"_qs, u"500 [ms]"_qs, u"30,7 [cm]"_qs,
                                        u"1,000"_qs}));
    QVERIFY(!rig.page.LblRSIEinzel->isHidden());
    // RSI = 0.30656 m / 0.25 s.
    QCOMPARE(rig.page.LblRSIEinzel->text(), u"1,23"_qs);
    QVERIFY(rig.page.LblRSIEinzel->toolTip().contains(u"Kontaktzeit"_qs));
    // Another kind empties the results, which were this kind's.
    rig.page.ComboSprungart->setCurrentIndex(1);
    QCOMPARE(rig.values(), Dashes);
    rig.page.setTry(2, 3);
    QCOMPARE(rig.page.LabelVersuch->text(), u"Versuch 2 von 3"_qs);
}

// The try about to be made, and never a try beyond the day's number.
void TestSingleJumpPage::tryCountText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("of");
    QTest::addColumn<QString>("nextAthlete");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no athlete") << 0 << 3 << QString() << QString();
    QTest::newRow("first") << 1 << 3 << QString() << u"Versuch 1 von 3"_qs;
    QTest::newRow("last") << 5 << 5 << QString() << u"Versuch 5 von 5"_qs;
    QTest::newRow("all made") << 4 << 3 << QString() << u"Versuche fertig (3 von 3)"_qs;
    QTest::newRow("one try, made") << 2 << 1 << QString() << u"Versuche fertig (1 von 1)"_qs;
    QTest::newRow("for the next athlete")
        << 2 << 3 << u"Anna Roth"_qs << u"Als Nächstes Anna Roth: Versuch 2 von 3"_qs;
    QTest::newRow("next athlete, all made")
        << 4 << 3 << u"Anna Roth"_qs << u"Als Nächstes Anna Roth: Versuche fertig (3 von 3)"_qs;
}

void TestSingleJumpPage::tryCountText()
{
    QFETCH(int, number);
    QFETCH(int, of);
    QFETCH(QString, nextAthlete);
    QFETCH(QString, shown);
    Rig rig;
    // Puts an earlier text in place first, so the row that expects an empty text proves that the
    // old one is cleared.
    rig.page.setTry(2, 3);
    rig.page.setTry(number, of, nextAthlete);
    // The accessible name carries the full text even where the visible one is shortened to fit, so
    // the check doesn't depend on font widths.
    QCOMPARE(rig.page.LabelVersuch->accessibleName(), shown);
    // Whole, or elided with the whole text as its tooltip.
    if (rig.page.LabelVersuch->text() != shown)
        QCOMPARE(rig.page.LabelVersuch->toolTip(), shown);
}

// The page is made of widgets, which need the QApplication that this macro creates.
QTEST_MAIN(TestSingleJumpPage)
#include "test_singlejumppage.moc"
