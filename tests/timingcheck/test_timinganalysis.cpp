// Matching the commanded changes of a timing check to the changes seen, and
// the figures: a table of small courses, each showing one way a chain errs.
#include "timinganalysis.h"
#include "timingpattern.h"

#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

qint64 ms(double value)
{
    return std::llround(value * 1'000'000.0);
}

// Commands alternate free (RTS lowered) and pressed, 100 ms apart from 100 ms on.
std::vector<CommandedChange> commands(int count)
{
    std::vector<CommandedChange> list;
    for (int i = 0; i < count; ++i)
        list.push_back(CommandedChange{i % 2 == 1, ms(100) * (i + 1)});
    return list;
}

// Seen changes at the given moments, alternating from free as the commands do.
std::vector<MatChange> seenAt(const std::vector<std::pair<bool, double>>& changes)
{
    std::vector<MatChange> list;
    for (const auto& [pressed, atMs] : changes)
        list.push_back(MatChange{pressed, ms(atMs), ms(0.1)});
    return list;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<CommandedChange>)
Q_DECLARE_METATYPE(std::vector<MatChange>)
Q_DECLARE_METATYPE(TimingFigures)

class TestTimingAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void eachCommandKeepsItsSeenChange();
    void percentilesAndMedians_data();
    void percentilesAndMedians();
    void heightErrorAtATypicalFlight();
    void patternIsTheSameIrregularCourseEveryTime();
};

void TestTimingAnalysis::figures_data()
{
    QTest::addColumn<std::vector<CommandedChange>>("commanded");
    QTest::addColumn<std::vector<MatChange>>("seen");
    QTest::addColumn<TimingFigures>("expected");
    // commanded, seen, missed, extra, median, p99 spread, max spread, resolution
    auto figures = [](int commanded, int seen, int missed, int extra, double median, double p99,
                      double max) {
        return TimingFigures{commanded,  seen,    missed,  extra,
                             ms(median), ms(p99), ms(max), seen > 0 ? ms(0.1) : 0};
    };

    QTest::newRow("every change 0.3 ms late")
        << commands(4) << seenAt({{false, 100.3}, {true, 200.3}, {false, 300.3}, {true, 400.3}})
        << figures(4, 4, 0, 0, 0.3, 0, 0);
    QTest::newRow("one late by 0.5 ms more: spread, not delay")
        << commands(4) << seenAt({{false, 100.3}, {true, 200.8}, {false, 300.3}, {true, 400.3}})
        << figures(4, 4, 0, 0, 0.3, 0.5, 0.5);
    QTest::newRow("even count: median between the two middle delays")
        << commands(4) << seenAt({{false, 100.2}, {true, 200.4}, {false, 300.6}, {true, 400.8}})
        << figures(4, 4, 0, 0, 0.5, 0.3, 0.3);
    QTest::newRow("a short pulse not seen: two missed")
        << commands(4) << seenAt({{false, 100.3}, {true, 200.3}}) << figures(4, 2, 2, 0, 0.3, 0, 0);
    QTest::newRow("a bounce: two extra, the first change of the state counts")
        << commands(2) << seenAt({{false, 100.3}, {true, 100.9}, {false, 101.2}, {true, 200.3}})
        << figures(2, 2, 0, 2, 0.3, 0, 0);
    QTest::newRow("later than the window: missed, and the change is extra")
        << commands(2) << seenAt({{false, 100.3}, {true, 240.0}}) << figures(2, 1, 1, 1, 0.3, 0, 0);
    QTest::newRow("the wrong state only: missed and extra")
        << commands(2) << seenAt({{false, 100.3}, {false, 200.4}})
        << figures(2, 1, 1, 1, 0.3, 0, 0);
    QTest::newRow("a little early (a clock fit's error) still counts")
        << commands(2) << seenAt({{false, 99.8}, {true, 200.2}})
        << figures(2, 2, 0, 0, 0, 0.2, 0.2);
    // Someone stepping on (or the wires bridged) as the check began.
    QTest::newRow("changes before the first command are the loop closing")
        << commands(2) << seenAt({{true, 20.0}, {false, 30.0}, {true, 40.0}, {false, 100.3}, {true, 200.3}})
        << figures(2, 2, 0, 0, 0.3, 0, 0);
    QTest::newRow("changes between commands are extra")
        << commands(3) << seenAt({{false, 100.3}, {false, 150.0}, {true, 200.3}, {false, 300.3}})
        << figures(3, 3, 0, 1, 0.3, 0, 0);
    QTest::newRow("nothing seen: all missed, no figures")
        << commands(3) << seenAt({}) << figures(3, 0, 3, 0, 0, 0, 0);
}

void TestTimingAnalysis::figures()
{
    QFETCH(std::vector<CommandedChange>, commanded);
    QFETCH(std::vector<MatChange>, seen);
    QFETCH(TimingFigures, expected);

    const TimingAnalysis analysis = analyseTiming(commanded, seen);

    const TimingFigures& f = analysis.figures;
    QCOMPARE(f.commanded, expected.commanded);
    QCOMPARE(f.seen, expected.seen);
    QCOMPARE(f.missed, expected.missed);
    QCOMPARE(f.extra, expected.extra);
    QCOMPARE(f.medianDelayNs, expected.medianDelayNs);
    QCOMPARE(f.p99SpreadNs, expected.p99SpreadNs);
    QCOMPARE(f.maxSpreadNs, expected.maxSpreadNs);
    QCOMPARE(f.resolutionNs, expected.resolutionNs);
    QCOMPARE(analysis.matches.size(), commanded.size());
}

void TestTimingAnalysis::eachCommandKeepsItsSeenChange()
{
    // The second command's pulse was missed; the rows say which one and keep
    // the others' own times.
    const TimingAnalysis analysis =
        analyseTiming(commands(3), seenAt({{false, 100.25}, {false, 300.75}}));
    const std::vector<TimingMatch> expected = {
        {false, ms(100), ms(100.25), ms(0.25)},
        {true, ms(200), std::nullopt, 0},
        {false, ms(300), ms(300.75), ms(0.75)},
    };
    QCOMPARE(analysis.matches, expected);
    QCOMPARE(analysis.figures.extra, 0);
}

void TestTimingAnalysis::percentilesAndMedians_data()
{
    QTest::addColumn<QList<qint64>>("values");
    QTest::addColumn<qint64>("median");
    QTest::addColumn<qint64>("p99");
    QTest::newRow("none") << QList<qint64>{} << qint64(0) << qint64(0);
    QTest::newRow("one") << QList<qint64>{7} << qint64(7) << qint64(7);
    QTest::newRow("unsorted odd") << QList<qint64>{9, 1, 5} << qint64(5) << qint64(9);
    QList<qint64> hundred;
    for (int i = 100; i >= 1; --i)
        hundred << i;
    // Nearest rank: the 99th of 100 values.
    QTest::newRow("1 to 100") << hundred << qint64(50) << qint64(99);
    QList<qint64> twoHundred;
    for (int i = 1; i <= 200; ++i)
        twoHundred << i;
    QTest::newRow("1 to 200") << twoHundred << qint64(100) << qint64(198);
}

void TestTimingAnalysis::percentilesAndMedians()
{
    QFETCH(QList<qint64>, values);
    QFETCH(qint64, median);
    QFETCH(qint64, p99);
    const std::vector<qint64> list(values.begin(), values.end());
    QCOMPARE(medianOf(list), median);
    QCOMPARE(percentileOf(list, 0.99), p99);
}

void TestTimingAnalysis::heightErrorAtATypicalFlight()
{
    // h = g t² / 8: 500 ms flight is 30.66 cm; an error of 0.24 ms in the
    // flight time (0.12 ms at each end) is 2 h dt / t = 0.0294 cm.
    QCOMPARE(qRound(flightHeightCm(0.5) * 100), 3066);
    QCOMPARE(qRound(heightErrorCm(0.5, 0.00024) * 10'000), 294);
    // Twice the flight, twice the error for the same dt (dh = g t dt / 4).
    QCOMPARE(qRound(heightErrorCm(1.0, 0.00024) * 10'000), 589);
    QCOMPARE(heightErrorCm(0, 0.001), 0.0);
}

void TestTimingAnalysis::patternIsTheSameIrregularCourseEveryTime()
{
    const std::vector<qint64> offsets = TimingPattern::offsetsNs();
    QCOMPARE(int(offsets.size()), 200);
    QCOMPARE(offsets, TimingPattern::offsetsNs());
    QCOMPARE(offsets.front(), TimingPattern::LeadNs);
    std::vector<qint64> intervals;
    for (size_t i = 1; i < offsets.size(); ++i)
        intervals.push_back(offsets[i] - offsets[i - 1]);
    QVERIFY(*std::min_element(intervals.begin(), intervals.end()) >= ms(40));
    QVERIFY(*std::max_element(intervals.begin(), intervals.end()) < ms(160));
    // Irregular: no interval follows its predecessor at a fixed step.
    std::sort(intervals.begin(), intervals.end());
    QVERIFY(std::unique(intervals.begin(), intervals.end()) - intervals.begin() > 150);
    // About 20 s in all.
    QVERIFY(offsets.back() > ms(19'000) && offsets.back() < ms(21'000));
}

QTEST_GUILESS_MAIN(TestTimingAnalysis)
#include "test_timinganalysis.moc"
