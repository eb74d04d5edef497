/*
 * Checks how the spread of tries within a day and the spread of bests across a team become two
 * thresholds, and how a change between days is judged against them. The typical error pools the
 * deviations within days, the minimal detectable change (MDC) multiplies it by 1.96 · √2, and the
 * smallest worthwhile change (SWC) is 0.2 times the team's SD. A change counts as real only if its
 * size is above both. The tables check each step alone; the two season tests run the whole chain
 * on the shared Season list.
 */
#include "realchange.h"

#include "optionalvalue.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<SeasonDay>)
Q_DECLARE_METATYPE(ChangeVerdict)

namespace {

SeasonDay day(int month, int dayOfMonth, const QList<double>& values)
{
    // The expected dates in season() spell out the same year and have to change together with this
    // one.
    return SeasonDay{QDate(2024, month, dayOfMonth), values};
}

// A small season of one athlete on one test (cm), given out of order and
// with a day without tries:
//   1 Mar 30, 32  mean 31, squared deviations 1 + 1 = 2, best 32
//   8 Mar 33, 35  squared deviations 2, best 35
//  15 Mar 36, 34  squared deviations 2, best 36
//  22 Mar 40      one try: adds nothing to the typical error, best 40
//  29 Mar 31      one try, best 31
// TE = √((2 + 2 + 2) / (1 + 1 + 1)) = √2 = 1,4142 from 6 tries on 3 days,
// MDC = 1,96 · √2 · √2 = 3,92.
const QList<SeasonDay> Season{day(3, 15, {36, 34}), day(3, 1, {30, 32}), day(3, 22, {40}),
                              day(3, 8, {33, 35}),  day(3, 25, {}),      day(3, 29, {31})};

// The team's bests: mean 34, squared deviations 16 + 4 + 0 + 4 + 16 = 40,
// SD (n − 1) = √(40 / 4) = √10, SWC = 0,2 · √10 = 0,63246.
const QList<double> TeamOfFive{30, 32, 34, 36, 38};

// Sets the value alone and leaves the other members as they are by default, because the verdicts
// in judge() are to follow from the values.
ExplainedFigure figure(std::optional<double> value)
{
    ExplainedFigure f;
    f.value = value;
    return f;
}

} // namespace

class TestRealChange : public QObject
{
    Q_OBJECT

private slots:
    void typicalError_data();
    void typicalError();
    void minimalDetectableChange_data();
    void minimalDetectableChange();
    void smallestWorthwhileChange_data();
    void smallestWorthwhileChange();
    void judge_data();
    void judge();
    void season();
    void seasonWithoutWorthwhileChange();
};

void TestRealChange::typicalError_data()
{
    QTest::addColumn<QList<SeasonDay>>("days");
    QTest::addColumn<std::optional<double>>("expected");
    // Counts only tries from days with at least two. Season holds 8 tries, but the 40 and the 31
    // stand alone on their days, which leaves 6.
    QTest::addColumn<int>("tries");
    // The part of the explanation that names the counts; an empty text skips that check in rows
    // without a value.
    QTest::addColumn<QString>("counts");

    QTest::newRow("season") << Season << std::optional<double>(std::sqrt(2.0)) << 6
                            << QStringLiteral("aus 6 Versuchen an 3 Tagen");
    // 10, 12, 14: squared deviations 8 over 2; 20, 21: 0,5 over 1.
    // Pooled: √(8,5 / 3) = 1,68325 (the mean of the two SDs would be 1,354,
    // the root of the mean variance 1,5).
    QTest::newRow("days weighed by their tries")
        << QList<SeasonDay>{day(4, 1, {10, 12, 14}), day(4, 2, {20, 21})}
        << std::optional<double>(std::sqrt(8.5 / 3)) << 5
        << QStringLiteral("aus 5 Versuchen an 2 Tagen");
    // The days differ by 2 cm, yet the error is 0: only differences within a day enter. It is a
    // value of 0, not an empty result, because there are 1 + 2 = 3 degrees of freedom.
    QTest::newRow("equal tries") << QList<SeasonDay>{day(4, 1, {25, 25}), day(4, 2, {27, 27, 27})}
                                 << std::optional<double>(0.0) << 5
                                 << QStringLiteral("aus 5 Versuchen an 2 Tagen");
    // 28, 30, 32: squared deviations 8 over 2; the other day adds nothing.
    QTest::newRow("one day with tries to compare")
        << QList<SeasonDay>{day(4, 1, {28, 30, 32}), day(4, 2, {31})} << std::optional<double>(2.0)
        << 3 << QStringLiteral("aus 3 Versuchen an einem Tag");
    // A single try leaves n − 1 = 0 degrees of freedom, so both days drop out and the pooled
    // variance would be 0 / 0: no value, and a count of 0.
    QTest::newRow("one try a day") << QList<SeasonDay>{day(4, 1, {30}), day(4, 2, {31})}
                                   << std::optional<double>() << 0 << QString();
    QTest::newRow("no days") << QList<SeasonDay>{} << std::optional<double>() << 0 << QString();
}

void TestRealChange::typicalError()
{
    QFETCH(QList<SeasonDay>, days);
    QFETCH(std::optional<double>, expected);
    QFETCH(int, tries);
    QFETCH(QString, counts);

    const ExplainedFigure te = TypicalError(days);
    COMPARE_VALUE(te.value, expected, 1e-12);
    QCOMPARE(te.valueCount, tries);
    // An explanation is required even when there is no value.
    QVERIFY(!te.how.isEmpty());
    if (!counts.isEmpty())
        QVERIFY2(te.how.contains(counts), qPrintable(te.how));
}

void TestRealChange::minimalDetectableChange_data()
{
    QTest::addColumn<QList<SeasonDay>>("days");
    QTest::addColumn<std::optional<double>>("expected");
    QTest::addColumn<QString>("counts");

    QTest::newRow("season") << Season << std::optional<double>(3.92)
                            << QStringLiteral("aus 6 Versuchen an 3 Tagen");
    // 1,96 · √2 · √(8,5 / 3) = 4,6657.
    QTest::newRow("days weighed by their tries")
        << QList<SeasonDay>{day(4, 1, {10, 12, 14}), day(4, 2, {20, 21})}
        << std::optional<double>(1.96 * std::sqrt(2.0) * std::sqrt(8.5 / 3))
        << QStringLiteral("aus 5 Versuchen an 2 Tagen");
    // 1,96 · √2 · 2 = 5,5437.
    QTest::newRow("one day with tries to compare")
        << QList<SeasonDay>{day(4, 1, {28, 30, 32}), day(4, 2, {31})}
        << std::optional<double>(1.96 * std::sqrt(2.0) * 2.0)
        << QStringLiteral("aus 3 Versuchen an einem Tag");
    // There is no typical error to multiply, so this figure is empty too.
    QTest::newRow("one try a day") << QList<SeasonDay>{day(4, 1, {30}), day(4, 2, {31})}
                                   << std::optional<double>() << QString();
}

void TestRealChange::minimalDetectableChange()
{
    QFETCH(QList<SeasonDay>, days);
    QFETCH(std::optional<double>, expected);
    QFETCH(QString, counts);

    const ExplainedFigure mdc = MinimalDetectableChange(days);
    COMPARE_VALUE(mdc.value, expected, 1e-12);
    // Compared with TypicalError itself rather than a column, so that both figures are held to the
    // same set of tries.
    QCOMPARE(mdc.valueCount, TypicalError(days).valueCount);
    QVERIFY(!mdc.how.isEmpty());
    // The explanation has to be this figure's own, not the typical error's text passed on.
    QVERIFY(mdc.how != TypicalError(days).how);
    if (!counts.isEmpty())
        QVERIFY2(mdc.how.contains(counts), qPrintable(mdc.how));
}

void TestRealChange::smallestWorthwhileChange_data()
{
    QTest::addColumn<QList<double>>("bests");
    QTest::addColumn<std::optional<double>>("expected");
    QTest::addColumn<QString>("count");

    QTest::newRow("five athletes") << TeamOfFive << std::optional<double>(0.2 * std::sqrt(10.0))
                                   << QStringLiteral("5 Athleten");
    // Squared deviations 1600 + 400 + 0 + 400 + 1600 = 4000, SD √1000.
    QTest::newRow("wide spread") << QList<double>{10, 30, 50, 70, 90}
                                 << std::optional<double>(0.2 * std::sqrt(1000.0))
                                 << QStringLiteral("5 Athleten");
    // Mean 35, squared deviations 25 · 4 + 0 + 0 = 100 over 5: SD √20.
    QTest::newRow("six athletes") << QList<double>{30, 40, 30, 40, 35, 35}
                                  << std::optional<double>(0.2 * std::sqrt(20.0))
                                  << QStringLiteral("6 Athleten");
    // Four bests do have an SD, but the result is held back: with five athletes there is a value,
    // with four there is none. The explanation still has to name the count.
    QTest::newRow("four athletes")
        << QList<double>{30, 32, 34, 36} << std::optional<double>() << QStringLiteral("4 Athleten");
    QTest::newRow("nobody") << QList<double>{} << std::optional<double>()
                            << QStringLiteral("0 Athleten");
}

void TestRealChange::smallestWorthwhileChange()
{
    QFETCH(QList<double>, bests);
    QFETCH(std::optional<double>, expected);
    QFETCH(QString, count);

    const ExplainedFigure swc = SmallestWorthwhileChange(bests);
    COMPARE_VALUE(swc.value, expected, 1e-12);
    // Unlike the count of the typical error, this one does not fall to 0 when the value is empty:
    // four athletes give no value but a count of 4.
    QCOMPARE(swc.valueCount, bests.size());
    QVERIFY2(swc.how.contains(count), qPrintable(swc.how));
}

void TestRealChange::judge_data()
{
    QTest::addColumn<double>("change");
    QTest::addColumn<std::optional<double>>("swc");
    QTest::addColumn<std::optional<double>>("mdc");
    QTest::addColumn<ChangeVerdict>("verdict");

    const std::optional<double> swc = 0.2 * std::sqrt(10.0);       // 0,632
    // Lies above the MDC of 3.92, so that a change of 4.0 can pass the MDC and still fail the SWC.
    const std::optional<double> wideSwc = 0.2 * std::sqrt(1000.0); // 6,325
    const std::optional<double> mdc = 3.92;

    QTest::newRow("above both") << 4.0 << swc << mdc << ChangeVerdict::Real;
    // The size decides, not the sign: 4.0 is above 3.92 and 0.632, so a loss is as real as a gain.
    QTest::newRow("a loss above both") << -4.0 << swc << mdc << ChangeVerdict::Real;
    QTest::newRow("above SWC, below MDC") << 3.0 << swc << mdc << ChangeVerdict::WithinNoise;
    QTest::newRow("above MDC, below SWC") << 4.0 << wideSwc << mdc << ChangeVerdict::WithinNoise;
    // Reaching the threshold is not enough, it has to be exceeded. Change and MDC come from the
    // same literal 3.92, so the two are exactly equal and rounding cannot blur the case.
    QTest::newRow("equal to MDC") << 3.92 << swc << mdc << ChangeVerdict::WithinNoise;
    QTest::newRow("no change") << 0.0 << swc << mdc << ChangeVerdict::WithinNoise;
    // Even a change of 100, far above the MDC, is not called real while one threshold is missing.
    QTest::newRow("SWC missing") << 100.0 << std::optional<double>() << mdc
                                 << ChangeVerdict::Unknown;
    // At 0.1 the change is below the MDC and could not be real with any SWC, but the verdict is
    // still Unknown: a missing threshold takes precedence over the comparison.
    QTest::newRow("SWC missing, small change")
        << 0.1 << std::optional<double>() << mdc << ChangeVerdict::Unknown;
    QTest::newRow("MDC missing") << 100.0 << swc << std::optional<double>()
                                 << ChangeVerdict::Unknown;
}

void TestRealChange::judge()
{
    QFETCH(double, change);
    QFETCH(std::optional<double>, swc);
    QFETCH(std::optional<double>, mdc);
    QFETCH(ChangeVerdict, verdict);
    QCOMPARE(JudgeChange(change, figure(swc), figure(mdc)), verdict);
}

void TestRealChange::season()
{
    // The team's bests are a separate input; the athlete's own daily bests do not enter the SWC.
    const SeasonChanges season = SeasonChangesOf(Season, TeamOfFive);
    COMPARE_VALUE(season.typicalError.value, std::optional<double>(std::sqrt(2.0)), 1e-12);
    COMPARE_VALUE(season.minimalDetectableChange.value, std::optional<double>(3.92), 1e-12);
    COMPARE_VALUE(season.smallestWorthwhileChange.value,
                  std::optional<double>(0.2 * std::sqrt(10.0)), 1e-12);

    // By date, the day without tries left out. Changes from the day before:
    // +3 (above SWC 0,63, not above MDC 3,92), +1, +4 (above both), −9.
    struct Expected
    {
        QDate date;
        double best;
        // Empty on the first day, which has no earlier day to compare with; its verdict is
        // therefore Unknown although both thresholds exist.
        std::optional<double> change;
        ChangeVerdict verdict;
    };
    // As 25 March has no tries, 29 March is compared with 22 March: 31 − 40 = −9.
    const QList<Expected> expected{
        {QDate(2024, 3, 1), 32, std::nullopt, ChangeVerdict::Unknown},
        {QDate(2024, 3, 8), 35, 3.0, ChangeVerdict::WithinNoise},
        {QDate(2024, 3, 15), 36, 1.0, ChangeVerdict::WithinNoise},
        {QDate(2024, 3, 22), 40, 4.0, ChangeVerdict::Real},
        {QDate(2024, 3, 29), 31, -9.0, ChangeVerdict::Real},
    };
    // Has to precede the loop, which indexes both lists up to the expected size: a mismatch ends
    // the test here, before an index can run out of range.
    QCOMPARE(season.days.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(season.days[i].date, expected[i].date);
        // A best is one of the tries, so it is compared without the tolerance that the computed
        // changes get.
        QCOMPARE(season.days[i].best, expected[i].best);
        COMPARE_VALUE(season.days[i].change, expected[i].change, 1e-12);
        QCOMPARE(season.days[i].verdict, expected[i].verdict);
    }
}

void TestRealChange::seasonWithoutWorthwhileChange()
{
    // Four athletes: no SWC, so even the jump of 4 cm and the loss of 9 cm are
    // shown neither as real nor as noise.
    const SeasonChanges season = SeasonChangesOf(Season, {30, 32, 34, 36});
    QVERIFY(!season.smallestWorthwhileChange.value);
    // Since the MDC exists, the Unknown verdicts below can be put down to the missing SWC.
    QVERIFY(season.minimalDetectableChange.value);
    QCOMPARE(season.days.size(), 5);
    for (const DayChange& day : season.days)
        QCOMPARE(day.verdict, ChangeVerdict::Unknown);
    // Only the verdict is withheld; the change itself is still reported.
    COMPARE_VALUE(season.days.last().change, std::optional<double>(-9.0), 1e-12);
}

QTEST_APPLESS_MAIN(TestRealChange)
#include "test_realchange.moc"
