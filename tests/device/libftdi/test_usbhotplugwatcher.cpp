// libusb's hotplug events for FTDI adapters on a umockdev-emulated bus:
// plugged in, pulled out, plugged in again. Runs with libumockdev-preload.so.
#include "emulatedftdi.h"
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

QTEST_GUILESS_MAIN(TestUsbHotplugWatcher)
#include "test_usbhotplugwatcher.moc"
