/*
 * Checks FiguresWindow from two sides. The first two tests store athletes and measurements in a
 * temporary SQLite history, let showAthlete() read them, and compare labels, tables and chart with
 * figures worked out by hand. The last test skips the database and hands a filled DayFigures to
 * showFigures(), because there only the room the texts take matters. Expected texts are German
 * with a decimal comma, so they depend on the default locale that initTestCase() sets;
 * textsShownInFull() changes that locale and is therefore declared last.
 */
#include "figureswindow.h"

#include "historydatabase.h"
#include "layoutcheck.h"
#include "translations.h"

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Latest has to be the later of the two days: the window is expected to open on it, and the test
// then goes back to Earlier.
const QDate Earlier(2026, 12, 10);
const QDate Latest(2026, 12, 17);
// In microseconds, while the records keep their uncertainties in nanoseconds: 1000 here equals
// 1'000'000 there.
constexpr qint32 LimitUs = 1000;

// Builds a valid single jump. The height in cm follows from the flight time as g · t² / 8 with g =
// 981 cm/s², so 0.5 s gives 30.65625 cm. The minute keeps the start times of one day apart and has
// to stay below 60 for QTime.
MeasurementRecord Jump(const QUuid& athlete, const QDate& day, int minute, JumpKind kind,
                       double contact, double flight, int fallHeightCm = 0)
{
    MeasurementRecord record;
    record.id = QUuid::createUuid();
    record.athleteId = athlete;
    record.kind = MeasurementKind::SingleJump;
    record.startedUtc = QDateTime(day, QTime(9, minute), Qt::UTC);
    record.jumpKind = kind;
    record.fallHeightCm = fallHeightCm;
    record.contactTime = contact;
    record.flightTime = flight;
    record.height = flight * flight * 981.0 / 8.0;
    return record;
}

// A jump of `heightCm`: the flight time that gives it.
MeasurementRecord Height(const QUuid& athlete, const QDate& day, int minute, JumpKind kind,
                         double heightCm)
{
    // The inverse of the formula in Jump(): 30 cm needs sqrt(30 · 8 / 981) ≈ 0.4946 s. The contact
    // time is 0, since these jumps serve only the height ratios.
    return Jump(athlete, day, minute, kind, 0, std::sqrt(heightCm * 8.0 / 981.0));
}

// Collects the texts of one table row over all its columns, so that a comparison also fails when
// the number of columns changes. A cell without an item reads as an empty text, which is how the
// row without a star is expected.
QStringList Row(const QTableWidget& table, int row)
{
    QStringList texts;
    for (int c = 0; c < table.columnCount(); ++c)
        texts << (table.item(row, c) ? table.item(row, c)->text() : QString());
    return texts;
}

} // namespace

class TestFiguresWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test. Without it the decimal separators would follow the
    // machine's locale and texts such as "1,53" would not match.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void showsTheFiguresOfTheHistory();
    void athleteWithoutMeasurements();
    void textsShownInFull_data();
    void textsShownInFull();
};

// Follows one athlete through a full day, a sparse day and a read that fails. Each record that
// must be left out has values that would visibly change the result if it slipped in.
void TestFiguresWindow::showsTheFiguresOfTheHistory()
{
    // Declared before the database, so that it is destroyed after it and the file's folder
    // outlasts the connection.
    QTemporaryDir dir;
    HistoryDatabase db;
    QVERIFY2(db.open(DatabaseTarget::sqlite(dir.filePath(QStringLiteral("v.sqlite")))),
             qPrintable(db.lastError()));
    const Athlete jana{QUuid::createUuid(), QStringLiteral("Jana"), 2008, QString()};
    const Athlete paul{QUuid::createUuid(), QStringLiteral("Paul"), 2007, QString()};
    QVERIFY(db.saveAthlete(jana) && db.saveAthlete(paul));

    const QUuid a = jana.id;
    QList<MeasurementRecord> records{
        // The earlier day: SJ 30 cm, CMJ 33 cm → EUR 1,10.
        Height(a, Earlier, 0, JumpKind::Squat, 30.0),
        Height(a, Earlier, 1, JumpKind::Countermovement, 33.0),
        // The latest day: drop jumps, RSI = 9.81 · tf² / 8 / tc:
        // 30 cm: 0.306563 / 0.2 = 1.53; 40 cm: 0.331578 / 0.18 = 1.84.
        Jump(a, Latest, 0, JumpKind::Drop, 0.20, 0.50, 30),
        Jump(a, Latest, 1, JumpKind::Drop, 0.18, 0.52, 40),
        // SJ 32, CMJ 36.8, with arms 41.4: EUR 1,15, arms (41.4 − 36.8) / 36.8 = 12,5 %.
        Height(a, Latest, 3, JumpKind::Squat, 32.0),
        Height(a, Latest, 4, JumpKind::Countermovement, 36.8),
        Height(a, Latest, 5, JumpKind::CountermovementArmSwing, 41.4),
        // Another athlete's better drop jump takes no part.
        Jump(paul.id, Latest, 6, JumpKind::Drop, 0.15, 0.60, 50),
    };
    // Left out: an invalid try and a doubtful one (2 ms, above the 1 ms limit).
    MeasurementRecord invalid = Jump(a, Latest, 7, JumpKind::Drop, 0.15, 0.60, 40);
    // With 0.15 s contact and 0.60 s flight its RSI would be 0.44145 / 0.15 = 2.94, well above the
    // 1.84 expected for 40 cm, so counting it would change that row.
    invalid.invalid = true;
    MeasurementRecord doubtful = Jump(a, Latest, 8, JumpKind::Drop, 0.15, 0.60, 50);
    // The contact alone makes this try doubtful; the flight's 1000 ns is 1 µs and within the
    // limit. Counted, it would add a third row for 50 cm.
    doubtful.contactUncertaintyNs = 2'000'000;
    doubtful.flightUncertaintyNs = 1000;
    records << invalid << doubtful;
    // The series: ten jumps of 250 ms contact and 450 ms flight, a last
    // contact of 200 ms: T = 7.2 s, P = 28.87 W/kg; windows from 0 s
    // (P 30.31) and 5.6 s (P 24.75); fatigue 18.37 %.
    MeasurementRecord series;
    series.id = QUuid::createUuid();
    series.athleteId = a;
    series.kind = MeasurementKind::Series;
    series.startedUtc = QDateTime(Latest, QTime(10, 15), Qt::UTC);
    // The last contact has no flight after it, so it is stored on the series itself and not as an
    // eleventh jump: 10 · 0.7 s + 0.2 s = 7.2 s.
    series.contactTime = 0.2;
    for (int i = 0; i < 10; ++i)
        series.jumps << JumpRecord{0.25, 0.45, 0.45 * 0.45 * 981.0 / 8.0};
    records << series;
    for (const MeasurementRecord& record : records)
        QVERIFY2(db.writeMeasurement(record), qPrintable(db.lastError()));

    FiguresWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("FormKennwerte"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kennwerte"));
    QVERIFY(window.showAthlete(db, jana, LimitUs));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.LabelAthlet->text(), QStringLiteral("Athlet: Jana"));
    QCOMPARE(window.DateTag->date(), Latest);
    // One row for each fall height of this athlete's counted jumps. Paul's jump and the doubtful
    // one, both from 50 cm, would show as a further row.
    QCOMPARE(window.TabelleDropJump->rowCount(), 2);
    QCOMPARE(Row(*window.TabelleDropJump, 0),
             (QStringList{u"30"_s, u"1,53"_s, u"200"_s, u"30,7"_s, QString()}));
    QCOMPARE(Row(*window.TabelleDropJump, 1),
             (QStringList{u"40"_s, u"1,84"_s, u"180"_s, u"33,2"_s, u"★"_s}));
    QCOMPARE(window.TabelleDropJump->item(0, 1)->toolTip(),
             QStringLiteral("RSI = Sprunghöhe in m / Kontaktzeit in s"));
    QCOMPARE(window.LabelOptimaleFallhoehe->text(),
             QStringLiteral("Optimale Fallhöhe: 40 cm (bester RSI)"));
    const QList<QAbstractSeries*> curves = window.ChartDropJump->chart()->series();
    QVERIFY(!curves.isEmpty());
    const auto* line = qobject_cast<QLineSeries*>(curves.first());
    QVERIFY(line);
    QCOMPARE(line->count(), 2);
    QCOMPARE(line->at(1).x(), 40.0);
    // The curve carries the unrounded RSI, 0.331578 / 0.18 = 1.8421. The rounded 1.84 of the table
    // would miss the tolerance.
    QVERIFY(qAbs(line->at(1).y() - 1.8421) < 1e-4);

    QCOMPARE(window.WertExzentrisch->text(), QStringLiteral("1,15"));
    QCOMPARE(window.WertArmschwung->text(), QStringLiteral("12,5 %"));
    QVERIFY(window.WertExzentrisch->toolTip().startsWith(QStringLiteral("EUR = h(CMJ) / h(SJ)")));

    QCOMPARE(window.WertLeistung->text(), QStringLiteral("28,9 W/kg"));
    QVERIFY(window.WertLeistung->toolTip().startsWith(
        QStringLiteral("P = g² · Tf · T / (4 · n · (T − Tf))")));
    QCOMPARE(window.TabelleFenster->rowCount(), 2);
    // The first window holds the eight jumps that start before 5.6 s (8 · 0.7 s). The remaining
    // two jumps and the last contact make the second, 1.6 s long.
    QCOMPARE(Row(*window.TabelleFenster, 0), (QStringList{u"0,00"_s, u"8"_s, u"30,3"_s}));
    // The power is 24.746 before rounding, hence 24,7 although the two-decimal value 24.75
    // suggests 24,8.
    QCOMPARE(Row(*window.TabelleFenster, 1), (QStringList{u"5,60"_s, u"2"_s, u"24,7"_s}));
    QCOMPARE(window.WertErmuedung->text(), QStringLiteral("18,4 %"));
    // The athlete was created without a body mass, so the stiffness stays a dash and its tooltip
    // gives the reason.
    QCOMPARE(window.WertSteifigkeit->text(), QStringLiteral("–"));
    QCOMPARE(window.WertSteifigkeit->toolTip(),
             QStringLiteral("Braucht die Körpermasse des Athleten"));
    QVERIFY(window.LabelSerie->text().contains(QStringLiteral("10 Sprünge in 7,20 s")));

    // Every control has a name a screen reader says; value labels say their text.
    const QList<QWidget*> controls{window.DateTag, window.TabelleDropJump, window.ChartDropJump,
                                   window.TabelleFenster, window.BtnSchliessen};
    for (QWidget* control : controls)
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    QVERIFY(window.WertLeistung->accessibleName().isEmpty());

    // The earlier day: no drop jumps, no series, EUR 33 / 30.
    QSignalSpy failed(&window, &FiguresWindow::readFailed);
    // Changing the date must reload the figures before setDate() returns, as the next lines
    // compare at once, without waiting for events.
    window.DateTag->setDate(Earlier);
    QCOMPARE(window.TabelleDropJump->rowCount(), 0);
    QCOMPARE(window.LabelOptimaleFallhoehe->text(), QStringLiteral("Optimale Fallhöhe: –"));
    QCOMPARE(window.WertExzentrisch->text(), QStringLiteral("1,10"));
    QCOMPARE(window.WertArmschwung->text(), QStringLiteral("–"));
    QCOMPARE(window.LabelSerie->text(), QStringLiteral("Keine gültige Serie an diesem Tag"));
    QCOMPARE(window.WertLeistung->text(), QStringLiteral("–"));
    QCOMPARE(window.TabelleFenster->rowCount(), 0);
    QCOMPARE(window.WertErmuedung->text(), QStringLiteral("–"));
    // Still zero here, so the single failure counted below can come only from the closed database.
    QCOMPARE(failed.count(), 0);

    // Back on the latest day, with the database gone: the window says so.
    db.close();
    // The date has to differ from the one shown, because a date edit reports a change only when
    // its value changes.
    window.DateTag->setDate(Latest);
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
}

// With no measurement to take a day from, the window falls back to today and shows dashes instead
// of zeros. The missing birth year must not stop it either.
void TestFiguresWindow::athleteWithoutMeasurements()
{
    QTemporaryDir dir;
    HistoryDatabase db;
    QVERIFY(db.open(DatabaseTarget::sqlite(dir.filePath(QStringLiteral("v.sqlite")))));
    const Athlete ben{QUuid::createUuid(), QStringLiteral("Ben"), std::nullopt, QString()};
    QVERIFY(db.saveAthlete(ben));
    FiguresWindow window;
    QVERIFY(window.showAthlete(db, ben, LimitUs));
    QCOMPARE(window.DateTag->date(), QDate::currentDate());
    QCOMPARE(window.TabelleDropJump->rowCount(), 0);
    for (QLabel* value : {window.WertExzentrisch, window.WertArmschwung, window.WertLeistung,
                          window.WertErmuedung, window.WertSteifigkeit})
        QCOMPARE(value->text(), QStringLiteral("–"));
}

// One row for each interface language. The locale goes with the language, since number formats
// influence the width of the texts as well.
void TestFiguresWindow::textsShownInFull_data()
{
    QTest::addColumn<InterfaceLanguage>("language");
    QTest::addColumn<QLocale>("locale");
    for (const layoutcheck::Language& l : layoutcheck::languages())
        QTest::newRow(l.name) << l.language
                              << QLocale(l.language == InterfaceLanguage::English
                                             ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                             : QLocale(QLocale::German, QLocale::Germany));
}

void TestFiguresWindow::textsShownInFull()
{
    QFETCH(InterfaceLanguage, language);
    QFETCH(QLocale, locale);
    // Created before the window, so that its texts are set up in the row's language, and kept
    // until after the window is gone.
    const InterfaceTranslators translators(language);
    QLocale::setDefault(locale);
    FiguresWindow window;
    // Long figures: three fall heights, a series of two windows.
    DayFigures figures;
    figures.day = Latest;
    // The values stand in the order fall height, RSI, contact in ms, jump height, best. Just one
    // entry is marked best, and it agrees with optimalFallHeightCm below.
    figures.dropJumps = {
        {20, 1.234, 215, 28.4, false}, {40, 2.345, 181, 33.2, true}, {60, 1.876, 250, 31.0, false}};
    figures.optimalFallHeightCm = 40;
    figures.eccentricUtilisationRatio = 1.125;
    // Negative on purpose: the sign makes the text one character longer than the 12,5 % of the
    // first test.
    figures.armSwingPercent = -12.5;
    figures.seriesStartedUtc = QDateTime(Latest, QTime(10, 15), Qt::UTC);
    figures.seriesJumps = 42;
    figures.seriesSeconds = 30.25;
    figures.seriesPower = 28.87;
    figures.seriesWindows = {{0, 5.6, 8, 30.31}, {5.6, 1.6, 2, 24.75}};
    figures.fatigueIndexPercent = 18.37;
    window.showFigures(figures);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    layoutcheck::verifyNothingClippedOrOverlapping(&window);
    // The suffix keeps the English picture from overwriting the German one.
    layoutcheck::grabIfAsked(
        &window, QStringLiteral("kennwerte") +
                     (language == InterfaceLanguage::English ? QStringLiteral("-en") : QString()));
}

QTEST_MAIN(TestFiguresWindow)
#include "test_figureswindow.moc"
