/*
 * Tests how a day's measurements become results: best try and means per discipline, the table by
 * athlete, the ranking, the CSV text and the team report. Short Try records are turned into full
 * measurement summaries, with the minute of the start setting their order in time. Most tests pass
 * these through BuildTestDayTable and check what is made from the table, while bestAndMean calls
 * ResultOf directly. Expected numbers are worked out from the heights and contact times given.
 */
#include "testdayfiles.h"
#include "testdaytable.h"

#include <QLocale>
#include <QTest>

#include <cmath>

namespace {

// One try: what the table reads of a kept measurement.
struct Try
{
    // The tests fill these fields by position, as in {kind, jumpKind, 30, 0.25, false, 40}, so
    // their order must not change. Fields left off the end keep the defaults given here.
    MeasurementKind kind = MeasurementKind::SingleJump;
    JumpKind jumpKind = JumpKind::Countermovement;
    double height = 0;  // cm (a series: its mean height)
    double contact = 0; // s (a series: its mean contact time)
    bool invalid = false;
    int fallHeightCm = 0;
};

// Each call makes a new id. Without an athlete the summary carries a null athlete id, which stands
// for a measurement that belongs to nobody.
MeasurementSummary summaryOf(const Try& t, int minute, const QUuid& athlete = QUuid())
{
    MeasurementSummary m;
    m.id = QUuid::createUuid();
    m.athleteId = athlete;
    m.kind = t.kind;
    m.jumpKind = t.jumpKind;
    m.fallHeightCm = t.fallHeightCm;
    m.startedUtc = QDateTime(QDate(2026, 12, 17), QTime(9, minute), Qt::UTC);
    m.jumpCount =
        t.kind == MeasurementKind::Contact ? 0 : (t.kind == MeasurementKind::Series ? 10 : 1);
    // One height serves as both best and mean, so these tests cannot tell which of the two the
    // code has read.
    m.bestHeight = m.meanHeight = t.height;
    m.meanContactTime = t.contact;
    // Flight time follows from the height by h = g·t²/8, with g as 981 cm/s² because heights are
    // in cm. A height of 30 gives √(240/981), about 0.495 s; 30.65625 gives exactly 0.5 s.
    m.flightTime = std::sqrt(t.height * 8 / 981);
    m.invalid = t.invalid;
    return m;
}

QList<MeasurementSummary> summariesOf(const QList<Try>& tries, const QUuid& athlete = QUuid())
{
    QList<MeasurementSummary> result;
    // The index becomes the start minute, so list order is also time order and the expected best
    // index holds after sorting by time. It has to stay below 60 to make a valid time.
    for (int i = 0; i < tries.size(); ++i)
        result << summaryOf(tries[i], i, athlete);
    return result;
}

// Stands for a missing value in the data columns; no real mean here is negative.
constexpr double None = -1;

bool same(const std::optional<double>& value, double expected)
{
    // Comparing exactly is fine here, as the constant is passed on without any arithmetic.
    // Computed means get a small tolerance below, since values such as 92/3 are rounded.
    if (expected == None)
        return !value;
    return value && std::fabs(*value - expected) < 1e-9;
}

} // namespace

// Makes the list known to Qt's meta-type system, through which the data column holds its values.
Q_DECLARE_METATYPE(QList<Try>)

class TestTestDayTable : public QObject
{
    Q_OBJECT
private slots:
    void bestAndMean_data();
    void bestAndMean();
    void tableGroupsTheDayByAthleteAndKind();
    void rankingSharesPlacesOnEqualScores();
    void csvHasOneLinePerTry();
    void teamReportRanksByTheBestValue();
};

void TestTestDayTable::bestAndMean_data()
{
    QTest::addColumn<QList<Try>>("tries");
    // An index into all the tries, invalid ones included; -1 when none is valid.
    QTest::addColumn<int>("best");
    QTest::addColumn<int>("validTries");
    QTest::addColumn<double>("meanHeight");
    QTest::addColumn<double>("meanContact");
    QTest::addColumn<double>("meanRsi");

    using K = MeasurementKind;
    using J = JumpKind;
    const Try cmj30{K::SingleJump, J::Countermovement, 30};
    const Try cmj32{K::SingleJump, J::Countermovement, 32};
    const Try cmj35invalid{K::SingleJump, J::Countermovement, 35, 0, true};
    QTest::newRow("CMJ: the highest valid try is best")
        << QList<Try>{cmj30, cmj32, cmj30} << 1 << 3 << (92.0 / 3) << None << None;
    // The invalid 35 would be the highest. Without it the mean is (30 + 32) / 2 = 31, and the best
    // is at index 2 because the invalid try keeps its place in the list.
    QTest::newRow("CMJ: an invalid try is neither best nor in the mean")
        << QList<Try>{cmj30, cmj35invalid, cmj32} << 2 << 2 << 31.0 << None << None;
    QTest::newRow("CMJ: only invalid tries")
        << QList<Try>{cmj35invalid, cmj35invalid} << -1 << 0 << None << None << None;
    QTest::newRow("CMJ: of equal tries the first is best")
        << QList<Try>{cmj30, cmj32, cmj32} << 1 << 3 << (94.0 / 3) << None << None;
    // A drop jump is judged by RSI: the lower jump with the shorter contact wins.
    const Try dropQuick{K::SingleJump, J::Drop, 30, 0.25, false, 40};
    const Try dropHigh{K::SingleJump, J::Drop, 32, 0.32, false, 40};
    const Try dropInvalid{K::SingleJump, J::Drop, 40, 0.20, true, 40};
    // RSI is height in metres over contact time in seconds: 0.30/0.25 = 1.2 beats 0.32/0.32 = 1.0.
    // The invalid try would win with 0.40/0.20 = 2.0. The mean is that of the single RSIs, 1.1,
    // and not mean height over mean contact, which would give about 1.09.
    QTest::newRow("drop jump: best by RSI, invalid left out")
        << QList<Try>{dropHigh, dropInvalid, dropQuick} << 2 << 2 << 31.0 << 0.285
        << ((0.32 / 0.32 + 0.30 / 0.25) / 2);
    // A contact is best when shortest.
    const Try contact300{K::Contact, J::Free, 0, 0.300};
    const Try contact250{K::Contact, J::Free, 0, 0.250};
    // A contact has no height, so mean height and mean RSI have to be missing and not zero.
    QTest::newRow("contact: the shortest is best")
        << QList<Try>{contact300, contact250} << 1 << 2 << None << 0.275 << None;
    // Series: mean height, mean contact time and RSI over the valid series.
    const Try seriesA{K::Series, J::Free, 20, 0.2};
    const Try seriesB{K::Series, J::Free, 24, 0.3};
    const Try seriesInvalid{K::Series, J::Free, 40, 0.1, true};
    // The second valid series wins on height, 24 against 20, although its RSI is lower, 0.8
    // against 1.0. The mean RSI is 0.9.
    QTest::newRow("series: best by mean height, invalid left out")
        << QList<Try>{seriesA, seriesInvalid, seriesB} << 2 << 2 << 22.0 << 0.25
        << ((0.2 / 0.2 + 0.24 / 0.3) / 2);
}

void TestTestDayTable::bestAndMean()
{
    QFETCH(QList<Try>, tries);
    QFETCH(int, best);
    QFETCH(int, validTries);
    QFETCH(double, meanHeight);
    QFETCH(double, meanContact);
    QFETCH(double, meanRsi);

    const DisciplineResult result = ResultOf(summariesOf(tries));
    // Invalid tries stay in the list, which is what lets best count them.
    QCOMPARE(result.tries.size(), tries.size());
    QCOMPARE(result.best, best);
    QCOMPARE(result.validTries, validTries);
    QVERIFY2(same(result.meanHeight, meanHeight),
             qPrintable(QString::number(result.meanHeight.value_or(None))));
    QVERIFY2(same(result.meanContactTime, meanContact),
             qPrintable(QString::number(result.meanContactTime.value_or(None))));
    QVERIFY2(same(result.meanRsi, meanRsi),
             qPrintable(QString::number(result.meanRsi.value_or(None))));
}

void TestTestDayTable::tableGroupsTheDayByAthleteAndKind()
{
    const Athlete anna{QUuid::createUuid(), QStringLiteral("Anna"), std::nullopt, QString()};
    const Athlete ben{QUuid::createUuid(), QStringLiteral("Ben"), std::nullopt, QString()};
    const Athlete away{QUuid::createUuid(), QStringLiteral("Carla"), std::nullopt, QString()};
    using K = MeasurementKind;
    using J = JumpKind;
    QList<MeasurementSummary> day{
        summaryOf({K::SingleJump, J::Drop, 30, 0.25, false, 40}, 5, ben.id),
        summaryOf({K::SingleJump, J::Countermovement, 31}, 1, anna.id),
        summaryOf({K::SingleJump, J::Drop, 28, 0.22, false, 30}, 2, anna.id),
        summaryOf({K::SingleJump, J::Countermovement, 33}, 0, anna.id),
        summaryOf({K::SingleJump, J::Countermovement, 50}, 3, away.id),
        summaryOf({K::SingleJump, J::Countermovement, 50}, 4),
    };
    // The last measurement has no athlete and must not add anyone.
    QCOMPARE(TestDayAthletes({anna, ben, away}, day), (QList<Athlete>{anna, ben, away}));
    // The day's list first, in its order, one without a try too; a deleted
    // one left out; then the others who measured that day.
    const Athlete idle{QUuid::createUuid(), QStringLiteral("Dora"), std::nullopt, QString()};
    QCOMPARE(TestDayAthletes({anna, ben, away, idle}, day,
                             {ben.id, idle.id, QUuid::createUuid(), anna.id}),
             (QList<Athlete>{ben, idle, anna, away}));

    // Carla is not passed in, so her try must not make a row.
    const TestDayTable table = BuildTestDayTable({anna, ben}, day);
    // Drop jumps from two fall heights are two disciplines.
    QCOMPARE(table.disciplines.size(), 3);
    QCOMPARE(DisciplineName(table.disciplines[0]), QStringLiteral("Countermovement Jump"));
    QCOMPARE(DisciplineName(table.disciplines[1]), QStringLiteral("Drop Jump 30 cm"));
    QCOMPARE(DisciplineName(table.disciplines[2]), QStringLiteral("Drop Jump 40 cm"));
    QCOMPARE(table.rows.size(), 2);
    QCOMPARE(table.rows[0].athlete, anna);
    // Oldest first, whatever order the day came in.
    const DisciplineResult& annaCmj = table.rows[0].results[0];
    // The day lists the 31 cm try of minute 1 before the 33 cm try of minute 0, so the 33 comes
    // first only if the tries are sorted by time.
    QCOMPARE(annaCmj.tries.size(), 2);
    QCOMPARE(annaCmj.tries[0].bestHeight, 33.0);
    QCOMPARE(annaCmj.best, 0);
    // Results line up with the table's disciplines by index, so an athlete without a try in one
    // has an empty result there. Anna never dropped from 40 cm.
    QVERIFY(table.rows[0].results[2].tries.isEmpty());
    QCOMPARE(table.rows[1].results[2].tries.size(), 1);
    QVERIFY(table.rows[1].results[0].tries.isEmpty());
}

void TestTestDayTable::rankingSharesPlacesOnEqualScores()
{
    QList<Athlete> team;
    QList<MeasurementSummary> day;
    // Places should come out as 1 for 34, 2 for both 30s and 4 for 28; the shared place uses up
    // the third.
    const QList<double> heights{30, 34, 30, 28};
    for (int i = 0; i < heights.size(); ++i) {
        team << Athlete{QUuid::createUuid(), QStringLiteral("A%1").arg(i), std::nullopt, QString()};
        day << summaryOf({MeasurementKind::SingleJump, JumpKind::Squat, heights[i]}, i,
                         team.last().id);
    }
    // Her better try is invalid: she is ranked by her valid one.
    day << summaryOf({MeasurementKind::SingleJump, JumpKind::Squat, 40, 0, true}, 9, team[3].id);
    const QList<RankedTry> ranking = Ranking(BuildTestDayTable(team, day), 0);
    QCOMPARE(ranking.size(), 4);
    QCOMPARE(ranking[0].athlete.name, QStringLiteral("A1"));
    QCOMPARE(ranking[1].place, 2);
    QCOMPARE(ranking[2].place, 2);
    // Of the two with equal scores, A0 stands before A2, as in the team's order.
    QCOMPARE(ranking[1].athlete.name, QStringLiteral("A0"));
    QCOMPARE(ranking[3].place, 4);
    QCOMPARE(ranking[3].best.bestHeight, 28.0);
}

void TestTestDayTable::csvHasOneLinePerTry()
{
    // Gives the decimal commas expected below. The default locale applies to the whole process, so
    // it also holds for the tests that run afterwards.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The leading "=" would make a spreadsheet read the name as a formula; the expected lines have
    // an apostrophe in front of it.
    const Athlete anna{QUuid::createUuid(), QStringLiteral("=Anna"), std::nullopt, QString()};
    QList<MeasurementSummary> day{
        summaryOf({MeasurementKind::SingleJump, JumpKind::Drop, 30, 0.25, false, 40}, 0, anna.id),
        summaryOf({MeasurementKind::SingleJump, JumpKind::Drop, 32, 0.2, true, 40}, 1, anna.id),
        summaryOf({MeasurementKind::SingleJump, JumpKind::Squat, 30.65625}, 2, anna.id),
    };
    // How sure the try was, in ms; unknown for values kept before.
    day[0].worstUncertaintyNs = 450'000;
    // Nanoseconds come out as milliseconds with three decimals: 2'500'000 becomes 2,500. The squat
    // jump's value is left unset, so its last field is empty.
    day[1].worstUncertaintyNs = 2'500'000;
    const QList<QByteArray> lines = TestDayCsvText(BuildTestDayTable({anna}, day)).split('\n');
    // The header, three tries and the empty piece after the final line break.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QByteArray("Athlet,Art,Fallhöhe,Datum,Sprünge,Kontaktzeit,Flugzeit,Höhe,"
                                  "EKA,RSI,Gültigkeit,Bester,Unsicherheit_ms\r"));
    // Times are local; the test runs in Europe/Berlin (UTC+1 in December).
    QCOMPARE(lines[1], QByteArray("'=Anna,\"Squat Jump\",,\"2026-12-17 10:02:00\",1,,\"0,500\","
                                  "\"30,7\",,,gültig,ja,\r"));
    // The drop jumps follow the squat jump although they were measured earlier, because lines go
    // by discipline first. Numbers with a decimal comma are quoted, since the comma also separates
    // the fields.
    QCOMPARE(lines[2],
             QByteArray("'=Anna,\"Drop Jump 40 cm\",40,\"2026-12-17 10:00:00\",1,\"0,250\","
                        "\"0,495\",\"30,0\",\"0,979\",\"1,20\",gültig,ja,\"0,450\"\r"));
    // An invalid try keeps its line, but the field that marks the best stays empty.
    QVERIFY(lines[3].endsWith(",ungültig,,\"2,500\"\r"));
}

// The report's "Bester Versuch" is the value the ranking goes by, in the
// team table's units: height, a drop jump's RSI, a contact in ms, a series'
// mean height.
void TestTestDayTable::teamReportRanksByTheBestValue()
{
    const Athlete anna{QUuid::createUuid(), QStringLiteral("Anna"), std::nullopt, QString()};
    const QList<MeasurementSummary> day{
        summaryOf({MeasurementKind::SingleJump, JumpKind::Countermovement, 31.04}, 0, anna.id),
        summaryOf({MeasurementKind::SingleJump, JumpKind::Countermovement, 33.46}, 1, anna.id),
        summaryOf({MeasurementKind::SingleJump, JumpKind::Drop, 30, 0.25, false, 40}, 2, anna.id),
        summaryOf({MeasurementKind::Contact, JumpKind::Free, 0, 0.2504}, 3, anna.id),
        summaryOf({MeasurementKind::Series, JumpKind::Free, 24.06, 0.2}, 4, anna.id),
    };
    const TeamReport report = BuildTeamReport(BuildTestDayTable({anna}, day), QDate(2026, 12, 17));
    QStringList best;
    for (const TeamReportSection& section : report.sections) {
        QCOMPARE(section.header.at(2), QStringLiteral("Bester Versuch"));
        // Only Anna measured, so a second row would mean that her tries were not brought together.
        QCOMPARE(section.rows.size(), 1);
        best << section.title + QStringLiteral(": ") + section.rows[0].at(2);
    }
    // Traced from the data: 33.46 cm rounds to 33,5, 0.30/0.25 gives 1,20, 0.2504 s is 250 ms and
    // 24.06 cm rounds to 24,1. The lower countermovement jump of 31.04 cm must not appear.
    QCOMPARE(best, (QStringList{u"Countermovement Jump: 33,5"_qs, u"Drop Jump 40 cm: 1,20"_qs,
                                u"Kontaktzeit: 250"_qs, u"Sprungserie: 24,1"_qs}));
}

QTEST_GUILESS_MAIN(TestTestDayTable)
#include "test_testdaytable.moc"
