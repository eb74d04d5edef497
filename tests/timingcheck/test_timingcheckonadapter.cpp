// The timing check end to end on an FTDI adapter emulated by umockdev under
// the real libftdi and libusb, with RTS wired to CTS in the emulation (by
// the modem-control request, or by the bit-bang output byte), in both ways
// of reading the mat. Runs with libumockdev-preload.so preloaded.
#include "emulatedftdi.h"
#include "libftdibackend.h"
#include "mataccess.h"
#include "simulatedtime.h"
#include "timingcheckrun.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

qint64 ms(double value)
{
    return qint64(value * 1'000'000.0);
}

EmulatedFtdiSetup matSpec()
{
    EmulatedFtdiSetup setup;
    setup.sysName = QStringLiteral("1-2");
    setup.address = 5;
    setup.description = QByteArrayLiteral("DAXO - USB <-> Matte");
    setup.serial = "DX4711AB";
    setup.clockError = 0.003;
    return setup;
}

// The emulated bus first (libusb must start on it), then backend and device layer.
struct Rig
{
    EmulatedUsbBus bus;
    EmulatedFtdi* chip = nullptr;
    std::optional<LibFtdiBackend> backend;
    RecordingReport report;
    std::optional<MatAccess> mat;
    const bool inAdapter;

    explicit Rig(bool sampledInAdapter) : inAdapter(sampledInAdapter)
    {
        bus.addRootHub(1);
        chip = &bus.addFtdi(matSpec());
        backend.emplace();
        mat.emplace(*backend, report);
        MatSampler::Options options;
        options.realtime = RealtimeRequest{}; // normal priority: the test's own timing is meant
        mat->sampleOnOwnThread(options);
        mat->setSampling(MatSamplingChoice{inAdapter, 10'000});
        mat->ScanUsbDevices();
        mat->OpenMatDevice();
        if (inAdapter) {
            // The clock's fit spans two seconds before its times are sound.
            AdapterClockFigures clock;
            for (int i = 0; i < 300 && mat->adapterClock(clock) && !clock.settled; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // RTS to CTS, as someone stepping onto the mat before Start: the mat
    // reads pressed (RTS is raised) before the check begins.
    void wire(qint64 delayNs, std::vector<qint64> jitterNs)
    {
        chip->wireRtsToCts(true, delayNs, std::move(jitterNs));
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!mat->ReadContact() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // As the window's timer does: a look every 10 ms until the run ends.
    TimingCheckRun::State runToEnd(TimingCheckRun& run)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (run.poll() == TimingCheckRun::State::Running &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return run.state();
    }

    // RTS as the adapter has it after the check: raised (the RTS pin driven
    // low while sampling in the chip).
    bool rtsRaised() const
    {
        if (!inAdapter)
            return chip->rtsRaised();
        const QByteArray written = chip->pinWrites();
        return !written.isEmpty() && (written.back() & 0x04) == 0;
    }

    // One sample period of the way the mat is read, as the check states it:
    // the reads' period, or the adapter's plus the scatter of its clock fit
    // (never less than the chip's own period).
    qint64 samplePeriodNs(const TimingFigures& figures) const
    {
        return inAdapter ? std::max(qint64(chip->samplePeriodNs()), figures.resolutionNs)
                         : figures.resolutionNs;
    }
};

TimingCheckRun::Options pattern(int changes)
{
    TimingCheckRun::Options options;
    options.offsetsNs = TimingPattern::offsetsNs(changes);
    return options;
}

// Every change seen but for the odd one a busy test machine reads more than
// the window late (which then counts as missed and as extra); nothing seen
// that no command explains.
bool mostSeen(const TimingFigures& f)
{
    return f.seen >= f.commanded * 9 / 10 && f.extra <= f.missed;
}

QString describe(const TimingFigures& f)
{
    return QStringLiteral("seen %1/%2, missed %3, extra %4, median %5 ns, p99 %6 ns, max %7 ns, "
                          "resolution %8 ns")
        .arg(f.seen)
        .arg(f.commanded)
        .arg(f.missed)
        .arg(f.extra)
        .arg(f.medianDelayNs)
        .arg(f.p99SpreadNs)
        .arg(f.maxSpreadNs)
        .arg(f.resolutionNs);
}

} // namespace

class TestTimingCheckOnAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void delayAndJitterAreFound_data();
    void delayAndJitterAreFound();
    void brokenWireIsSaidAfterTheFirstSecond_data() { delayAndJitterAreFound_data(); }
    void brokenWireIsSaidAfterTheFirstSecond();
    void cancelRaisesRtsAgain_data() { delayAndJitterAreFound_data(); }
    void cancelRaisesRtsAgain();
};

void TestTimingCheckOnAdapter::initTestCase()
{
    // Without the preload libusb would look at the real bus: fail, never skip.
    EmulatedUsbBus probe;
    if (!EmulatedUsbBus::preloaded())
        QFAIL("not running under libumockdev-preload.so: start the test through CTest or "
              "umockdev-wrapper");
}

void TestTimingCheckOnAdapter::delayAndJitterAreFound_data()
{
    QTest::addColumn<bool>("inAdapter");
    QTest::newRow("modem status") << false;
    QTest::newRow("sampled in the adapter") << true;
}

void TestTimingCheckOnAdapter::delayAndJitterAreFound()
{
    QFETCH(bool, inAdapter);
    Rig rig(inAdapter);
    QCOMPARE(rig.mat->sampledInAdapter(), inAdapter);

    // The chain as it is: the emulation's own path is the delay found.
    rig.wire(0, {});
    TimingCheckRun plain(*rig.mat, pattern(40));
    QVERIFY(plain.start());
    QCOMPARE(rig.runToEnd(plain), TimingCheckRun::State::Finished);
    const TimingFigures base = plain.analysis().figures;
    QVERIFY2(mostSeen(base), qPrintable(describe(base)));

    // 4 ms more on the wire, and every fourth change 1.5 ms later still.
    const qint64 delay = ms(4);
    const qint64 jitter = ms(1.5);
    rig.wire(delay, {0, 0, 0, jitter});
    TimingCheckRun slowed(*rig.mat, pattern(40));
    QVERIFY(slowed.start());
    QCOMPARE(rig.runToEnd(slowed), TimingCheckRun::State::Finished);
    const TimingFigures found = slowed.analysis().figures;
    QVERIFY2(mostSeen(found), qPrintable(describe(found)));

    // Found within one sample period: the delay as the medians' difference,
    // the jitter as that between the changes it was put on and the others
    // (medians: a busy test machine's odd late read does not count), and
    // the spread shows it.
    std::vector<qint64> jittered;
    std::vector<qint64> others;
    for (size_t i = 0; i < slowed.analysis().matches.size(); ++i)
        (i % 4 == 3 ? jittered : others).push_back(slowed.analysis().matches[i].delayNs);
    const qint64 jitterFound = medianOf(jittered) - medianOf(others);
    const qint64 period = std::max(rig.samplePeriodNs(base), rig.samplePeriodNs(found));
    const QString both = describe(base) + QStringLiteral(" / ") + describe(found) +
                         QStringLiteral(", jitter found %1 ns, sample period %2 ns")
                             .arg(jitterFound)
                             .arg(period);
    QVERIFY2(std::abs(found.medianDelayNs - base.medianDelayNs - delay) <= period,
             qPrintable(both));
    QVERIFY2(std::abs(jitterFound - jitter) <= period, qPrintable(both));
    QVERIFY2(found.p99SpreadNs >= jitter - period, qPrintable(both));
    QCOMPARE(rig.report.errors, QStringList());
    QVERIFY(rig.rtsRaised());
}

void TestTimingCheckOnAdapter::brokenWireIsSaidAfterTheFirstSecond()
{
    QFETCH(bool, inAdapter);
    Rig rig(inAdapter);
    rig.chip->wireRtsToCts(false);
    TimingCheckRun run(*rig.mat, pattern(200));
    QVERIFY(run.start());
    const auto started = std::chrono::steady_clock::now();

    QCOMPARE(rig.runToEnd(run), TimingCheckRun::State::NoChange);
    // Said after about a second, not after the 20 s of the pattern.
    QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::seconds(10));
    QCOMPARE(run.changesSeen(), 0);
    QTRY_VERIFY_WITH_TIMEOUT((rig.mat->ReadContact(), rig.mat->rtsDriveLog().ended), 5'000);
    QVERIFY(rig.rtsRaised());
    QCOMPARE(rig.report.errors, QStringList());
}

void TestTimingCheckOnAdapter::cancelRaisesRtsAgain()
{
    QFETCH(bool, inAdapter);
    Rig rig(inAdapter);
    rig.wire(0, {});
    TimingCheckRun run(*rig.mat, pattern(200));
    QVERIFY(run.start());
    // Stopped with RTS lowered: after an odd number of changes.
    QTRY_VERIFY_WITH_TIMEOUT((run.poll(), run.commandsMade() % 2 == 1 && run.commandsMade() > 4),
                             10'000);
    run.cancel();

    QCOMPARE(run.state(), TimingCheckRun::State::Cancelled);
    QTRY_VERIFY_WITH_TIMEOUT((rig.mat->ReadContact(), rig.mat->rtsDriveLog().ended), 5'000);
    QVERIFY(rig.rtsRaised());
    QVERIFY(rig.mat->rtsDriveLog().failure.isEmpty());
    // The mat reads pressed again (RTS raised through the wire).
    QTRY_VERIFY_WITH_TIMEOUT(rig.mat->ReadContact(), 2'000);
}

QTEST_GUILESS_MAIN(TestTimingCheckOnAdapter)
#include "test_timingcheckonadapter.moc"
