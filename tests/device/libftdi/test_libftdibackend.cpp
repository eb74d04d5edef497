// The libftdi backend end to end, through the device layer, on FTDI adapters
// that umockdev emulates below the unchanged libftdi and libusb. The test
// runs with libumockdev-preload.so preloaded (see CMakeLists.txt).
#include "emulatedftdi.h"
#include "libftdibackend.h"
#include "libftdierrors.h"
#include "mataccess.h"
#include "matsampler.h"
#include "simulatedtime.h"

#include <QTest>

#include <fcntl.h>
#include <sys/capability.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <thread>

namespace {

const QByteArray MatText = QByteArrayLiteral("DAXO - USB <-> Matte");

EmulatedFtdiSetup matSpec(const QString& sysName = QStringLiteral("1-2"), int address = 5)
{
    EmulatedFtdiSetup setup;
    setup.sysName = sysName;
    setup.bus = sysName.at(0).digitValue();
    setup.address = address;
    setup.description = MatText;
    setup.serial = "DX4711AB";
    return setup;
}

EmulatedFtdiSetup otherSpec(const QString& sysName, int address, quint16 product, quint16 release,
                           const QByteArray& description, const QByteArray& serial)
{
    EmulatedFtdiSetup setup;
    setup.sysName = sysName;
    setup.bus = sysName.at(0).digitValue();
    setup.address = address;
    setup.product = product;
    setup.release = release;
    setup.description = description;
    setup.serial = serial;
    return setup;
}

// The emulated bus first (libusb must start on it), then backend and device layer.
struct Rig
{
    EmulatedUsbBus bus;
    std::optional<LibFtdiBackend> backend;
    RecordingReport report;
    std::optional<MatAccess> mat;

    Rig() { bus.addRootHub(1); }
    void start()
    {
        backend.emplace();
        mat.emplace(*backend, report);
    }
    const UsbDeviceRow* rowBySerial(const QString& serial) const
    {
        const UsbDeviceList& list = mat->usbDeviceList();
        for (quint32 i = 0; i < list.count && i < quint32(UsbDeviceList::RowCount); ++i)
            if (list.rows[i].serial == serial)
                return &list.rows[i];
        return nullptr;
    }
};

// Subjects this thread to file permissions even as root, as a user without
// the udev rule is; restores the capabilities at the end.
class FilePermissionsApply
{
public:
    FilePermissionsApply() : m_saved(cap_get_proc())
    {
        cap_t reduced = cap_dup(m_saved);
        const cap_value_t overrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
        cap_set_flag(reduced, CAP_EFFECTIVE, 2, overrides, CAP_CLEAR);
        cap_set_proc(reduced);
        cap_free(reduced);
    }
    ~FilePermissionsApply()
    {
        cap_set_proc(m_saved);
        cap_free(m_saved);
    }
    FilePermissionsApply(const FilePermissionsApply&) = delete;
    FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

private:
    cap_t m_saved;
};

} // namespace

class TestLibFtdiBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scanListsEveryAdapter();
    void scanFindsTheMatOnlyByItsDescription_data();
    void scanFindsTheMatOnlyByItsDescription();
    void openRaisesRtsAndReadsFollowCts();
    void unplugDuringReads();
    void sampledOnOwnThread();
    void unplugWhileSampledIsReportedOnce();
    void openTakesOneOfTwoMats();
    void openWithoutMatFails();
    void openFailsWhileAnotherProgramHoldsTheMat();
    void missingPermissionPointsToTheUdevRule();
    void eachThreadGetsTheTextOfItsOwnFailure();
};

void TestLibFtdiBackend::initTestCase()
{
    // Without the preload libusb would look at the real bus: fail, never skip.
    // (umockdev tells only once a testbed exists, and keeps its first answer.)
    EmulatedUsbBus probe;
    if (!EmulatedUsbBus::preloaded())
        QFAIL("not running under libumockdev-preload.so: start the test through CTest or "
              "umockdev-wrapper");
}

void TestLibFtdiBackend::scanListsEveryAdapter()
{
    Rig rig;
    rig.bus.addHub(QStringLiteral("1-1"), 1, 2);
    rig.bus.addFtdi(matSpec());
    // FT2232H behind a hub, without a serial string: no chip id (not an R chip).
    rig.bus.addFtdi(otherSpec(QStringLiteral("1-1.4"), 7, 0x6010, 0x0700, "Dual RS232-HS", {}));
    // An FT232R whose EEPROM cannot be read, and an FT230X, on a second bus.
    rig.bus.addRootHub(2);
    EmulatedFtdiSetup unreadable =
        otherSpec(QStringLiteral("2-1"), 3, 0x6001, 0x0600, "FT232R USB UART", "A50285BI");
    unreadable.chipIdReadable = false;
    rig.bus.addFtdi(unreadable);
    rig.bus.addFtdi(
        otherSpec(QStringLiteral("2-3"), 4, 0x6015, 0x1000, "FT230X Basic UART", "DK0AB123"));
    rig.start();

    rig.mat->ScanUsbDevices();

    QCOMPARE(rig.report.errors, QStringList());
    const UsbDeviceList& list = rig.mat->usbDeviceList();
    QCOMPARE(list.count, 4u);
    QCOMPARE(list.countText, QStringLiteral("4"));
    QVERIFY(rig.mat->MatFound());
    // The version of libftdi, e.g. "1.5".
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+")).match(list.libraryVersion).hasMatch(),
        qPrintable(list.libraryVersion));

    const UsbDeviceRow* mat = rig.rowBySerial(QStringLiteral("DX4711AB"));
    QVERIFY(mat);
    QCOMPARE(mat->description, QString::fromLatin1(MatText));
    QCOMPARE(mat->location, QStringLiteral("01200000")); // bus 1, port 2
    // FTDIChip-ID of the EEPROM words 0x1234, 0x5678 after libftdi's bit shuffle.
    QCOMPARE(mat->chipId, QStringLiteral("BCB86B9C"));

    const UsbDeviceRow* dual = rig.rowBySerial(QString());
    QVERIFY(dual);
    QCOMPARE(dual->description, QStringLiteral("Dual RS232-HS"));
    QCOMPARE(dual->location, QStringLiteral("01140000")); // bus 1, port 1, hub port 4
    QCOMPARE(dual->chipId, QStringLiteral("???"));

    const UsbDeviceRow* r = rig.rowBySerial(QStringLiteral("A50285BI"));
    QVERIFY(r);
    QCOMPARE(r->location, QStringLiteral("02100000"));
    QCOMPARE(r->chipId, QStringLiteral("???"));

    const UsbDeviceRow* x = rig.rowBySerial(QStringLiteral("DK0AB123"));
    QVERIFY(x);
    QCOMPARE(x->description, QStringLiteral("FT230X Basic UART"));
    QCOMPARE(x->location, QStringLiteral("02300000"));

    // Indexes keep their device until the next count.
    for (quint32 i = 0; i < list.count; ++i) {
        char description[FtBackend::DescriptionBufferSize] = {};
        QCOMPARE(rig.backend->listDescription(i, description), FT_STATUS(FT_OK));
        QCOMPARE(QString::fromLatin1(description), list.rows[i].description);
    }
    char beyond[FtBackend::SerialBufferSize] = {};
    QCOMPARE(rig.backend->listSerialNumber(list.count, beyond), FT_STATUS(FT_DEVICE_NOT_FOUND));
}

void TestLibFtdiBackend::scanFindsTheMatOnlyByItsDescription_data()
{
    QTest::addColumn<QByteArrayList>("descriptions");
    QTest::addColumn<bool>("found");

    QTest::newRow("no adapter") << QByteArrayList{} << false;
    QTest::newRow("other adapters only")
        << QByteArrayList{"FT232R USB UART", "USB <-> Serial"} << false;
    QTest::newRow("case differs") << QByteArrayList{"DAXO - USB <-> MATTE"} << false;
    QTest::newRow("trailing blank") << QByteArrayList{MatText + ' '} << false;
    QTest::newRow("mat among others") << QByteArrayList{"FT232R USB UART", MatText} << true;
    QTest::newRow("two mats") << QByteArrayList{MatText, MatText} << true;
}

void TestLibFtdiBackend::scanFindsTheMatOnlyByItsDescription()
{
    QFETCH(QByteArrayList, descriptions);
    QFETCH(bool, found);

    Rig rig;
    for (int i = 0; i < descriptions.size(); ++i)
        rig.bus.addFtdi(otherSpec(QStringLiteral("1-%1").arg(i + 1), i + 2, 0x6001, 0x0600,
                                  descriptions[i], "S" + QByteArray::number(i)));
    rig.start();

    rig.mat->ScanUsbDevices();

    QCOMPARE(rig.report.errors, QStringList());
    QCOMPARE(rig.mat->usbDeviceList().count, quint32(descriptions.size()));
    QCOMPARE(rig.mat->usbDeviceList().countText, QString::number(descriptions.size()));
    QCOMPARE(rig.mat->MatFound(), found);
    for (int i = 0; i < descriptions.size(); ++i) {
        const UsbDeviceRow* row = rig.rowBySerial(QStringLiteral("S%1").arg(i));
        QVERIFY(row);
        QCOMPARE(row->description, QString::fromLatin1(descriptions[i]));
    }
}

void TestLibFtdiBackend::openRaisesRtsAndReadsFollowCts()
{
    Rig rig;
    rig.bus.addFtdi(otherSpec(QStringLiteral("1-1"), 3, 0x6001, 0x0600, "FT232R USB UART", "A1"));
    EmulatedFtdi& device = rig.bus.addFtdi(matSpec());
    rig.start();
    rig.mat->ScanUsbDevices();

    rig.mat->OpenMatDevice();

    QCOMPARE(rig.report.errors, QStringList());
    QVERIFY(rig.mat->matDevice().opened);
    const FT_HANDLE handle = rig.mat->matDevice().handle;
    QVERIFY(handle != 0);
    QVERIFY(device.rtsRaised());
    QCOMPARE(device.claimedInterfaces(), 1);

    // One USB poll per read; the reads follow the switch.
    const std::vector<bool> script = {false, true, true, false, true, false, false};
    device.scriptCts(script);
    for (size_t i = 0; i < script.size(); ++i) {
        QCOMPARE(rig.mat->ReadContact(), bool(script[i]));
        QVERIFY(!rig.mat->lastReadFailed());
        // The chip's bit 0 and the line status travel along: only bit 4 is CTS.
        QCOMPARE(rig.mat->modemStatus(), quint32(0x6001 | (script[i] ? 0x10 : 0)));
    }
    QCOMPARE(device.modemStatusPolls(), int(script.size()));

    rig.mat->CloseMatDevice();

    QCOMPARE(rig.report.errors, QStringList());
    QCOMPARE(device.claimedInterfaces(), 0);
    QVERIFY(!rig.mat->matDevice().opened);
    // The closed handle is gone for good.
    quint32 status = 0;
    QCOMPARE(rig.backend->getModemStatus(handle, status), FT_STATUS(FT_INVALID_HANDLE));
    QCOMPARE(rig.backend->setRts(0), FT_STATUS(FT_INVALID_HANDLE));
}

void TestLibFtdiBackend::unplugDuringReads()
{
    Rig rig;
    EmulatedFtdi& device = rig.bus.addFtdi(matSpec());
    rig.start();
    rig.mat->ScanUsbDevices();
    rig.mat->OpenMatDevice();
    device.setCts(true);
    QVERIFY(rig.mat->ReadContact());

    device.unplug();

    // The failing read is reported once and reads as the last known state.
    QVERIFY(rig.mat->ReadContact());
    QVERIFY(rig.mat->lastReadFailed());
    QVERIFY(rig.mat->ReadContact());
    QCOMPARE(rig.report.errors,
             QStringList{QStringLiteral("FT_GetModemStatus - General IO error...")});

    rig.mat->CloseMatDevice();
    QCOMPARE(rig.report.errors.size(), 2);
    QCOMPARE(rig.report.errors.last(), QStringLiteral("FT_Close - General IO error..."));
    QVERIFY(!rig.mat->matDevice().opened);
}

// Waits until the sampling thread has made `polls` more modem-status polls.
bool waitForPolls(const EmulatedFtdi& device, int polls)
{
    const int target = device.modemStatusPolls() + polls;
    return QTest::qWaitFor([&] { return device.modemStatusPolls() >= target; }, 5000);
}

void TestLibFtdiBackend::sampledOnOwnThread()
{
    Rig rig;
    EmulatedFtdi& device = rig.bus.addFtdi(matSpec());
    rig.start();
    rig.mat->sampleOnOwnThread();
    rig.mat->ScanUsbDevices();
    device.setCts(false);
    rig.mat->OpenMatDevice();
    QVERIFY(rig.mat->matDevice().opened);
    QVERIFY(device.rtsRaised());
    QVERIFY(rig.mat->sampler());
    rig.mat->holdFastSampling(true);
    rig.mat->beginRecord();

    // The thread polls the adapter on its own; this thread only takes its reads.
    QVERIFY(!rig.mat->ReadContact());
    const qint64 before = MatSampler::nowNs();
    device.setCts(true);
    QVERIFY(waitForPolls(device, 3));
    const qint64 between = MatSampler::nowNs();
    QVERIFY(rig.mat->ReadContact());
    device.setCts(false);
    QVERIFY(waitForPolls(device, 3));
    const qint64 after = MatSampler::nowNs();
    QVERIFY(!rig.mat->ReadContact());
    rig.mat->endRecord();

    // Both changes, stamped when the thread's poll saw them.
    const MatRecord& record = rig.mat->record();
    QCOMPARE(int(record.changes.size()), 2);
    QCOMPARE(record.changes[0].pressed, true);
    QVERIFY(record.changes[0].tNs > before && record.changes[0].tNs <= between);
    QCOMPARE(record.changes[1].pressed, false);
    QVERIFY(record.changes[1].tNs > between && record.changes[1].tNs <= after);
    QVERIFY(record.changes[1].uncertaintyNs > 0);
    ReadPeriodFigures periods;
    QVERIFY(rig.mat->readPeriods(periods));
    QVERIFY(periods.reads > 0);

    rig.mat->holdFastSampling(false);
    rig.mat->CloseMatDevice();
    QVERIFY(!rig.mat->sampler());
    QCOMPARE(device.claimedInterfaces(), 0);
    // The thread has ended with the close: no polls any more.
    const int polls = device.modemStatusPolls();
    QTest::qWait(50);
    QCOMPARE(device.modemStatusPolls(), polls);
    QCOMPARE(rig.report.errors, QStringList());
}

void TestLibFtdiBackend::unplugWhileSampledIsReportedOnce()
{
    Rig rig;
    EmulatedFtdi& device = rig.bus.addFtdi(matSpec());
    rig.start();
    rig.mat->sampleOnOwnThread();
    rig.mat->ScanUsbDevices();
    device.setCts(true);
    rig.mat->OpenMatDevice();
    rig.mat->holdFastSampling(true);
    QVERIFY(rig.mat->ReadContact());

    device.unplug();
    QVERIFY(QTest::qWaitFor([&] {
        rig.mat->ReadContact();
        return rig.mat->lastReadFailed();
    }, 5000));
    // The thread keeps failing; the window's thread reports it once, with
    // the text of a failing read, and keeps the last known state.
    QTest::qWait(50);
    QVERIFY(rig.mat->ReadContact());
    QCOMPARE(rig.report.errors,
             QStringList{QStringLiteral("FT_GetModemStatus - General IO error...")});

    rig.mat->holdFastSampling(false);
    rig.mat->CloseMatDevice();
    QVERIFY(!rig.mat->matDevice().opened);
}

void TestLibFtdiBackend::openTakesOneOfTwoMats()
{
    Rig rig;
    EmulatedFtdi& first = rig.bus.addFtdi(matSpec(QStringLiteral("1-1"), 3));
    EmulatedFtdi& second = rig.bus.addFtdi(matSpec(QStringLiteral("1-2"), 4));
    rig.start();
    rig.mat->ScanUsbDevices();
    QVERIFY(rig.mat->MatFound());

    rig.mat->OpenMatDevice();

    QCOMPARE(rig.report.errors, QStringList());
    QVERIFY(first.rtsRaised() != second.rtsRaised());
    EmulatedFtdi& opened = first.rtsRaised() ? first : second;
    opened.setCts(true);
    QVERIFY(rig.mat->ReadContact());
    QCOMPARE(first.modemStatusPolls() + second.modemStatusPolls(), 1);
}

void TestLibFtdiBackend::openWithoutMatFails()
{
    Rig rig;
    rig.bus.addFtdi(otherSpec(QStringLiteral("1-1"), 3, 0x6001, 0x0600, "FT232R USB UART", "A1"));
    rig.bus.addFtdi(
        otherSpec(QStringLiteral("1-2"), 4, 0x6010, 0x0700, "DAXO - USB <-> MATTE", "B1"));
    rig.start();

    rig.mat->OpenMatDevice();
    rig.mat->ReadContact();
    rig.mat->CloseMatDevice();

    QCOMPARE(
        rig.report.errors,
        (QStringList{QStringLiteral("Open_USB_Device_By_Device_Description - Device not found..."),
                     QStringLiteral("FT_SetRTS - Invalid handle..."),
                     QStringLiteral("FT_GetModemStatus - Invalid handle..."),
                     QStringLiteral("FT_Close - Invalid handle...")}));
}

void TestLibFtdiBackend::openFailsWhileAnotherProgramHoldsTheMat()
{
    Rig rig;
    EmulatedFtdi& device = rig.bus.addFtdi(matSpec());
    device.setBusy(true);
    rig.start();

    rig.mat->OpenMatDevice();

    QCOMPARE(
        rig.report.errors,
        (QStringList{QStringLiteral("Open_USB_Device_By_Device_Description - Device not opened..."),
                     QStringLiteral("FT_SetRTS - Invalid handle...")}));
    QVERIFY(!device.rtsRaised());

    // Once the other program lets go, the next open after a close works.
    device.setBusy(false);
    rig.mat->CloseMatDevice();
    rig.report.errors.clear();
    rig.mat->OpenMatDevice();
    QCOMPARE(rig.report.errors, QStringList());
    QVERIFY(device.rtsRaised());
}

void TestLibFtdiBackend::missingPermissionPointsToTheUdevRule()
{
    Rig rig;
    EmulatedFtdiSetup setup = matSpec();
    setup.accessible = false;
    EmulatedFtdi& device = rig.bus.addFtdi(setup);
    rig.start();
    FilePermissionsApply permissions;
    const int fd = ::open(rig.bus.realPath("/dev/bus/usb/001/005").constData(), O_RDWR);
    if (fd >= 0) {
        ::close(fd);
        QFAIL("cannot take the file permission override away from this test");
    }

    rig.mat->ScanUsbDevices();
    rig.mat->OpenMatDevice();

    const QString denied = LibFtdiBackend::accessDeniedText();
    QVERIFY(denied.contains(QStringLiteral("60-plenvik-ftdi.rules")));
    QCOMPARE(rig.report.errors,
             (QStringList{QStringLiteral("GetFTDeviceSerialNo - ") + denied,
                          QStringLiteral("GetFTDeviceDescription - ") + denied,
                          QStringLiteral("Open_USB_Device_By_Device_Description - ") + denied,
                          QStringLiteral("FT_SetRTS - Invalid handle...")}));
    // Listing needs no access to the node: the row is there, without texts.
    QCOMPARE(rig.mat->usbDeviceList().count, 1u);
    QCOMPARE(rig.mat->usbDeviceList().rows[0].location, QStringLiteral("01200000"));
    QCOMPARE(rig.mat->usbDeviceList().rows[0].chipId, QStringLiteral("???"));
    QVERIFY(!device.rtsRaised());
}

// A hot-plug scan on the window's thread and a failing read on the sampling
// thread fail at the same time: neither overwrites the other's text.
void TestLibFtdiBackend::eachThreadGetsTheTextOfItsOwnFailure()
{
    Rig rig;
    EmulatedFtdiSetup setup = matSpec();
    setup.accessible = false;
    rig.bus.addFtdi(setup);
    rig.start();
    {
        FilePermissionsApply permissions;
        quint32 count = 0;
        QCOMPARE(rig.backend->listDeviceCount(count), FT_STATUS(FT_OK));
        char serial[FtBackend::SerialBufferSize] = {};
        QCOMPARE(rig.backend->listSerialNumber(0, serial), FT_STATUS(LibFtdi::AccessDenied));
    }
    const FT_STATUS denied = LibFtdi::AccessDenied;
    QCOMPARE(rig.backend->errorText(denied), LibFtdiBackend::accessDeniedText());

    QString otherThreadsText = QStringLiteral("<not asked>");
    std::thread other([&] {
        quint32 word = 0;
        // A read on a handle that is not open fails without a text.
        if (rig.backend->getModemStatus(FT_HANDLE(0x4711), word) == FT_INVALID_HANDLE)
            otherThreadsText = rig.backend->errorText(denied);
    });
    other.join();
    QCOMPARE(otherThreadsText, QString());
    QCOMPARE(rig.backend->errorText(denied), LibFtdiBackend::accessDeniedText());
}

QTEST_GUILESS_MAIN(TestLibFtdiBackend)
#include "test_libftdibackend.moc"
