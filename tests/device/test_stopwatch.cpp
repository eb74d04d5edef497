// The stopwatch over a counter the test moves by hand, and the real monotonic counter.
#include "stopwatch.h"

#include <QTest>

#include <thread>

namespace {

// The fields are public so that a test can set rate and count directly; the count stands still
// between two assignments.
class FakeCounter : public TickCounter
{
public:
    qint64 frequency() const override { return freq; }
    qint64 counter() const override { return now; }
    qint64 freq = 1'000'000'000;
    qint64 now = 0;
};

} // namespace

class TestStopwatch : public QObject
{
    Q_OBJECT

private slots:
    void readingsWithoutStartDifferByTheTimeBetween_data();
    void readingsWithoutStartDifferByTheTimeBetween();
    void elapsedIsDividedInExtendedPrecision();
    void startMovesTheTimeBase();
    void monotonicCounterCountsNanoseconds();
};

void TestStopwatch::readingsWithoutStartDifferByTheTimeBetween_data()
{
    QTest::addColumn<qint64>("startCount");
    QTest::addColumn<qint64>("firstCount");
    // A negative start count tells the test to leave out ClockStart().
    QTest::newRow("never started") << qint64(-1) << qint64(987'654'321'000);
    // At 4e9 s a double moves in steps of about 4.8e-7 s, far above the tolerance of 1e-9, so the
    // two readings are subtracted as long double and narrowed afterwards.
    QTest::newRow("started long ago") << qint64(1'000) << qint64(4'000'000'000'000'000'000);
    // The first reading is 5 s - 9 s = -4 s; the difference between readings must hold below zero
    // too.
    QTest::newRow("started later than the counter")
        << qint64(9'000'000'000) << qint64(5'000'000'000);
}

void TestStopwatch::readingsWithoutStartDifferByTheTimeBetween()
{
    QFETCH(qint64, startCount);
    QFETCH(qint64, firstCount);
    FakeCounter counter;
    Stopwatch watch(counter);
    watch.ClockInit();
    if (startCount >= 0) {
        counter.now = startCount;
        watch.ClockStart();
    }
    counter.now = firstCount;
    const long double first = watch.ClockElapsed();
    counter.now = firstCount + 312'500'000; // 0.3125 s later
    const long double second = watch.ClockElapsed();
    QVERIFY(std::abs(double(second - first) - 0.3125) < 1e-9);
    QCOMPARE(watch.elapsed(), second);
}

void TestStopwatch::elapsedIsDividedInExtendedPrecision()
{
    FakeCounter counter;
    counter.freq = 3;
    Stopwatch watch(counter);
    watch.ClockInit();
    watch.ClockStart();
    counter.now = 1;
    const long double third = watch.ClockElapsed();
    QVERIFY(third == 1.0L / 3.0L);
    // Where long double is no wider than double the two quotients are equal, so the check applies
    // only to the wider type.
    if (sizeof(long double) > sizeof(double))
        QVERIFY(third != static_cast<long double>(1.0 / 3.0));

    // A count past double's 53 bits survives the conversion.
    counter.freq = 1;
    // 2^60 + 1 needs 61 bits; passing through a double would lose the 1. The watch was started at
    // count 0, so the whole count is the elapsed time.
    counter.now = (qint64(1) << 60) + 1;
    // Called again because the frequency has changed from 3 to 1.
    watch.ClockInit();
    const long double big = watch.ClockElapsed();
    if (sizeof(long double) > sizeof(double))
        QVERIFY(big - static_cast<long double>(qint64(1) << 60) == 1.0L);
}

void TestStopwatch::startMovesTheTimeBase()
{
    FakeCounter counter;
    counter.freq = 1000;
    Stopwatch watch(counter);
    watch.ClockInit();
    counter.now = 5000;
    watch.ClockStart();
    counter.now = 5250;
    // (5250 - 5000) / 1000 = 0.25 s; below, (4000 - 5000) / 1000 gives -1 s.
    QCOMPARE(double(watch.ClockElapsed()), 0.25);
    counter.now = 4000; // before the start: negative, not wrapped
    QCOMPARE(double(watch.ClockElapsed()), -1.0);
}

void TestStopwatch::monotonicCounterCountsNanoseconds()
{
    MonotonicCounter counter;
    QCOMPARE(counter.frequency(), qint64(1'000'000'000));
    Stopwatch watch(counter);
    watch.ClockInit();
    const long double before = watch.ClockElapsed();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const long double after = watch.ClockElapsed();
    // Only a lower bound: sleep_for waits at least the time asked for, but a busy machine may wake
    // the thread much later.
    QVERIFY(after - before >= 0.020L);
}

QTEST_GUILESS_MAIN(TestStopwatch)
#include "test_stopwatch.moc"
