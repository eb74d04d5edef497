// RTS reaching CTS through the mat: the loop itself, and the simulated mat
// that uses it for the timing check (modem status and samples alike).
#include "rtsctsloop.h"
#include "simulatedmatbackend.h"
#include "simulatedtime.h"

#include <QTest>

namespace {

qint64 ms(double value)
{
    return qint64(value * 1'000'000.0);
}

} // namespace

class TestRtsCtsLoop : public QObject
{
    Q_OBJECT

private slots:
    void ctsFollowsRtsOnlyThroughTheClosedSwitch_data();
    void ctsFollowsRtsOnlyThroughTheClosedSwitch();
    void delayAndJitterMoveEachChange();
    void simulatedMatReadsRtsThroughBridgedWires();
    void simulatedStreamSamplesRtsAtEachSamplesMoment();
};

void TestRtsCtsLoop::ctsFollowsRtsOnlyThroughTheClosedSwitch_data()
{
    QTest::addColumn<bool>("switchClosed");
    QTest::addColumn<bool>("bridged");
    QTest::addColumn<bool>("pressedWithRtsRaised");
    QTest::addColumn<bool>("pressedWithRtsLowered");
    QTest::newRow("nobody, wires open") << false << false << false << false;
    QTest::newRow("somebody on the mat") << true << false << true << false;
    QTest::newRow("wires bridged") << false << true << true << false;
}

void TestRtsCtsLoop::ctsFollowsRtsOnlyThroughTheClosedSwitch()
{
    QFETCH(bool, switchClosed);
    QFETCH(bool, bridged);
    QFETCH(bool, pressedWithRtsRaised);
    QFETCH(bool, pressedWithRtsLowered);
    RtsCtsLoop loop;
    loop.setBridged(bridged, ms(10));
    loop.rtsChanged(false, ms(20));
    loop.rtsChanged(true, ms(30));
    QCOMPARE(loop.pressedAt(switchClosed, ms(15)), pressedWithRtsRaised);
    QCOMPARE(loop.pressedAt(switchClosed, ms(25)), pressedWithRtsLowered);
    QCOMPARE(loop.pressedAt(switchClosed, ms(35)), pressedWithRtsRaised);
    // Before the bridge it was not there.
    QCOMPARE(loop.pressedAt(switchClosed, ms(5)), switchClosed);
}

void TestRtsCtsLoop::delayAndJitterMoveEachChange()
{
    RtsCtsLoop loop;
    loop.setDelay(ms(2), {0, ms(1)});
    loop.rtsChanged(false, ms(100));
    loop.rtsChanged(false, ms(110)); // the same level: no change
    loop.rtsChanged(true, ms(200));
    loop.rtsChanged(false, ms(300));
    QVERIFY(loop.rtsRaisedAt(ms(101.9)));
    QVERIFY(!loop.rtsRaisedAt(ms(102)));
    // The second change takes the second jitter, the third the first again.
    QVERIFY(!loop.rtsRaisedAt(ms(202.9)));
    QVERIFY(loop.rtsRaisedAt(ms(203)));
    QVERIFY(loop.rtsRaisedAt(ms(301.9)));
    QVERIFY(!loop.rtsRaisedAt(ms(302)));
    loop.reset();
    QVERIFY(loop.rtsRaisedAt(ms(400)));
}

void TestRtsCtsLoop::simulatedMatReadsRtsThroughBridgedWires()
{
    SimulatedTime time;
    SimulatedCounter clock(time);
    SimulatedMatBackend mat(clock);
    FT_HANDLE handle = 0;
    QCOMPARE(mat.openByDescription("DAXO - USB <-> Matte", handle), FT_OK);
    QCOMPARE(mat.setRts(handle), FT_OK);
    auto cts = [&] {
        quint32 word = 0;
        mat.getModemStatus(handle, word);
        return (word & 0x10u) != 0;
    };
    time.advanceNs(ms(10));
    // Nobody on the mat: RTS is not seen.
    QCOMPARE(mat.driveRts(handle, false), FT_OK);
    QVERIFY(!cts());
    QCOMPARE(mat.driveRts(handle, true), FT_OK);
    QVERIFY(!cts());

    mat.setWiresBridged(true);
    time.advanceNs(ms(10));
    QVERIFY(cts());
    QCOMPARE(mat.driveRts(handle, false), FT_OK);
    QVERIFY(!cts());
    time.advanceNs(ms(10));
    QCOMPARE(mat.driveRts(handle, true), FT_OK);
    QVERIFY(cts());
    mat.setWiresBridged(false);
    time.advanceNs(ms(10));
    QVERIFY(!cts());

    // Somebody on the mat closes the switch as the bridge does.
    mat.setManualPressed(true);
    time.advanceNs(ms(10));
    QCOMPARE(mat.driveRts(handle, false), FT_OK);
    QVERIFY(!cts());
    time.advanceNs(ms(1));
    QCOMPARE(mat.setRts(handle), FT_OK); // the open's raise
    QVERIFY(cts());
    QCOMPARE(mat.close(handle), FT_OK);
    QCOMPARE(mat.driveRts(handle, false), FT_INVALID_HANDLE);
}

void TestRtsCtsLoop::simulatedStreamSamplesRtsAtEachSamplesMoment()
{
    // On the real clock: the stream waits for its samples.
    SimulatedMatBackend mat;
    FT_HANDLE handle = 0;
    QCOMPARE(mat.openByDescription("DAXO - USB <-> Matte", handle), FT_OK);
    QCOMPARE(mat.setRts(handle), FT_OK);
    mat.setWiresBridged(true);
    PinSamplingSetup setup;
    setup.rateHz = 10'000;
    QCOMPARE(mat.startPinSampling(handle, setup), FT_OK);
    PinSampleBlock block;
    QCOMPARE(mat.readPinSamples(handle, block, 20), FT_OK);
    // Written through the stream's output: the RTS pin high is RTS lowered.
    QCOMPARE(mat.writePins(handle, PinBits::Rts), FT_OK);
    QTest::qWait(5);
    QCOMPARE(mat.writePins(handle, 0x00), FT_OK);
    QTest::qWait(5);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(mat.readPinSamples(handle, block, 20), FT_OK);

    // Pressed, then a few ms free with the RTS pin high, then pressed again.
    int runs = 1;
    for (size_t i = 1; i < block.samples.size(); ++i)
        if (PinBits::pressed(block.samples[i]) != PinBits::pressed(block.samples[i - 1]))
            ++runs;
    QCOMPARE(runs, 3);
    QVERIFY(PinBits::pressed(block.samples.front()));
    QVERIFY(PinBits::pressed(block.samples.back()));
    for (quint8 sample : block.samples)
        QCOMPARE(PinBits::pressed(sample), (sample & PinBits::Rts) == 0);
    QCOMPARE(mat.stopPinSampling(handle), FT_OK);
}

QTEST_GUILESS_MAIN(TestRtsCtsLoop)
#include "test_rtsctsloop.moc"
