/*
 * Checks, with data-driven Qt tests, how jump tries are reduced to the best valid height and how
 * two sets of tries are compared as a ratio, a relative share or a left-right asymmetry. Each
 * _data function fills a table, and Qt Test runs the slot of the same name once per row, fetching
 * the columns by name. An empty std::optional stands for a comparison without a result, because a
 * side has no valid try or the divisor would be 0.
 */
#include "kindscompared.h"

#include "optionalvalue.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<HeightTry>)
Q_DECLARE_METATYPE(StrongerLeg)

namespace {

// Higher than the valid tries it shares a list with, so code that ignored the flag would pick 45
// and fail the row.
const HeightTry Invalid45{45, false};

} // namespace

class TestKindsCompared : public QObject
{
    Q_OBJECT

private slots:
    void bestValidHeight_data();
    void bestValidHeight();
    void eccentricUtilisation_data();
    void eccentricUtilisation();
    void armSwing_data();
    void armSwing();
    void asymmetry_data();
    void asymmetry();
};

void TestKindsCompared::bestValidHeight_data()
{
    QTest::addColumn<QList<HeightTry>>("tries");
    QTest::addColumn<std::optional<double>>("expected");

    // The best valid try stands last: taking the first valid one would give 38, ignoring the flag
    // 45.
    QTest::newRow("highest valid")
        << QList<HeightTry>{{38, true}, Invalid45, {40, true}} << std::optional<double>(40);
    // Without a valid try the result is empty, not 0, because 0 cm can itself be a valid height.
    QTest::newRow("only invalid") << QList<HeightTry>{Invalid45} << std::optional<double>();
    QTest::newRow("none") << QList<HeightTry>{} << std::optional<double>();
}

void TestKindsCompared::bestValidHeight()
{
    QFETCH(QList<HeightTry>, tries);
    QFETCH(std::optional<double>, expected);
    // The best height is one of the given tries and involves no arithmetic, so no rounding is
    // allowed for.
    COMPARE_VALUE(BestValidHeight(tries), expected, 0.0);
}

void TestKindsCompared::eccentricUtilisation_data()
{
    QTest::addColumn<QList<HeightTry>>("counterMovement");
    QTest::addColumn<QList<HeightTry>>("squat");
    QTest::addColumn<std::optional<double>>("expected");

    // Best valid CMJ 40 (the invalid 45 does not count), best SJ 36: 40/36.
    QTest::newRow("best valid tries")
        << QList<HeightTry>{{38, true}, {40, true}, Invalid45}
        << QList<HeightTry>{{35, true}, {36, true}} << std::optional<double>(40.0 / 36.0);
    // 30 / 32 = 0.9375: a ratio below 1 is a proper result and is neither clamped nor dropped.
    QTest::newRow("squat jump higher")
        << QList<HeightTry>{{30, true}} << QList<HeightTry>{{32, true}}
        << std::optional<double>(0.9375);
    // A height of 36 was recorded but is invalid, so the divisor is missing; ignoring the flag
    // would give 40 / 36.
    QTest::newRow("no valid squat jump")
        << QList<HeightTry>{{40, true}} << QList<HeightTry>{{36, false}} << std::optional<double>();
    QTest::newRow("no counter-movement jump")
        << QList<HeightTry>{} << QList<HeightTry>{{36, true}} << std::optional<double>();
    // This try of 0 cm is valid, so both sides have a best height; the result is empty because 40
    // / 0 has no value.
    QTest::newRow("squat jump of 0 cm")
        << QList<HeightTry>{{40, true}} << QList<HeightTry>{{0, true}} << std::optional<double>();
}

void TestKindsCompared::eccentricUtilisation()
{
    QFETCH(QList<HeightTry>, counterMovement);
    QFETCH(QList<HeightTry>, squat);
    QFETCH(std::optional<double>, expected);
    COMPARE_VALUE(EccentricUtilisationRatio(counterMovement, squat), expected, 1e-12);
}

void TestKindsCompared::armSwing_data()
{
    QTest::addColumn<QList<HeightTry>>("withArms");
    QTest::addColumn<QList<HeightTry>>("counterMovement");
    QTest::addColumn<std::optional<double>>("expected");

    // (46 − 40) / 40 = 0,15; the invalid 45 CMJ would give 0,0222.
    QTest::newRow("best valid tries")
        << QList<HeightTry>{{44, true}, {46, true}} << QList<HeightTry>{{40, true}, Invalid45}
        << std::optional<double>(0.15);
    // (38 − 40) / 40.
    QTest::newRow("arms lower") << QList<HeightTry>{{38, true}} << QList<HeightTry>{{40, true}}
                                << std::optional<double>(-0.05);
    QTest::newRow("no jump with arms")
        << QList<HeightTry>{{46, false}} << QList<HeightTry>{{40, true}} << std::optional<double>();
    QTest::newRow("no counter-movement jump")
        << QList<HeightTry>{{46, true}} << QList<HeightTry>{} << std::optional<double>();
    QTest::newRow("counter-movement jump of 0 cm")
        << QList<HeightTry>{{46, true}} << QList<HeightTry>{{0, true}} << std::optional<double>();
}

void TestKindsCompared::armSwing()
{
    QFETCH(QList<HeightTry>, withArms);
    QFETCH(QList<HeightTry>, counterMovement);
    QFETCH(std::optional<double>, expected);
    // The second argument is the base of the share. With the arguments swapped, the first row
    // would give (40 − 46) / 46 = −0.1304 instead of 0.15.
    COMPARE_VALUE(ArmSwingShare(withArms, counterMovement), expected, 1e-12);
}

void TestKindsCompared::asymmetry_data()
{
    QTest::addColumn<QList<HeightTry>>("left");
    QTest::addColumn<QList<HeightTry>>("right");
    // Where this is false, percent and stronger are only fillers: the test returns before
    // comparing them.
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<double>("percent");
    QTest::addColumn<StrongerLeg>("stronger");

    // 100 · (22 − 18,7) / 22 = 15 %; the invalid 25 on the right does not count.
    QTest::newRow("left stronger")
        << QList<HeightTry>{{20, true}, {22, true}} << QList<HeightTry>{{18.7, true}, {25, false}}
        << true << 15.0 << StrongerLeg::Left;
    // 100 · (24 − 18) / 24 = 25 %: divided by the stronger, not the left.
    QTest::newRow("right stronger") << QList<HeightTry>{{18, true}} << QList<HeightTry>{{24, true}}
                                    << true << 25.0 << StrongerLeg::Right;
    // No difference is still a result: 100 · (20 − 20) / 20 = 0 %, with neither leg named as
    // stronger.
    QTest::newRow("equal") << QList<HeightTry>{{20, true}} << QList<HeightTry>{{20, true}} << true
                           << 0.0 << StrongerLeg::Neither;
    QTest::newRow("no valid right") << QList<HeightTry>{{20, true}} << QList<HeightTry>{{22, false}}
                                    << false << 0.0 << StrongerLeg::Neither;
    QTest::newRow("no left") << QList<HeightTry>{} << QList<HeightTry>{{22, true}} << false << 0.0
                             << StrongerLeg::Neither;
    // Equal legs again, but the stronger height is the divisor and is 0 here, so there is no
    // percentage, unlike the row with 20 on both sides.
    QTest::newRow("both 0 cm") << QList<HeightTry>{{0, true}} << QList<HeightTry>{{0, true}}
                               << false << 0.0 << StrongerLeg::Neither;
}

void TestKindsCompared::asymmetry()
{
    QFETCH(QList<HeightTry>, left);
    QFETCH(QList<HeightTry>, right);
    QFETCH(bool, hasValue);
    QFETCH(double, percent);
    QFETCH(StrongerLeg, stronger);

    const std::optional<LegAsymmetry> asymmetry = LegAsymmetryOf(left, right);
    // This has to come before the dereferences below: QCOMPARE leaves the function on a mismatch,
    // so they are reached only when a value exists.
    QCOMPARE(asymmetry.has_value(), hasValue);
    if (!hasValue)
        return;
    QVERIFY2(std::fabs(asymmetry->percent - percent) < 1e-9,
             qPrintable(QString::number(asymmetry->percent, 'g', 10)));
    QCOMPARE(asymmetry->stronger, stronger);
}

// Generates a main() without an application object, which is enough here as nothing needs an event
// loop.
QTEST_APPLESS_MAIN(TestKindsCompared)
#include "test_kindscompared.moc"
