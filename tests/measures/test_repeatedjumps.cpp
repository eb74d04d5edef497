#include "repeatedjumps.h"

#include "optionalvalue.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(JumpSeries)
Q_DECLARE_METATYPE(QList<WindowPower>)

namespace {

// g² with g = 9,81 m/s², the factor of every power below.
constexpr double G2 = 9.81 * 9.81; // 96,2361

QList<JumpTimes> repeat(int count, double contact, double flight)
{
    return QList<JumpTimes>(count, JumpTimes{contact, flight});
}

JumpSeries seriesOf(const QList<JumpTimes>& jumps, double seconds)
{
    JumpSeries series;
    series.jumps = jumps;
    series.seconds = seconds;
    return series;
}

WindowPower window(double start, double seconds, int jumps, std::optional<double> power)
{
    return WindowPower{start, seconds, jumps, power};
}

} // namespace

class TestRepeatedJumps : public QObject
{
    Q_OBJECT

private slots:
    void power_data();
    void power();
    void powerRoundsToTheWorkedValue();
    void windows_data();
    void windows();
    void fatigue_data();
    void fatigue();
};

void TestRepeatedJumps::power_data()
{
    QTest::addColumn<JumpSeries>("series");
    QTest::addColumn<std::optional<double>>("expected");

    // Tf = 7,5 s, T = 15 s, n = 15: g² · 7,5 · 15 / (4 · 15 · 7,5) = g² / 4.
    QTest::newRow("15 jumps, 7,5 s flight in 15 s")
        << seriesOf(repeat(15, 0.5, 0.5), 15.0) << std::optional<double>(G2 / 4); // 24,059
    // g² · 0,5 · 0,7 / (4 · 1 · 0,2) = 42,1033.
    QTest::newRow("one jump") << seriesOf(repeat(1, 0.2, 0.5), 0.7)
                              << std::optional<double>(G2 * 0.35 / 0.8);
    // The jumps take 1,5 s, the series 1,75 s (standing at the end): T is the
    // measured time. g² · 1 · 1,75 / (4 · 2 · 0,75) = 28,0689.
    QTest::newRow("series time longer than the jumps")
        << seriesOf(repeat(2, 0.25, 0.5), 1.75) << std::optional<double>(G2 * 1.75 / 6.0);
    QTest::newRow("empty series") << seriesOf({}, 15.0) << std::optional<double>();
    QTest::newRow("T equal to the summed flight")
        << seriesOf(repeat(2, 0.25, 0.5), 1.0) << std::optional<double>();
    QTest::newRow("T below the summed flight")
        << seriesOf(repeat(2, 0.25, 0.5), 0.8) << std::optional<double>();
}

void TestRepeatedJumps::power()
{
    QFETCH(JumpSeries, series);
    QFETCH(std::optional<double>, expected);
    COMPARE_VALUE(RepeatedJumpPower(series), expected, 1e-9);
}

void TestRepeatedJumps::powerRoundsToTheWorkedValue()
{
    // The worked value as it will be shown: 24,1 W/kg.
    const std::optional<double> power = RepeatedJumpPower(seriesOf(repeat(15, 0.5, 0.5), 15.0));
    QVERIFY(power);
    QCOMPARE(std::round(*power * 10) / 10, 24.1);
}

void TestRepeatedJumps::windows_data()
{
    QTest::addColumn<JumpSeries>("series");
    QTest::addColumn<QList<WindowPower>>("expected");

    // Five jumps of 1 s from 0 s, five of 1 s from 5 s; the athlete stands
    // 0,5 s longer at the end. First window: Tf 3,75, T 5, T − Tf 1,25:
    // g² · 3,75 · 5 / (4 · 5 · 1,25) = g² · 0,75. Second: Tf 2,5, T 5,5,
    // T − Tf 3: g² · 2,5 · 5,5 / (4 · 5 · 3) = g² · 13,75 / 60.
    QTest::newRow("the last window runs to the end of the series")
        << seriesOf(repeat(5, 0.25, 0.75) + repeat(5, 0.5, 0.5), 10.5)
        << QList<WindowPower>{window(0, 5, 5, G2 * 0.75), window(5, 5.5, 5, G2 * 13.75 / 60)};

    // The fifth contact starts at 4 s and lasts 2,5 s, so the next contact
    // starts at 7 s: the first window runs from 0 to 7 s (Tf 3,5:
    // g² · 3,5 · 7 / (4 · 5 · 3,5) = g² · 0,35), the second from 7 to 10 s
    // (Tf 1,5: g² · 1,5 · 3 / (4 · 3 · 1,5) = g² / 4).
    QTest::newRow("a contact across the edge")
        << seriesOf(repeat(4, 0.25, 0.75) + repeat(1, 2.5, 0.5) + repeat(3, 0.5, 0.5), 10.0)
        << QList<WindowPower>{window(0, 7, 5, G2 * 0.35), window(7, 3, 3, G2 / 4)};

    // A rest of 7 s from 4 s: nothing starts between 5 and 10 s.
    QTest::newRow("a window without a jump is left out")
        << seriesOf(repeat(4, 0.25, 0.75) + repeat(1, 7.0, 0.5) + repeat(2, 0.5, 0.5), 13.5)
        << QList<WindowPower>{window(0, 11.5, 5, G2 * 3.5 * 11.5 / (20 * 8)),
                              window(11.5, 2, 2, G2 * 1 * 2 / (8 * 1))};

    // These seven jumps add up to 5 s, but in binary to 4,999999999999999 s:
    // the eighth contact still starts the second window. First window: Tf 3,5,
    // contacts 1,5: g² · 3,5 · 5 / (4 · 7 · 1,5); second: g² · 0,5 · 1 / (4 · 0,5).
    QTest::newRow("a contact on the edge after summed decimals")
        << seriesOf({{0.2, 0.4},
                     {0.2, 0.4},
                     {0.2, 0.4},
                     {0.2, 0.5},
                     {0.2, 0.6},
                     {0.25, 0.6},
                     {0.25, 0.6},
                     {0.2, 0.5}},
                    6.0)
        << QList<WindowPower>{window(0, 5, 7, G2 * 17.5 / 42), window(5, 1, 1, G2 / 4)};

    // The series ends at the last landing of the window: T = Tf, no power.
    QTest::newRow("a window without time on the mat has no power")
        << seriesOf(repeat(5, 0.5, 0.5) + repeat(1, 0.0, 0.5), 5.5)
        << QList<WindowPower>{window(0, 5, 5, G2 / 4), window(5, 0.5, 1, std::nullopt)};

    QTest::newRow("empty series") << seriesOf({}, 0.0) << QList<WindowPower>{};
}

void TestRepeatedJumps::windows()
{
    QFETCH(JumpSeries, series);
    QFETCH(QList<WindowPower>, expected);

    const QList<WindowPower> windows = PowerPerWindow(series);
    QCOMPARE(windows.size(), expected.size());
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QVERIFY2(std::fabs(windows[i].start - expected[i].start) < 1e-9,
                 qPrintable(QString::number(windows[i].start)));
        QVERIFY2(std::fabs(windows[i].seconds - expected[i].seconds) < 1e-9,
                 qPrintable(QString::number(windows[i].seconds)));
        QCOMPARE(windows[i].jumps, expected[i].jumps);
        COMPARE_VALUE(windows[i].power, expected[i].power, 1e-9);
    }
}

void TestRepeatedJumps::fatigue_data()
{
    QTest::addColumn<QList<WindowPower>>("windows");
    QTest::addColumn<std::optional<double>>("expected");

    // 100 · (0,75 − 13,75/60) / 0,75 = 100 · (1 − 11/36) = 69,444 %.
    QTest::newRow("first against last window")
        << PowerPerWindow(seriesOf(repeat(5, 0.25, 0.75) + repeat(5, 0.5, 0.5), 10.5))
        << std::optional<double>(100.0 * 25 / 36);
    // The middle window does not count; a window without power is skipped.
    QTest::newRow("only the first and the last power count")
        << QList<WindowPower>{window(0, 5, 5, 40.0), window(5, 5, 5, 10.0), window(10, 5, 5, 30.0),
                              window(15, 1, 1, std::nullopt)}
        << std::optional<double>(25.0);
    QTest::newRow("power that rises gives a negative index")
        << QList<WindowPower>{window(0, 5, 5, 20.0), window(5, 5, 5, 25.0)}
        << std::optional<double>(-25.0);
    QTest::newRow("one window") << PowerPerWindow(seriesOf(repeat(4, 0.5, 0.5), 4.0))
                                << std::optional<double>();
    QTest::newRow("two windows, one with power")
        << QList<WindowPower>{window(0, 5, 5, 40.0), window(5, 0.5, 1, std::nullopt)}
        << std::optional<double>();
    QTest::newRow("no windows") << QList<WindowPower>{} << std::optional<double>();
}

void TestRepeatedJumps::fatigue()
{
    QFETCH(QList<WindowPower>, windows);
    QFETCH(std::optional<double>, expected);
    COMPARE_VALUE(FatigueIndex(windows), expected, 1e-9);
}

QTEST_APPLESS_MAIN(TestRepeatedJumps)
#include "test_repeatedjumps.moc"
