/*
 * Checks a stiffness in kN/m derived from body mass, contact time and flight time, for single
 * jumps and as the mean over a series. The row comments work the values out in N/m; the columns
 * hold them divided by 1000 and rounded to four decimals, which is why the comparisons allow 1e-4.
 * The two jumps of the mean also appear in the single-jump table, so the mean can be traced back
 * to them.
 */
#include "legstiffness.h"

#include "optionalvalue.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(JumpTimes)

class TestLegStiffness : public QObject
{
    Q_OBJECT

private slots:
    void perJump_data();
    void perJump();
    void workedValueRoundsTo30_2();
    void meanOverTheSeries_data();
    void meanOverTheSeries();
};

void TestLegStiffness::perJump_data()
{
    QTest::addColumn<std::optional<double>>("bodyMass");
    QTest::addColumn<JumpTimes>("jump");
    QTest::addColumn<std::optional<double>>("expected");

    // 70 · π · 0,48 / (0,0324 · (0,48/π − 0,045)) = 105,558 / (0,0324 · 0,107789)
    // = 105,558 / 0,00349236 = 30 225 N/m.
    QTest::newRow("70 kg, tf 0,30 s, tc 0,18 s")
        << std::optional<double>(70) << JumpTimes{0.18, 0.30} << std::optional<double>(30.2253);
    // 80 · π · 0,7 / (0,04 · (0,7/π − 0,05)) = 175,929 / (0,04 · 0,172817)
    // = 175,929 / 0,00691268 = 25 450 N/m.
    QTest::newRow("80 kg, tf 0,50 s, tc 0,20 s")
        << std::optional<double>(80) << JumpTimes{0.20, 0.50} << std::optional<double>(25.4502);
    // Twice the mass, twice the stiffness.
    QTest::newRow("140 kg, tf 0,30 s, tc 0,18 s")
        << std::optional<double>(140) << JumpTimes{0.18, 0.30} << std::optional<double>(60.4506);
    QTest::newRow("no body mass") << std::optional<double>() << JumpTimes{0.18, 0.30}
                                  << std::optional<double>();
    // The formula would give 0 kN/m for a mass of 0; the result has to be empty instead, as with
    // no mass at all.
    QTest::newRow("body mass 0") << std::optional<double>(0) << JumpTimes{0.18, 0.30}
                                 << std::optional<double>();
    // The contact time enters the denominator squared, so 0 would mean a division by 0.
    QTest::newRow("no contact time")
        << std::optional<double>(70) << JumpTimes{0.0, 0.30} << std::optional<double>();
}

void TestLegStiffness::perJump()
{
    QFETCH(std::optional<double>, bodyMass);
    QFETCH(JumpTimes, jump);
    QFETCH(std::optional<double>, expected);
    COMPARE_VALUE(LegStiffness(bodyMass, jump), expected, 1e-4);
}

void TestLegStiffness::workedValueRoundsTo30_2()
{
    const std::optional<double> k = LegStiffness(70.0, JumpTimes{0.18, 0.30});
    // Guards the dereference below: QVERIFY leaves the function if there is no value.
    QVERIFY(k);
    // 30.2253 · 10 = 302.253, rounded to 302 and divided by 10, gives 30.2.
    QCOMPARE(std::round(*k * 10) / 10, 30.2);
}

void TestLegStiffness::meanOverTheSeries_data()
{
    QTest::addColumn<QList<JumpTimes>>("jumps");
    QTest::addColumn<std::optional<double>>("bodyMass");
    QTest::addColumn<std::optional<double>>("expected");

    // 70 kg: 30,2253 kN/m for tc 0,18 / tf 0,30 and 70/80 · 25,4502 = 22,2689
    // for tc 0,20 / tf 0,50; their mean 26,2471.
    QTest::newRow("two jumps") << QList<JumpTimes>{{0.18, 0.30}, {0.20, 0.50}}
                               << std::optional<double>(70) << std::optional<double>(26.2471);
    // A jump without contact time has no stiffness and is left out of the mean.
    QTest::newRow("a jump without contact is left out")
        << QList<JumpTimes>{{0.18, 0.30}, {0.0, 0.50}} << std::optional<double>(70)
        << std::optional<double>(30.2253);
    // Without a mass neither jump has a stiffness, so nothing is left to average and the mean is
    // empty, not 0.
    QTest::newRow("no body mass") << QList<JumpTimes>{{0.18, 0.30}, {0.20, 0.50}}
                                  << std::optional<double>() << std::optional<double>();
    QTest::newRow("empty series") << QList<JumpTimes>{} << std::optional<double>(70)
                                  << std::optional<double>();
}

void TestLegStiffness::meanOverTheSeries()
{
    QFETCH(QList<JumpTimes>, jumps);
    QFETCH(std::optional<double>, bodyMass);
    QFETCH(std::optional<double>, expected);

    JumpSeries series;
    series.jumps = jumps;
    // The expected means rest on the jump times and the mass alone: the first row's jumps add up
    // to 0.48 + 0.70 = 1.18 s, and these 10 s must not change its 26.2471.
    series.seconds = 10;
    series.bodyMassKg = bodyMass;
    COMPARE_VALUE(MeanLegStiffness(series), expected, 1e-4);
}

QTEST_APPLESS_MAIN(TestLegStiffness)
#include "test_legstiffness.moc"
