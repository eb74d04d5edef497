// The sampling thread for real: its own thread, the monotonic clock, the
// lock-free queue. Adapters are stand-ins whose reads the test steers from
// its own thread, through atomics only.
#include "mataccess.h"
#include "matsampler.h"
#include "simulatedmatbackend.h"
#include "simulatedtime.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Reads that follow a switch the test flips; each read is counted and its
// return time noted, so stamps can be checked against the reads.
struct Switch
{
    std::atomic<bool> pressed{false};
    std::atomic<FT_STATUS> status{FT_OK};
    std::atomic<int> reads{0};

    MatSampler::Read read()
    {
        return [this](quint32& word) {
            reads.fetch_add(1);
            const FT_STATUS s = status.load();
            if (s == FT_OK)
                word = pressed.load() ? 0x11u : 0x01u;
            return s;
        };
    }
    // Waits (really) until the thread has made `count` more reads.
    void waitReads(int count) const
    {
        const int target = reads.load() + count;
        while (reads.load() < target)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
};

MatSampler::Options fastOptions(size_t capacity = 1024)
{
    MatSampler::Options options;
    options.capacity = capacity;
    options.realtime = RealtimeRequest{}; // normal priority: nothing to ask for
    return options;
}

QString describe(FT_STATUS status)
{
    return QStringLiteral("failed with %1").arg(status);
}

} // namespace

class TestMatSampler : public QObject
{
    Q_OBJECT
private slots:
    void changesAreQueuedInOrderWithTheirReads();
    void failingReadsAreQueuedOncePerRun();
    void fullQueueCountsTheLostChanges();
    void stalledReadBringsNoBurstOfReads();
    void priorityFallsBackQuietly_data();
    void priorityFallsBackQuietly();
    void realtimeKitWithoutSystemBusIsQuiet();
    void matAccessReportsOverflowAndUnplugOnce();
    void matAccessRecordsTheSimulatedScript();
    void changesLostWhileIdleAreNoAlarm_data();
    void changesLostWhileIdleAreNoAlarm();
};

void TestMatSampler::changesAreQueuedInOrderWithTheirReads()
{
    Switch mat;
    mat.pressed = true;
    MatSampler sampler(mat.read(), describe, fastOptions());
    sampler.holdFast();
    sampler.start();
    QVERIFY(sampler.initialPressed());
    QVERIFY(sampler.isRunning());

    std::vector<qint64> flippedAt;
    for (int i = 0; i < 20; ++i) {
        mat.waitReads(2);
        flippedAt.push_back(MatSampler::nowNs());
        mat.pressed = !mat.pressed;
    }
    mat.waitReads(2);
    sampler.stop();
    QVERIFY(!sampler.isRunning());

    std::vector<MatSampler::Event> events;
    MatSampler::Event event;
    while (sampler.pop(event))
        events.push_back(event);
    QCOMPARE(events.size(), flippedAt.size());
    qint64 previous = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        QCOMPARE(events[i].kind, MatSampler::Event::Kind::Change);
        QCOMPARE(events[i].pressed, i % 2 == 1); // released first
        // Stamped by the first read after the flip; the read before it came
        // after the previous change's read.
        QVERIFY(events[i].tNs > flippedAt[i]);
        QVERIFY(events[i].uncertaintyNs > 0);
        QVERIFY(events[i].tNs - events[i].uncertaintyNs >= previous);
        QVERIFY(events[i].tNs > previous);
        previous = events[i].tNs;
    }
    QVERIFY(sampler.lastReadNs() >= previous);
    QCOMPARE(sampler.lostEvents(), quint64(0));
    const ReadPeriodFigures periods = sampler.readPeriods();
    QVERIFY(periods.reads > 0);
    QVERIFY(periods.p99Ns > 0 && periods.p99Ns <= periods.maxNs);
}

void TestMatSampler::failingReadsAreQueuedOncePerRun()
{
    Switch mat;
    MatSampler sampler(mat.read(), describe, fastOptions());
    sampler.holdFast();
    sampler.start();
    mat.status = FT_IO_ERROR;
    mat.waitReads(5);
    QVERIFY(sampler.failing());
    mat.status = FT_OK;
    mat.waitReads(3);
    QVERIFY(!sampler.failing());
    mat.status = FT_DEVICE_NOT_FOUND;
    mat.waitReads(3);
    sampler.stop();

    std::vector<FT_STATUS> failures;
    MatSampler::Event event;
    while (sampler.pop(event)) {
        QCOMPARE(event.kind, MatSampler::Event::Kind::ReadFailed);
        failures.push_back(event.status);
    }
    QCOMPARE(failures, (std::vector<FT_STATUS>{FT_IO_ERROR, FT_DEVICE_NOT_FOUND}));
    QCOMPARE(sampler.failureText(), QStringLiteral("failed with 2"));
}

void TestMatSampler::fullQueueCountsTheLostChanges()
{
    Switch mat;
    MatSampler sampler(mat.read(), describe, fastOptions(4));
    sampler.holdFast();
    sampler.start();
    for (int i = 0; i < 40; ++i) {
        mat.waitReads(2);
        mat.pressed = !mat.pressed;
    }
    mat.waitReads(2);
    sampler.stop();
    int queued = 0;
    MatSampler::Event event;
    while (sampler.pop(event))
        ++queued;
    // Nothing disappears unnoticed: every change is queued or counted.
    QVERIFY(sampler.lostEvents() > 0);
    QCOMPARE(quint64(queued) + sampler.lostEvents(), quint64(40));
}

void TestMatSampler::stalledReadBringsNoBurstOfReads()
{
    // One read that hangs in the adapter for 30 periods, as a USB transfer
    // can; afterwards the thread reads at its pace again instead of making
    // up the missed reads back to back.
    constexpr qint64 periodNs = 10'000'000;
    constexpr int stalledRead = 5;
    constexpr int readsAfter = 20;
    std::atomic<int> reads{0};
    std::vector<qint64> returnedNs(stalledRead + readsAfter + 1);
    MatSampler::Options options = fastOptions();
    options.fastPeriodNs = periodNs;
    MatSampler sampler(
        [&](quint32& word) {
            const int read = reads.fetch_add(1);
            if (read == stalledRead)
                std::this_thread::sleep_for(std::chrono::nanoseconds(30 * periodNs));
            if (size_t(read) < returnedNs.size())
                returnedNs[size_t(read)] = MatSampler::nowNs();
            word = 0x01u;
            return FT_OK;
        },
        describe, options);
    sampler.holdFast();
    sampler.start();
    while (reads.load() <= stalledRead + readsAfter)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sampler.stop(); // the join makes the stamps visible here

    // The read right after the stall follows at once; a late wake-up of the
    // loaded test machine may add one more, but not a run of them.
    int nearZero = 0;
    for (int i = stalledRead + 1; i <= stalledRead + readsAfter; ++i)
        nearZero += returnedNs[size_t(i)] - returnedNs[size_t(i - 1)] < periodNs / 10 ? 1 : 0;
    QVERIFY2(nearZero <= 3, qPrintable(QStringLiteral("%1 reads back to back").arg(nearZero)));
}

void TestMatSampler::priorityFallsBackQuietly_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<bool>("realtimeKit");
    QTest::addColumn<int>("expected");
    QTest::newRow("SCHED_FIFO allowed") << true << true << int(ThreadPriority::Fifo);
    QTest::newRow("only RealtimeKit") << false << true << int(ThreadPriority::RealtimeKit);
    QTest::newRow("neither") << false << false << int(ThreadPriority::Normal);
}

void TestMatSampler::priorityFallsBackQuietly()
{
    QFETCH(bool, fifo);
    QFETCH(bool, realtimeKit);
    QFETCH(int, expected);
    Switch mat;
    MatSampler::Options options = fastOptions();
    std::atomic<int> asked{0};
    options.realtime.fifo = [&](int) {
        asked.fetch_or(1);
        return fifo;
    };
    options.realtime.realtimeKit = [&](int) {
        asked.fetch_or(2);
        return realtimeKit;
    };
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    MatSampler sampler(mat.read(), describe, options);
    sampler.start();
    QCOMPARE(int(sampler.priority()), expected);
    // Asked in order, and only as far as needed; the thread samples either way.
    QCOMPARE(asked.load(), fifo ? 1 : 3);
    mat.pressed = true;
    mat.waitReads(2);
    MatSampler::Event event;
    QVERIFY(sampler.pop(event));
    QVERIFY(event.pressed);
}

void TestMatSampler::realtimeKitWithoutSystemBusIsQuiet()
{
    // No system bus at that address: the request fails at once, saying nothing.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/plenvik-test-bus");
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(!requestRealtimeKitScheduling(20));
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

void TestMatSampler::matAccessReportsOverflowAndUnplugOnce()
{
    SimulatedMatBackend backend;
    RecordingReport report;
    MatAccess mat(backend, report);
    mat.sampleOnOwnThread(fastOptions(4));
    mat.ScanUsbDevices();
    mat.OpenMatDevice();
    QVERIFY(mat.sampler() && mat.sampler()->isRunning());
    mat.beginRecord();

    // More changes than the queue holds, while the window's thread is away.
    for (int i = 0; i < 60; ++i) {
        backend.setManualPressed(i % 2 == 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    mat.ReadContact();
    QVERIFY(mat.record().overflowed);
    QCOMPARE(report.errors.size(), 1);
    QVERIFY2(report.errors[0].contains(u"Verlorene Änderungen: "_qs), qPrintable(report.errors[0]));
    mat.ReadContact();
    QCOMPARE(report.errors.size(), 1);

    // The adapter goes away under the thread: one report, whatever follows.
    backend.close(SimulatedMatBackend::Handle);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    mat.ReadContact();
    QVERIFY(mat.lastReadFailed());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    mat.ReadContact();
    QVERIFY(mat.lastReadFailed());
    QCOMPARE(report.errors.size(), 2);
    QCOMPARE(report.errors[1], u"FT_GetModemStatus - Invalid handle..."_qs);
    mat.endRecord();
}

void TestMatSampler::matAccessRecordsTheSimulatedScript()
{
    // A script replayed by the simulated mat, read by the thread as an
    // adapter would be: every change arrives, in order, within its uncertainty.
    MatScript script;
    QVERIFY(
        MatScript::parse(u"off 0,02\non 0,03\noff 0,04\non 0,025\noff 0,05"_qs, script, nullptr));
    SimulatedMatBackend backend;
    backend.setScript(script);
    RecordingReport report;
    MatAccess mat(backend, report);
    mat.sampleOnOwnThread(fastOptions());
    mat.ScanUsbDevices();
    mat.beginRecord();
    mat.OpenMatDevice();
    backend.restartScript(); // the replay starts here
    const qint64 replayStart = backend.replayStartCount();
    while (mat.record().seenUntilNs < replayStart + script.totalNs() + 1'000'000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mat.ReadContact();
    }
    mat.endRecord();
    const std::vector<MatChange>& changes = mat.record().changes;
    QCOMPARE(changes.size(), size_t(4));
    const qint64 expected[] = {20, 50, 90, 115}; // ms after the replay started
    for (size_t i = 0; i < changes.size(); ++i) {
        QCOMPARE(changes[i].pressed, i % 2 == 0);
        const qint64 at = replayStart + expected[i] * 1'000'000;
        QVERIFY(changes[i].tNs >= at);
        // The read before still saw the old state; its stamp follows its
        // sampling, by more than a moment only when the thread was preempted.
        QVERIFY(changes[i].tNs - changes[i].uncertaintyNs <= at + 2'000'000);
    }
    QVERIFY(report.errors.isEmpty());
    mat.CloseMatDevice();
    QVERIFY(!mat.sampler());
}

// Nobody takes the changes between measurements: a long warm-up on the mat
// fills the queue. The next measurement says nothing of it and starts from
// the state the mat is in, not from the last change the queue still held
// (one of the two rows ends opposite to that change, whatever the queue's
// real size).
void TestMatSampler::changesLostWhileIdleAreNoAlarm_data()
{
    QTest::addColumn<bool>("endPressed");
    QTest::newRow("ends on the mat") << true;
    QTest::newRow("ends off the mat") << false;
}

void TestMatSampler::changesLostWhileIdleAreNoAlarm()
{
    QFETCH(bool, endPressed);
    SimulatedMatBackend backend;
    RecordingReport report;
    MatAccess mat(backend, report);
    MatSampler::Options options = fastOptions(4);
    options.idlePeriodNs = options.fastPeriodNs;
    mat.sampleOnOwnThread(options);
    mat.ScanUsbDevices();
    mat.OpenMatDevice();
    QVERIFY(mat.sampler() && mat.sampler()->isRunning());
    for (int i = 0; i < 60; ++i) {
        backend.setManualPressed(i % 2 == 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    backend.setManualPressed(endPressed);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QVERIFY(mat.sampler()->lostEvents() > 0);

    mat.beginRecord();
    QCOMPARE(mat.record().initialPressed, endPressed);
    QCOMPARE(mat.ReadContact(), endPressed);
    backend.setManualPressed(!endPressed);
    QVERIFY(QTest::qWaitFor([&] { return mat.ReadContact() != endPressed; }, 5000));
    mat.endRecord();
    QVERIFY(!mat.record().overflowed);
    QCOMPARE(mat.record().changes.size(), size_t(1));
    QCOMPARE(mat.record().changes[0].pressed, !endPressed);
    QVERIFY2(report.errors.isEmpty(), qPrintable(report.errors.join(u'\n')));
    mat.CloseMatDevice();
}

QTEST_GUILESS_MAIN(TestMatSampler)
#include "test_matsampler.moc"
