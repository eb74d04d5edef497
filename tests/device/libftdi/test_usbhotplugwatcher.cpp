// libusb's hotplug events for FTDI adapters on a umockdev-emulated bus:
// plugged in, pulled out, plugged in again. Runs with libumockdev-preload.so.
#include "emulatedftdi.h"
#include "libftdibackend.h"
#include "mataccess.h"
#include "simulatedtime.h"
#include "usbhotplugwatcher.h"

#include <QSignalSpy>
#include <QTest>

namespace {

EmulatedFtdiSetup matAt(int address)
{
    EmulatedFtdiSetup setup;
    setup.sysName = QStringLiteral("1-2");
    setup.bus = 1;
    setup.address = address;
    setup.description = QByteArrayLiteral("DAXO - USB <-> Matte");
    setup.serial = "DX4711AB";
    return setup;
}

} // namespace

class TestUsbHotplugWatcher : public QObject
{
    Q_OBJECT

private slots:
    void pluggedInPulledOutPluggedInAgain();
    void matPluggedInLaterBecomesUsable_data();
    void matPluggedInLaterBecomesUsable();
    void pulledOutWhileIdleShowsWithoutHotplug_data();
    void pulledOutWhileIdleShowsWithoutHotplug();
};

void TestUsbHotplugWatcher::pluggedInPulledOutPluggedInAgain()
{
    EmulatedUsbBus bus;
    QVERIFY2(EmulatedUsbBus::preloaded(), "run with libumockdev-preload.so (see CMakeLists.txt)");
    bus.addRootHub(1);
    UsbHotplugWatcher watcher;
    QVERIFY(watcher.available());
    QSignalSpy arrived(&watcher, &UsbHotplugWatcher::adapterArrived);
    QSignalSpy left(&watcher, &UsbHotplugWatcher::adapterLeft);

    // A hub is no FTDI adapter: nothing is said about it.
    bus.addHub(QStringLiteral("1-1"), 1, 2);
    bus.addFtdi(matAt(5));
    QTRY_COMPARE(arrived.size(), 1);
    QCOMPARE(left.size(), 0);

    bus.unplug(QStringLiteral("1-2"));
    QTRY_COMPARE(left.size(), 1);
    QCOMPARE(arrived.size(), 1);

    // Plugged in again, the adapter gets the next address on the bus.
    bus.addFtdi(matAt(6));
    QTRY_COMPARE(arrived.size(), 2);
    bus.unplug(QStringLiteral("1-1"));
    QTest::qWait(200);
    QCOMPARE(arrived.size(), 2);
    QCOMPARE(left.size(), 1);
}

// The program's path through the real libftdi and libusb: no mat at start,
// plugged in, pulled out during use, plugged in again.
void TestUsbHotplugWatcher::matPluggedInLaterBecomesUsable_data()
{
    QTest::addColumn<bool>("ownThread");
    QTest::newRow("read by the window's thread") << false;
    QTest::newRow("read by the sampling thread") << true;
}

void TestUsbHotplugWatcher::matPluggedInLaterBecomesUsable()
{
    QFETCH(bool, ownThread);
    EmulatedUsbBus bus;
    QVERIFY(EmulatedUsbBus::preloaded());
    bus.addRootHub(1);
    LibFtdiBackend backend;
    RecordingReport report;
    MatAccess mat(backend, report);
    if (ownThread)
        mat.sampleOnOwnThread();
    UsbHotplugWatcher watcher;
    int changes = 0;
    const auto follow = [&] {
        ++changes;
        mat.adaptersChanged();
    };
    connect(&watcher, &UsbHotplugWatcher::adapterArrived, this, follow);
    connect(&watcher, &UsbHotplugWatcher::adapterLeft, this, follow);

    mat.ScanUsbDevices();
    QVERIFY(!mat.MatFound());
    QCOMPARE(mat.matState(), MatState::Missing);

    EmulatedFtdi& first = bus.addFtdi(matAt(5));
    first.setCts(true);
    QTRY_COMPARE(changes, 1);
    QVERIFY(mat.MatFound());
    QCOMPARE(mat.usbDeviceList().count, 1u);
    QCOMPARE(mat.matState(), MatState::Ready);
    QVERIFY(first.rtsRaised());
    QVERIFY(mat.ReadContact());

    // Pulled out: the list follows at once; the mat is let go of without a
    // report of the close, and the state says it was disconnected.
    bus.unplug(QStringLiteral("1-2"));
    QTRY_COMPARE(changes, 2);
    QVERIFY(!mat.MatFound());
    QCOMPARE(mat.usbDeviceList().count, 0u);
    QCOMPARE(mat.matState(), MatState::Lost);
    QVERIFY(!mat.matDevice().opened);

    EmulatedFtdi& again = bus.addFtdi(matAt(6));
    again.setCts(true);
    QTRY_COMPARE(changes, 3);
    QCOMPARE(mat.matState(), MatState::Ready);
    QVERIFY(again.rtsRaised());
    QVERIFY(mat.ReadContact());
    again.setCts(false);
    // The sampling thread sees the change at its next read.
    QTRY_VERIFY(!mat.ReadContact());
    QCOMPARE(bool(mat.sampler()), ownThread);
    QCOMPARE(report.errors, QStringList());
}

// Where libusb brings no hotplug events, the sampling thread's failing reads
// alone say that the mat is gone, while no measurement reads it. Pulled out
// while a read's transfer is in flight, that read fails too (it does not
// wait for an answer that never comes).
void TestUsbHotplugWatcher::pulledOutWhileIdleShowsWithoutHotplug_data()
{
    QTest::addColumn<bool>("duringRead");
    QTest::newRow("between two reads") << false;
    QTest::newRow("during a read") << true;
}

void TestUsbHotplugWatcher::pulledOutWhileIdleShowsWithoutHotplug()
{
    QFETCH(bool, duringRead);
    EmulatedUsbBus bus;
    bus.addRootHub(1);
    EmulatedFtdi& device = bus.addFtdi(matAt(5));
    LibFtdiBackend backend;
    RecordingReport report;
    MatAccess mat(backend, report);
    mat.sampleOnOwnThread();
    mat.ScanUsbDevices();
    mat.OpenMatDevice();
    QCOMPARE(mat.matState(), MatState::Ready);

    if (duringRead)
        device.unplugDuringNextTransfer();
    else
        device.unplug();
    QTRY_COMPARE(mat.matState(), MatState::Lost);
    // Looking for it again finds it no more; plugged in again, it is ready.
    mat.findMatIfMissing();
    QVERIFY(!mat.MatFound());
    QCOMPARE(mat.matState(), MatState::Lost);
    bus.unplug(QStringLiteral("1-2"));
    EmulatedFtdi& again = bus.addFtdi(matAt(6));
    again.setCts(true);
    mat.findMatIfMissing();
    QVERIFY(mat.MatFound());
    QCOMPARE(mat.matState(), MatState::Ready);
    QTRY_VERIFY(mat.ReadContact());
}

QTEST_GUILESS_MAIN(TestUsbHotplugWatcher)
#include "test_usbhotplugwatcher.moc"
