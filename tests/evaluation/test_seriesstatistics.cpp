/*
 * Feeds known series to ComputeSeriesStatistics and checks the sum, extremes, mean, variance,
 * deviation and range it returns for contact, flight and height; also checks the chart scale
 * StatisticsAxisFor picks from a mean and a deviation. The figures rows go through fillAll, which
 * gives all three quantities the same values, while another test gives each its own values so that
 * mixed-up arrays would show. The result is passed in and changed in place, and two tests rely on
 * that: below ten jumps it must come back as it went in. Each test builds its own store and
 * result.
 */
#include "seriesstatistics.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(QList<long double>)

namespace {

// Jumps are numbered from 1, so values[0] lands at index 1 and a list of SeriesCapacity values
// needs SeriesCapacity as a valid index.
void fillAll(SeriesStore& store, const QList<long double>& values)
{
    // The loop writes only as many slots as there are values: without clearing, five values after
    // twelve would leave jumps 6 to 12 behind.
    store.ClearSeries();
    for (int i = 0; i < values.size(); ++i) {
        store.SeriesContact[i + 1] = values[i];
        store.SeriesFlight[i + 1] = values[i];
        store.SeriesHeight[i + 1] = values[i];
    }
    store.SeriesCount = values.size();
}

bool near(long double actual, long double expected)
{
    return std::fabs(actual - expected) <= 1e-12L * std::max(1.0L, std::fabs(expected));
}

} // namespace

class TestSeriesStatistics : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void quantitiesComeFromTheirOwnArrays();
    void tooFewJumpsKeepTheRecord_data();
    void tooFewJumpsKeepTheRecord();
    void shorterSeriesKeepsTheLastFigures();
    void axisHoldsBarAndUpperLine_data();
    void axisHoldsBarAndUpperLine();
};

void TestSeriesStatistics::figures_data()
{
    // Each row must stream its cells in this column order and with these exact types, hence the L
    // suffixes. The deviation has no column because figures() takes the root of the variance.
    QTest::addColumn<QList<long double>>("values");
    QTest::addColumn<long double>("sum");
    QTest::addColumn<long double>("minimum");
    QTest::addColumn<long double>("maximum");
    QTest::addColumn<long double>("mean");
    QTest::addColumn<long double>("variance");
    QTest::addColumn<long double>("range");

    // Ten jumps are the fewest that yield figures.
    QList<long double> oneToTen;
    for (int i = 1; i <= 10; ++i)
        oneToTen << i;
    // Population variance: 8.25, not the n - 1 form 9.1667.
    QTest::newRow("1..10 cm") << oneToTen << 55.0L << 1.0L << 10.0L << 5.5L << 8.25L << 9.0L;

    // A variance that rounding pushed below zero would turn its root into NaN, which near rejects.
    QTest::newRow("ten equal 0.25 s")
        << QList<long double>(10, 0.25L) << 2.5L << 0.25L << 0.25L << 0.25L << 0.0L << 0.0L;

    // The zero comes last and must count as a reading, not as an empty slot.
    QList<long double> withZero(9, 0.3L);
    withZero << 0.0L;
    // Mean 0.27; deviations 0.03 (nine times) and 0.27: (9 * 0.0009 + 0.0729) / 10.
    QTest::newRow("a zero becomes the minimum")
        << withZero << 2.7L << 0.0L << 0.3L << 0.27L << 0.0081L << 0.3L;

    // Reaches the last usable index. The expected numbers are written for a capacity of 1000, so a
    // change of the constant needs new ones.
    QList<long double> full;
    for (int i = 1; i <= SeriesCapacity; ++i)
        full << i;
    // Variance of 1..n is (n² - 1) / 12.
    QTest::newRow("1000 jumps") << full << 500500.0L << 1.0L << 1000.0L << 500.5L
                                << (1000.0L * 1000.0L - 1) / 12 << 999.0L;

    // Runs from 0.12 down to 0.01, so the first value is the maximum and the last the minimum. The
    // variance of 1..12 shrinks by 0.01²: 143 / 12 * 0.0001 = 0.00119.
    QList<long double> descending;
    for (int i = 12; i >= 1; --i)
        descending << i * 0.01L;
    QTest::newRow("maximum first, minimum last")
        << descending << 0.78L << 0.01L << 0.12L << 0.065L << (144.0L - 1) / 12 * 0.0001L << 0.11L;
}

void TestSeriesStatistics::figures()
{
    QFETCH(QList<long double>, values);
    QFETCH(long double, sum);
    QFETCH(long double, minimum);
    QFETCH(long double, maximum);
    QFETCH(long double, mean);
    QFETCH(long double, variance);
    QFETCH(long double, range);

    SeriesStore store;
    fillAll(store, values);
    SeriesStatistics statistics;
    ComputeSeriesStatistics(store, statistics);

    for (const QuantityStatistics* q :
         {&statistics.Contact, &statistics.Flight, &statistics.Height}) {
        QVERIFY2(near(q->Sum, sum), qPrintable(QString::number(double(q->Sum), 'g', 17)));
        // The extremes are elements of the input, so they are compared without near; sums and
        // means gather rounding.
        QCOMPARE(q->Minimum, minimum);
        QCOMPARE(q->Maximum, maximum);
        QVERIFY2(near(q->Mean, mean), qPrintable(QString::number(double(q->Mean), 'g', 17)));
        QVERIFY2(near(q->Variance, variance),
                 qPrintable(QString::number(double(q->Variance), 'g', 17)));
        QVERIFY(near(q->StdDev, std::sqrt(variance)));
        QVERIFY(near(q->Range, range));
    }
}

void TestSeriesStatistics::quantitiesComeFromTheirOwnArrays()
{
    SeriesStore store;
    for (int i = 1; i <= 10; ++i) {
        store.SeriesContact[i] = 0.25L;
        store.SeriesFlight[i] = i;
        store.SeriesHeight[i] = 2.0L * i;
    }
    // Beyond the count: must not take part.
    store.SeriesContact[11] = store.SeriesFlight[11] = store.SeriesHeight[11] = 1000;
    // If jump 11 took part, the flight mean would be 1055 / 11 = 95.9 instead of 5.5.
    store.SeriesCount = 10;

    SeriesStatistics statistics;
    ComputeSeriesStatistics(store, statistics);
    QCOMPARE(statistics.Contact.Mean, 0.25L);
    QCOMPARE(statistics.Contact.StdDev, 0.0L);
    QCOMPARE(statistics.Flight.Mean, 5.5L);
    QCOMPARE(statistics.Flight.Maximum, 10.0L);
    QCOMPARE(statistics.Height.Mean, 11.0L);
    // Doubling the values multiplies the variance by four: 4 * 8.25 = 33.
    QVERIFY(near(statistics.Height.StdDev, std::sqrt(33.0L)));
    // The n - 1 form would give 3.0277 here.
    QVERIFY(std::fabs(statistics.Flight.StdDev - 2.8723L) < 0.0001L);
}

void TestSeriesStatistics::tooFewJumpsKeepTheRecord_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("9") << 9;
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
}

void TestSeriesStatistics::tooFewJumpsKeepTheRecord()
{
    QFETCH(int, count);
    SeriesStore store;
    fillAll(store, QList<long double>(20, 0.3L));
    // Set after fillAll, which stores 20. Twenty usable values stay in the arrays, so the count
    // alone marks the series as too short.
    store.SeriesCount = count;

    SeriesStatistics statistics;
    // No number repeats, so a reset or swapped figure differs from the copy taken below.
    statistics.Contact = {1, 2, 3, 4, 5, 6, 7};
    statistics.Flight = {8, 9, 10, 11, 12, 13, 14};
    statistics.Height = {15, 16, 17, 18, 19, 20, 21};
    const SeriesStatistics before = statistics;
    ComputeSeriesStatistics(store, statistics);
    QCOMPARE(statistics == before, true);
}

void TestSeriesStatistics::shorterSeriesKeepsTheLastFigures()
{
    SeriesStore store;
    QList<long double> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << i;
    fillAll(store, twelve);
    SeriesStatistics statistics;
    ComputeSeriesStatistics(store, statistics);
    const SeriesStatistics ofTwelve = statistics;
    QCOMPARE(ofTwelve.Height.Mean, 6.5L);

    fillAll(store, QList<long double>(5, 0.1L));
    ComputeSeriesStatistics(store, statistics);
    QCOMPARE(statistics == ofTwelve, true);
}

void TestSeriesStatistics::axisHoldsBarAndUpperLine_data()
{
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sd");
    QTest::addColumn<double>("leastMax");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("decimals");
    // The described scales are the least range.
    QTest::newRow("contact inside") << 0.211 << 0.006 << 0.5 << 0.1 << 0.5 << 6 << 1;
    // 0.45 + 0.05 meets the top mark exactly, which still counts as fitting.
    QTest::newRow("line on the top") << 0.45 << 0.05 << 0.5 << 0.1 << 0.5 << 6 << 1;
    QTest::newRow("height inside") << 25.5 << 2.87 << 40.0 << 10.0 << 40.0 << 5 << 0;
    // Widened to the next mark that holds bar and upper line.
    QTest::newRow("flight 0,602") << 0.602 << 0.02 << 0.5 << 0.1 << 0.7 << 8 << 1;
    // The bar would fit under 0.5, but its upper line at 0.53 does not.
    QTest::newRow("only the line above") << 0.48 << 0.05 << 0.5 << 0.1 << 0.6 << 7 << 1;
    QTest::newRow("height 44 cm") << 44.0 << 3.0 << 40.0 << 10.0 << 50.0 << 6 << 0;
    // A long contact: round steps instead of a hundred marks.
    QTest::newRow("contact 12 s") << 12.0 << 0.5 << 0.5 << 0.1 << 14.0 << 8 << 0;
    // Eleven marks count both ends, so the step is 500 / 10 = 50 rather than the 10 passed in.
    QTest::newRow("huge height") << 480.0 << 10.0 << 40.0 << 10.0 << 500.0 << 11 << 0;
}

void TestSeriesStatistics::axisHoldsBarAndUpperLine()
{
    QFETCH(double, mean);
    QFETCH(double, sd);
    QFETCH(double, leastMax);
    QFETCH(double, step);
    QFETCH(double, max);
    QFETCH(int, ticks);
    QFETCH(int, decimals);
    QuantityStatistics q;
    // Mean and deviation are the only figures set, so the expected axes rest on these two.
    q.Mean = mean;
    q.StdDev = sd;
    const StatisticsAxis axis = StatisticsAxisFor(q, leastMax, step);
    QCOMPARE(axis.max, max);
    QCOMPARE(axis.tickCount, ticks);
    QCOMPARE(axis.decimals, decimals);
    QVERIFY(axis.max >= mean + sd);
}

QTEST_APPLESS_MAIN(TestSeriesStatistics)
#include "test_seriesstatistics.moc"
