// The device layer and the mat functions, driven through the scripted adapter library.
#include "mataccess.h"
#include "scriptedftbackend.h"
#include "simulatedtime.h"

#include <QTest>

using Call = ScriptedFtBackend::Call;

namespace {

// The full text by which a mat is recognised and opened. The adapters that play a mat carry it,
// and openRaisesRtsOnce checks that the same bytes reach the open call.
const QByteArray MatText = "DAXO - USB <-> Matte";

// One adapter library, one report and one MatAccess for each test or data row, so no device,
// status or error text carries over.
struct Fixture
{
    ScriptedFtBackend backend;
    RecordingReport report;
    // Must stay last: it is built from the two members above, so they have to exist before it and
    // outlive it.
    MatAccess mat{backend, report};
};

} // namespace

// Each test scripts the adapter library first, then calls MatAccess, then compares up to three
// results: the state MatAccess keeps, the calls the library recorded with their arguments, and the
// error texts that reached the report. Qt Test runs the private slots as tests and feeds a slot
// from the one of the same name ending in _data, so a new test has to be declared here and the two
// names have to match.
class TestMatAccess : public QObject
{
    Q_OBJECT

private slots:
    void scanWithoutDevices();
    void scanRecognisesTheMatByExactDescription_data();
    void scanRecognisesTheMatByExactDescription();
    void scanFillsRowsOfSeveralDevices();
    void scanListsNoRowPastTheTable();
    void scanLeavesFailedTextsEmpty();
    void controlCharactersShowAsQuestionMarks_data();
    void controlCharactersShowAsQuestionMarks();
    void scanWithFailingCount();

    void openRaisesRtsOnce();
    void openFailureIsReportedTwiceAndNotRetried();
    void openPassesAtMost49Characters();

    void readContactTestsTheCtsBitOnly_data();
    void readContactTestsTheCtsBitOnly();
    void failingReadIsReportedOncePerRunOfFailures();

    void closeOnlyWhenOpened();

    void reportTexts_data();
    void reportTexts();
    void statusZeroIsNotReported();
};

void TestMatAccess::scanWithoutDevices()
{
    Fixture f;
    f.mat.ScanUsbDevices();
    QCOMPARE(f.mat.usbDeviceList().count, 0u);
    QCOMPARE(f.mat.usbDeviceList().countText, QStringLiteral("0"));
    QCOMPARE(f.mat.usbDeviceList().libraryVersion, QStringLiteral("1.1.0"));
    QVERIFY(!f.mat.MatFound());
    QVERIFY(f.report.errors.isEmpty());
    // With a count of zero the scan must not ask for any device, not even index 0.
    QCOMPARE(f.backend.callCount(Call::ListSerialNumber), 0);
    QCOMPARE(f.backend.callCount(Call::DeviceChipId), 0);
    for (const UsbDeviceRow& row : f.mat.usbDeviceList().rows)
        QVERIFY(row.serial.isEmpty() && row.description.isEmpty() && row.location.isEmpty() &&
                row.chipId.isEmpty());
}

// The near misses rule out a comparison that ignores case, trims blanks or accepts a prefix. Each
// of them differs from the mat's text in one such way.
void TestMatAccess::scanRecognisesTheMatByExactDescription_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<bool>("found");
    QTest::newRow("exact") << MatText << true;
    QTest::newRow("other adapter") << QByteArray("FT232R USB UART") << false;
    QTest::newRow("lower case") << QByteArray("daxo - usb <-> matte") << false;
    QTest::newRow("trailing blank") << QByteArray("DAXO - USB <-> Matte ") << false;
    QTest::newRow("leading blank") << QByteArray(" DAXO - USB <-> Matte") << false;
    QTest::newRow("one character short") << QByteArray("DAXO - USB <-> Matt") << false;
}

void TestMatAccess::scanRecognisesTheMatByExactDescription()
{
    QFETCH(QByteArray, description);
    QFETCH(bool, found);
    Fixture f;
    // The device under test comes second, so a scan that looked only at index 0 would miss the
    // mat.
    f.backend.devices = {ScriptedFtBackend::device("FT1", "FT232R USB UART"),
                         ScriptedFtBackend::device("FT2", description)};
    f.mat.ScanUsbDevices();
    QCOMPARE(f.mat.MatFound(), found);
    // The row shows the description as the device gave it, blanks included, whether or not it was
    // taken for a mat.
    QCOMPARE(f.mat.usbDeviceList().rows[1].description, QString::fromLatin1(description));
}

void TestMatAccess::scanFillsRowsOfSeveralDevices()
{
    Fixture f;
    f.backend.libraryVersion = "1234567890ABC"; // longer than the 10-byte buffer: no NUL
    f.backend.devices = {
        ScriptedFtBackend::device("A1B2C3D4", "FT232R USB UART", 0x1A2B, 0xDEADBEEF),
        ScriptedFtBackend::device("0123456789ABCDEF", MatText, 0x21, 0x7), // 16 bytes, no NUL
        ScriptedFtBackend::device("M2", MatText, 0xFFFFFFFF, 0,
                                  FT_OTHER_ERROR), // chip id unreadable
    };
    f.mat.ScanUsbDevices();

    const UsbDeviceList& list = f.mat.usbDeviceList();
    QCOMPARE(list.count, 3u);
    QCOMPARE(list.countText, QStringLiteral("3"));
    // Thirteen characters were offered and ten fit. With no NUL in the buffer, the text has to end
    // at the buffer's size.
    QCOMPARE(list.libraryVersion, QStringLiteral("1234567890"));
    QCOMPARE(list.rows[0].serial, QStringLiteral("A1B2C3D4"));
    // Locations and chip ids are eight upper-case hex digits padded with zeros: 0x1A2B becomes
    // 00001A2B, and 0x7 becomes 00000007.
    QCOMPARE(list.rows[0].location, QStringLiteral("00001A2B"));
    QCOMPARE(list.rows[0].chipId, QStringLiteral("DEADBEEF"));
    QCOMPARE(list.rows[1].serial, QStringLiteral("0123456789ABCDEF"));
    QCOMPARE(list.rows[1].description, QString::fromLatin1(MatText));
    QCOMPARE(list.rows[1].location, QStringLiteral("00000021"));
    QCOMPARE(list.rows[1].chipId, QStringLiteral("00000007"));
    QCOMPARE(list.rows[2].location, QStringLiteral("FFFFFFFF"));
    // An unreadable chip id gets a placeholder of its own, so it can't be mistaken for an id of
    // zero, which shows as 00000000.
    QCOMPARE(list.rows[2].chipId, QStringLiteral("???"));
    // The table has rows beyond the count, and they stay empty.
    QVERIFY(list.rows[3].serial.isEmpty());
    // Two mats: found; a chip id that cannot be read is not reported.
    QVERIFY(f.mat.MatFound());
    QVERIFY(f.report.errors.isEmpty());

    // With two mats the library picks the one that opens.
    f.mat.OpenMatDevice();
    // Devices 1 and 2 both carry the mat's description. The open goes by that text, not by an
    // index, and ends at the first match.
    QCOMPARE(f.backend.openedIndex(), 1);
    QVERIFY(f.report.errors.isEmpty());
}

void TestMatAccess::scanListsNoRowPastTheTable()
{
    Fixture f;
    for (int i = 0; i < 60; ++i)
        f.backend.devices << ScriptedFtBackend::device(QByteArray("S") + QByteArray::number(i),
                                                       "Other");
    f.backend.reportedCount = 64; // more than the library can even list
    f.mat.ScanUsbDevices();

    const UsbDeviceList& list = f.mat.usbDeviceList();
    // The count is kept as the library reported it. Only the rows are limited: 64 devices
    // reported, 51 rows filled, indexes 0 to 50.
    QCOMPARE(list.count, 64u);
    QCOMPARE(list.countText, QStringLiteral("64"));
    QCOMPARE(list.rows.size(), size_t(51));
    QCOMPARE(list.rows[0].serial, QStringLiteral("S0"));
    QCOMPARE(list.rows[50].serial, QStringLiteral("S50"));
    // The limit holds for the calls too. With 51 calls of each kind, the last one asks for index
    // 50; a loop that ran to the reported 64 would leave the table. All 51 devices exist, so none
    // of these calls fails.
    for (const Call call :
         {Call::ListSerialNumber, Call::ListDescription, Call::ListLocation, Call::DeviceChipId}) {
        const auto records = f.backend.callsOf(call);
        QCOMPARE(records.size(), 51);
        QCOMPARE(records.last().argument, 50u);
    }
    QVERIFY(f.report.errors.isEmpty());
}

// A failed serial or description call leaves that text empty: the row never
// shows another device's identity.
void TestMatAccess::scanLeavesFailedTextsEmpty()
{
    Fixture f;
    f.backend.devices = {
        ScriptedFtBackend::device("S0", "Desc0", 0x10),
        ScriptedFtBackend::device("S1", "Desc1", 0x11),
        ScriptedFtBackend::device("S2", MatText, 0x12),
    };
    // Device 0: the serial fails before anything was listed.
    f.backend.setStatusFor(Call::ListSerialNumber, 0, FT_IO_ERROR);
    // Device 1: serial and location fail.
    f.backend.setStatusFor(Call::ListSerialNumber, 1, FT_DEVICE_NOT_FOUND);
    f.backend.setStatusFor(Call::ListLocation, 1, FT_INVALID_HANDLE);
    // Device 2, the mat: its description fails.
    f.backend.setStatusFor(Call::ListDescription, 2, FT_OTHER_ERROR);
    // The expected rows must hold with this switched on: whatever a failed call leaves in its
    // output must not turn up as a serial or description.
    f.backend.scribbleOnFailure = true;
    f.mat.ScanUsbDevices();

    const auto& rows = f.mat.usbDeviceList().rows;
    QCOMPARE(rows[0].serial, QString());
    QCOMPARE(rows[0].description, QStringLiteral("Desc0"));
    QCOMPARE(rows[1].serial, QString());
    QCOMPARE(rows[1].description, QStringLiteral("Desc1"));
    // Only the two texts are emptied on failure. A failed location call leaves the last location
    // read, here 0x10 from device 0.
    QCOMPARE(rows[1].location, QStringLiteral("00000010"));
    QCOMPARE(rows[2].serial, QStringLiteral("S2"));
    QCOMPARE(rows[2].description, QString());
    QCOMPARE(rows[2].location, QStringLiteral("00000012"));
    QCOMPARE(rows[2].chipId, QStringLiteral("00000000"));
    // The mat is plugged in, but recognition rests on the description read in this scan, and that
    // call failed.
    QVERIFY(!f.mat.MatFound());
    // One report for each failed call, in the order of a walk that finishes one device before the
    // next. A failure ends neither the row nor the scan: device 1 fails twice and device 2 is
    // still read.
    QCOMPARE(f.report.errors, QStringList({
                                  QStringLiteral("GetFTDeviceSerialNo - General IO error..."),
                                  QStringLiteral("GetFTDeviceSerialNo - Device not found..."),
                                  QStringLiteral("GetFTDeviceLocation - Invalid handle..."),
                                  QStringLiteral("GetFTDeviceDescription - Other error ..."),
                              }));
}

void TestMatAccess::controlCharactersShowAsQuestionMarks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << QByteArray("Matte\r\nFalsch") << QStringLiteral("Matte??Falsch");
    QTest::newRow("tab and escape") << QByteArray("A\tB\x1b[2J") << QStringLiteral("A?B?[2J");
    // The bytes are decoded as UTF-8 before characters are replaced: C2 85 is the single character
    // U+0085 and gives one question mark, not two. In the next row three bytes likewise give one.
    QTest::newRow("DEL and C1") << QByteArray("x\x7fy\xc2\x85z") << QStringLiteral("x?y?z");
    // The literal is split because a hex escape takes every hex digit that follows it; joined, the
    // b would become part of the escape.
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8" "b") << QStringLiteral("a?b");
    QTest::newRow("umlaut stays") << QByteArray("Z\xc3\xa4hler") << QStringLiteral("Z\u00e4hler");
}

// Texts from a device are shown and saved with "?" for control characters.
void TestMatAccess::controlCharactersShowAsQuestionMarks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    Fixture f;
    // The same bytes serve as serial and description, so both texts are checked for the same
    // treatment. The longest sample has 13 bytes, within the 16 a serial can fill.
    f.backend.devices = {ScriptedFtBackend::device(bytes, bytes, 0x10)};
    f.mat.ScanUsbDevices();
    QCOMPARE(f.mat.usbDeviceList().rows[0].serial, text);
    QCOMPARE(f.mat.usbDeviceList().rows[0].description, text);
}

void TestMatAccess::scanWithFailingCount()
{
    Fixture f;
    f.backend.devices = {ScriptedFtBackend::device("S0", MatText)};
    f.backend.setStatus(Call::ListDeviceCount, FT_IO_ERROR);
    f.backend.scribbleOnFailure = true;
    // Set beforehand so that the false expected below proves the scan resets the flag, even when
    // it fails at the count.
    f.mat.setMatFound(true);
    f.mat.ScanUsbDevices();
    QCOMPARE(f.mat.usbDeviceList().count, 0u);
    QCOMPARE(f.mat.usbDeviceList().countText, QStringLiteral("0"));
    QVERIFY(f.mat.usbDeviceList().rows[0].description.isEmpty());
    QVERIFY(!f.mat.MatFound());
    QCOMPARE(f.backend.callCount(Call::ListSerialNumber), 0);
    QCOMPARE(f.report.errors,
             QStringList{QStringLiteral("GetFTDeviceCount - General IO error...")});
}

void TestMatAccess::openRaisesRtsOnce()
{
    Fixture f;
    f.backend.devices = {ScriptedFtBackend::device("S0", MatText)};
    // Differs from the handle the backend gives out by default, 0x1234, so the checks below follow
    // this very value from the open call into matDevice and on to SetRts.
    f.backend.nextHandle = 0xCAFE;
    f.mat.ScanUsbDevices();
    f.mat.OpenMatDevice();
    QVERIFY(f.mat.matDevice().opened);
    QCOMPARE(f.mat.matDevice().handle, FT_HANDLE(0xCAFE));
    const auto opens = f.backend.callsOf(Call::OpenByDescription);
    QCOMPARE(opens.size(), 1);
    QCOMPARE(opens[0].text, MatText);
    const auto rts = f.backend.callsOf(Call::SetRts);
    QCOMPARE(rts.size(), 1);
    QCOMPARE(rts[0].argument, 0xCAFEu);
    QVERIFY(f.report.errors.isEmpty());

    // A second open while opened does nothing.
    f.mat.OpenMatDevice();
    QCOMPARE(f.backend.callCount(Call::OpenByDescription), 1);
    QCOMPARE(f.backend.callCount(Call::SetRts), 1);
}

void TestMatAccess::openFailureIsReportedTwiceAndNotRetried()
{
    Fixture f;
    f.backend.devices = {ScriptedFtBackend::device("S0", MatText)};
    // The CTS bit is set, so an adapter that could be read would show as pressed. The false from
    // ReadContact below therefore can't come from it.
    f.backend.modemStatus = 0x10;
    // Another program holds the mat.
    f.backend.setStatus(Call::OpenByDescription, FT_DEVICE_NOT_OPENED);
    f.mat.ScanUsbDevices();
    f.mat.OpenMatDevice();
    QCOMPARE(f.report.errors,
             QStringList({
                 QStringLiteral("Open_USB_Device_By_Device_Description - Device not opened..."),
                 QStringLiteral("FT_SetRTS - Invalid handle..."),
             }));
    // RTS is raised without regard to the failed open, with the null handle, which is where the
    // second report comes from.
    QCOMPARE(f.backend.callsOf(Call::SetRts).value(0).argument, 0u);
    // The flag records that an open was attempted, not that it succeeded. It keeps the next
    // OpenMatDevice from calling the library again until CloseMatDevice clears it.
    QVERIFY(f.mat.matDevice().opened);
    QCOMPARE(f.mat.matDevice().handle, FT_HANDLE(0));

    f.mat.OpenMatDevice();
    QCOMPARE(f.backend.callCount(Call::OpenByDescription), 1);

    // Reads fail and read as not pressed: nothing was ever read.
    QVERIFY(!f.mat.ReadContact());
    QVERIFY(f.mat.lastReadFailed());
    QCOMPARE(f.report.errors.size(), 3);
    QCOMPARE(f.report.errors.last(), QStringLiteral("FT_GetModemStatus - Invalid handle..."));

    f.mat.CloseMatDevice();
    QCOMPARE(f.report.errors.last(), QStringLiteral("FT_Close - Invalid handle..."));
    // The flag is cleared although the close itself failed.
    QVERIFY(!f.mat.matDevice().opened);
}

void TestMatAccess::openPassesAtMost49Characters()
{
    Fixture f;
    const QByteArray longText(60, 'x');
    f.mat.Open_USB_Device_By_Device_Description(longText.constData());
    // No device is scripted, as only the text passed on matters: 60 characters go in, 49 arrive.
    // If no call was recorded, value(0) gives an empty record and the comparison fails instead of
    // reading past the list.
    QCOMPARE(f.backend.callsOf(Call::OpenByDescription).value(0).text, longText.left(49));
}

// CTS is bit 4, 0x10. For example, 0x6011 & 0x10 is 0x10, pressed, while 0x1000 & 0x10 is 0, not
// pressed. 0xFFFFFFEF has every bit but this one, so a test for any nonzero word would fail there.
void TestMatAccess::readContactTestsTheCtsBitOnly_data()
{
    QTest::addColumn<quint32>("modemStatus");
    QTest::addColumn<bool>("pressed");
    QTest::newRow("nothing") << 0x00u << false;
    QTest::newRow("CTS") << 0x10u << true;
    QTest::newRow("CTS and bit 0") << 0x11u << true;
    QTest::newRow("bit 0 only") << 0x01u << false;
    QTest::newRow("all but CTS") << 0xFFFFFFEFu << false;
    QTest::newRow("CTS and line status") << 0x6011u << true;
    QTest::newRow("CTS of the second byte") << 0x1000u << false;
}

void TestMatAccess::readContactTestsTheCtsBitOnly()
{
    QFETCH(quint32, modemStatus);
    QFETCH(bool, pressed);
    Fixture f;
    f.backend.devices = {ScriptedFtBackend::device("S0", MatText)};
    // No scan comes first: opening doesn't depend on MatFound.
    f.mat.OpenMatDevice();
    f.backend.modemStatus = modemStatus;
    QCOMPARE(f.mat.ReadContact(), pressed);
    // The whole word is kept, not just the bit that was tested.
    QCOMPARE(f.mat.modemStatus(), modemStatus);
    QVERIFY(!f.mat.lastReadFailed());
    QVERIFY(f.report.errors.isEmpty());
}

void TestMatAccess::failingReadIsReportedOncePerRunOfFailures()
{
    Fixture f;
    f.backend.devices = {ScriptedFtBackend::device("S0", MatText)};
    f.mat.OpenMatDevice();
    f.backend.modemStatus = 0x11;
    QVERIFY(f.mat.ReadContact());

    // Unplugged: the mat reads as it was last, and the failure shows once.
    f.backend.setStatus(Call::GetModemStatus, FT_IO_ERROR);
    // The mat would now read as released, so the true expected below can only come from the last
    // good word, 0x11.
    f.backend.modemStatus = 0;
    f.backend.scribbleOnFailure = true;
    for (int i = 0; i < 5; ++i) {
        QVERIFY(f.mat.ReadContact());
        QVERIFY(f.mat.lastReadFailed());
    }
    QCOMPARE(f.mat.modemStatus(), 0x11u);
    QCOMPARE(f.report.errors,
             QStringList{QStringLiteral("FT_GetModemStatus - General IO error...")});

    // A success in between allows the next report.
    f.backend.clearStatuses();
    // This read succeeds and takes the word 0, so the failures that follow hold "not pressed"
    // instead of "pressed".
    QVERIFY(!f.mat.ReadContact());
    QVERIFY(!f.mat.lastReadFailed());
    f.backend.setStatus(Call::GetModemStatus, FT_DEVICE_NOT_FOUND);
    QVERIFY(!f.mat.ReadContact());
    QVERIFY(!f.mat.ReadContact());
    // One report for each of the two runs of failures, although seven reads failed in all.
    QCOMPARE(f.report.errors.size(), 2);
    QCOMPARE(f.report.errors.last(), QStringLiteral("FT_GetModemStatus - Device not found..."));

    // So does rearming, without a success.
    f.mat.rearmReadReports();
    f.mat.ReadContact();
    f.mat.ReadContact();
    // The first read after rearming adds the third report; the second is silent again.
    QCOMPARE(f.report.errors.size(), 3);
}

void TestMatAccess::closeOnlyWhenOpened()
{
    Fixture f;
    f.backend.devices = {ScriptedFtBackend::device("S0", MatText)};
    // Closing before any open must not reach the library.
    f.mat.CloseMatDevice();
    QCOMPARE(f.backend.callCount(Call::Close), 0);

    f.mat.OpenMatDevice();
    f.mat.CloseMatDevice();
    const auto closes = f.backend.callsOf(Call::Close);
    QCOMPARE(closes.size(), 1);
    QCOMPARE(closes[0].argument, 0x1234u);
    QVERIFY(!f.mat.matDevice().opened);
    // The old handle value stays behind after a close, so only the opened flag tells whether the
    // device is in use.
    QCOMPARE(f.mat.matDevice().handle, FT_HANDLE(0x1234));
    QVERIFY(!f.backend.isOpen());

    f.mat.CloseMatDevice();
    QCOMPARE(f.backend.callCount(Call::Close), 1);
    QVERIFY(f.report.errors.isEmpty());

    // After a close the mat can be opened again.
    f.mat.OpenMatDevice();
    QCOMPARE(f.backend.callCount(Call::OpenByDescription), 2);
    QVERIFY(f.backend.isOpen());
}

void TestMatAccess::reportTexts_data()
{
    QTest::addColumn<quint32>("status");
    QTest::addColumn<QString>("text");
    // Ordered by status, starting at 1. The comparison is exact, so the uneven punctuation counts:
    // statuses 8 and 9 have no dash, and 17 has a blank before its dots.
    const char* const texts[] = {
        "FT_Close - Invalid handle...",
        "FT_Close - Device not found...",
        "FT_Close - Device not opened...",
        "FT_Close - General IO error...",
        "FT_Close - Insufficient resources...",
        "FT_Close - Invalid parameter...",
        "FT_Close - Invalid baud rate...",
        "FT_Close Device not opened for erase...",
        "FT_Close Device not opened for write...",
        "FT_Close - Failed to write...",
        "FT_Close - EEPROM read failed...",
        "FT_Close - EEPROM write failed...",
        "FT_Close - EEPROM erase failed...",
        "FT_Close - EEPROM not present...",
        "FT_Close - EEPROM not programmed...",
        "FT_Close - Invalid arguments...",
        "FT_Close - Other error ...",
    };
    // Status 1 takes texts[0] and status 17 takes texts[16], so the bound has to follow the length
    // of the array.
    for (quint32 status = 1; status <= 17; ++status)
        QTest::addRow("%u", status) << status << QString::fromLatin1(texts[status - 1]);
    // Past the 17 fixed texts the backend is asked for one. Where it has none, as for 4711, the
    // bare number is shown.
    QTest::newRow("backend text") << 18u
                                  << QStringLiteral("FT_Close - USB-Übertragung fehlgeschlagen");
    QTest::newRow("no backend text") << 4711u << QStringLiteral("FT_Close - status 4711");
}

void TestMatAccess::reportTexts()
{
    QFETCH(quint32, status);
    QFETCH(QString, text);
    Fixture f;
    // Set for every row, but only status 18 has an entry, so the fixed texts and the fallback to
    // the number are tested with it in place.
    f.backend.backendErrorTexts[18] = QStringLiteral("USB-Übertragung fehlgeschlagen");
    f.mat.ReportFTError("FT_Close", status);
    QCOMPARE(f.report.errors, QStringList{text});
}

// ReportFTError itself drops FT_OK, so a caller may hand it any status without testing it first.
void TestMatAccess::statusZeroIsNotReported()
{
    Fixture f;
    f.mat.ReportFTError("FT_Close", FT_OK);
    QVERIFY(f.report.errors.isEmpty());
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMatAccess)
#include "test_mataccess.moc"
