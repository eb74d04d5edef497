// The fitted clock of a stream the adapter samples on its own clock: arrivals
// made up here from a chip clock off its nominal rate, with USB frame jitter,
// host stalls and lost samples.
#include "sampleclock.h"

#include <QTest>

#include <cmath>
#include <random>

namespace {

constexpr double NominalHz = 10'000;
constexpr int PacketSamples = 62;

// A chip 0.3 % fast whose packets are seen on the next 1 ms frame, plus up
// to 0.3 ms of wake-up delay.
struct Chip
{
    double periodNs = 1e9 / (NominalHz * 1.003);
    qint64 startNs = 5'000'000'000;
    std::mt19937 random{7};

    qint64 sampleNs(quint64 index) const
    {
        return startNs + qint64(std::llround(double(index) * periodNs));
    }
    qint64 arrivalNs(quint64 lastIndex)
    {
        const qint64 done = sampleNs(lastIndex);
        const qint64 frame = (done / 1'000'000 + 1) * 1'000'000;
        return frame + qint64(std::uniform_int_distribution<int>(0, 300'000)(random));
    }
};

} // namespace

class TestSampleClock : public QObject
{
    Q_OBJECT

private slots:
    void fitsTheChipClockThroughStalls();
    void lostSamplesAreFoundAndTheFitStartsAgain();
};

void TestSampleClock::fitsTheChipClockThroughStalls()
{
    Chip chip;
    SampleClock clock(NominalHz);
    qint64 worst = 0;
    qint64 heldUntil = 0;
    for (quint64 end = PacketSamples; end < 60'000; end += PacketSamples) {
        const quint64 last = end - 1;
        // The host is held for 200 ms at 2 s and at 4 s: what came meanwhile is seen at its end.
        for (const qint64 stallAt : {2'000'000'000LL, 4'000'000'000LL})
            if (chip.sampleNs(last) - chip.startNs >= stallAt && heldUntil < chip.startNs + stallAt)
                heldUntil = chip.startNs + stallAt + 200'000'000;
        const qint64 arrival = std::max(chip.arrivalNs(last), heldUntil);
        QCOMPARE(clock.addArrival(last, arrival), SampleClock::Verdict::Fine);
        if (chip.sampleNs(last) - chip.startNs > 2'100'000'000) {
            QVERIFY(clock.settled());
            // A sample of this packet, timed now (the stamp the reader gives it).
            const quint64 probe = last - 30;
            worst = std::max(worst, std::abs(clock.timeOf(probe) - chip.sampleNs(probe)));
        }
    }
    QVERIFY2(worst <= 100'000, qPrintable(QStringLiteral("worst %1 ns").arg(worst)));
    QVERIFY2(std::abs(clock.rateHz() - NominalHz * 1.003) < 0.5, qPrintable(QString::number(clock.rateHz())));
    // One period plus how far the lower points keep from the line.
    QVERIFY(clock.uncertaintyNs() >= qint64(chip.periodNs));
    QVERIFY(clock.uncertaintyNs() < 300'000);
}

void TestSampleClock::lostSamplesAreFoundAndTheFitStartsAgain()
{
    Chip chip;
    SampleClock clock(NominalHz);
    constexpr quint64 Lost = 2'000; // 0.2 s of samples never came
    quint64 lossAt = 0;
    int verdicts = 0;
    for (quint64 end = PacketSamples; end < 50'000; end += PacketSamples) {
        const quint64 chipLast = end - 1;
        // The chip dropped samples 20 000 to 21 999: they never come, and the
        // reader's count of what it got lags the chip's from then on.
        if (chipLast >= 20'000 && chipLast < 20'000 + Lost)
            continue;
        const quint64 counted = chipLast >= 20'000 ? chipLast - Lost : chipLast;
        if (clock.addArrival(counted, chip.arrivalNs(chipLast)) ==
            SampleClock::Verdict::SamplesLost) {
            ++verdicts;
            lossAt = chipLast;
        }
    }
    QCOMPARE(verdicts, 1);
    QCOMPARE(clock.losses(), 1);
    // Found within a few tenths of a second of the loss.
    QVERIFY2(lossAt >= 20'000 + Lost && lossAt < 20'000 + Lost + 4'000,
             qPrintable(QString::number(lossAt)));
    // The times after the loss are right again on the reader's count.
    const quint64 probe = 49'000;
    QVERIFY2(std::abs(clock.timeOf(probe - Lost) - chip.sampleNs(probe)) <= 100'000, qPrintable(QString::number(clock.timeOf(probe - Lost) - chip.sampleNs(probe))));
}

QTEST_GUILESS_MAIN(TestSampleClock)
#include "test_sampleclock.moc"
