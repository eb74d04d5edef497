/*
 * Checks the reactive strength index, jump height divided by contact time, and the profile built
 * from it over several fall heights, against values worked by hand. The profile groups tries by
 * fall height, keeps the best valid one of each group and names the fall height with the highest
 * index. Each data function fills the rows that the test of the same name then runs through.
 * Results that may be missing are compared as optionals, so "no value" is an expected result of
 * its own.
 */
#include "dropjumpprofile.h"

#include "optionalvalue.h"

#include <QTest>

#include <cmath>

// Lets lists of tries and levels travel through data columns; std::optional<double> is declared in
// optionalvalue.h.
Q_DECLARE_METATYPE(QList<DropJumpTry>)
Q_DECLARE_METATYPE(QList<DropJumpLevel>)

class TestDropJumpProfile : public QObject
{
    Q_OBJECT

private slots:
    void reactiveStrengthIndex_data();
    void reactiveStrengthIndex();
    void profile_data();
    void profile();
};

void TestDropJumpProfile::reactiveStrengthIndex_data()
{
    QTest::addColumn<double>("contact");
    QTest::addColumn<double>("flight");
    QTest::addColumn<std::optional<double>>("expected");

    // h = 9,81 · 0,5² / 8 = 0,3065625 m; / 0,2 s.
    QTest::newRow("tc 0,20 s, tf 0,50 s") << 0.20 << 0.50 << std::optional<double>(1.5328125);
    // h = 9,81 · 0,48² / 8 = 0,282528 m; / 0,18 s.
    QTest::newRow("tc 0,18 s, tf 0,48 s") << 0.18 << 0.48 << std::optional<double>(1.5696);
    // No flight is still a result: height 0 divided by 0,2 s gives 0. No contact, in the next row,
    // would divide by zero and so has no value.
    QTest::newRow("no flight") << 0.20 << 0.0 << std::optional<double>(0.0);
    QTest::newRow("no contact") << 0.0 << 0.50 << std::optional<double>();
    // Squaring would hide the sign and give 0,0122625 m / 0,20 s = 0,0613125, so the sign has to
    // be checked before the formula.
    QTest::newRow("negative flight") << 0.20 << -0.1 << std::optional<double>();
}

void TestDropJumpProfile::reactiveStrengthIndex()
{
    QFETCH(double, contact);
    QFETCH(double, flight);
    QFETCH(std::optional<double>, expected);
    // The expected values are exact decimals, so the tolerance only has to absorb floating-point
    // rounding.
    COMPARE_VALUE(ReactiveStrengthIndexFromTimes(contact, flight), expected, 1e-12);
}

void TestDropJumpProfile::profile_data()
{
    QTest::addColumn<QList<DropJumpTry>>("tries");
    QTest::addColumn<QList<DropJumpLevel>>("expected");
    QTest::addColumn<std::optional<double>>("optimal");

    // RSI = (9,81 · tf² / 8) / tc:
    //   60 cm: 0,30/0,55 → 0,3709406 m / 0,30 = 1,2364688
    //   20 cm: 0,20/0,50 → 0,3065625 / 0,20 = 1,5328125;
    //          0,18/0,48 → 0,282528 / 0,18 = 1,5696 (lower, but quicker: the best)
    //   40 cm: 0,22/0,54 → 0,3575745 / 0,22 = 1,6253386;
    //          0,15/0,60 → 2,943, but invalid.
    QTest::newRow("three fall heights") << QList<DropJumpTry>{{60, 0.30, 0.55, true},
                                                              {20, 0.20, 0.50, true},
                                                              {40, 0.22, 0.54, true},
                                                              {20, 0.18, 0.48, true},
                                                              {40, 0.15, 0.60, false}}
                                        << QList<DropJumpLevel>{{20, 1.5696, 0.18, 0.282528},
                                                                {40, 1.6253386, 0.22, 0.3575745},
                                                                {60, 1.2364688, 0.30, 0.3709406}}
                                        << std::optional<double>(40);

    // 0,25/0,50 from 50 and from 30 cm: the same RSI, 1,22625.
    QTest::newRow("equal best RSI: the lower fall height")
        << QList<DropJumpTry>{{50, 0.25, 0.50, true}, {30, 0.25, 0.50, true}}
        << QList<DropJumpLevel>{{30, 1.22625, 0.25, 0.3065625}, {50, 1.22625, 0.25, 0.3065625}}
        << std::optional<double>(30);

    // 40 and 40,04 cm are one box; the second try is the better.
    QTest::newRow("fall heights to the millimetre")
        << QList<DropJumpTry>{{40, 0.20, 0.50, true}, {40.04, 0.18, 0.48, true}}
        << QList<DropJumpLevel>{{40, 1.5696, 0.18, 0.282528}} << std::optional<double>(40);

    // The try without contact has the longer flight but no index, so it must neither win the level
    // nor make it disappear.
    QTest::newRow("a try without contact is left out")
        << QList<DropJumpTry>{{40, 0.0, 0.60, true}, {40, 0.20, 0.50, true}}
        << QList<DropJumpLevel>{{40, 1.5328125, 0.20, 0.3065625}} << std::optional<double>(40);

    // Counted as valid, these would give 1,5328125 and 1,5696; with both invalid not even an empty
    // level remains, and there is no optimum.
    QTest::newRow("only invalid tries")
        << QList<DropJumpTry>{{40, 0.20, 0.50, false}, {60, 0.18, 0.48, false}}
        << QList<DropJumpLevel>{} << std::optional<double>();

    QTest::newRow("no tries") << QList<DropJumpTry>{} << QList<DropJumpLevel>{}
                              << std::optional<double>();
}

void TestDropJumpProfile::profile()
{
    QFETCH(QList<DropJumpTry>, tries);
    QFETCH(QList<DropJumpLevel>, expected);
    QFETCH(std::optional<double>, optimal);

    const DropJumpProfile profile = DropJumpProfileOf(tries);
    // Checked first, since a failed QCOMPARE leaves the function and the loop below indexes both
    // lists by the expected size.
    QCOMPARE(profile.levels.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const DropJumpLevel& level = profile.levels[i];
        QCOMPARE(level.fallHeightCm, expected[i].fallHeightCm);
        // The expected index is rounded to seven decimals, as 1,2364688 for 1,23646875, hence the
        // tolerance.
        QVERIFY2(std::fabs(level.bestRsi - expected[i].bestRsi) < 1e-6,
                 qPrintable(QString::number(level.bestRsi, 'g', 10)));
        // Contact and height must come from the same best try: at 20 cm, 0,18 s goes with 0,282528
        // m, not with the other try's greater 0,3065625 m.
        QCOMPARE(level.contact, expected[i].contact);
        QVERIFY2(std::fabs(level.heightMetres - expected[i].heightMetres) < 1e-6,
                 qPrintable(QString::number(level.heightMetres, 'g', 10)));
    }
    // The optimum is one of the fall heights entered, not a computed value, so no tolerance is
    // given.
    COMPARE_VALUE(profile.optimalFallHeightCm, optimal, 0.0);
}

// The calculations need neither an event loop nor an application object.
QTEST_APPLESS_MAIN(TestDropJumpProfile)
#include "test_dropjumpprofile.moc"
