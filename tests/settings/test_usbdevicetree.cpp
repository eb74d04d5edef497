/*
 * Checks how a scan of USB devices is turned into a tree, how that tree becomes indented text, and
 * how the text is saved to a file. A scripted backend supplies the devices, MatAccess scans them,
 * BuildUsbDeviceTree makes nodes from the resulting list and a mat flag, and UsbDeviceTreeText or
 * SaveUsbDeviceTree consumes the nodes. The expected texts are compared byte for byte, including
 * tabs, CRLF line ends and UTF-8 umlauts.
 */
#include "usbdevicetree.h"

#include "mataccess.h"
#include "scriptedftbackend.h"
#include "simulatedtime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two adapters, the second of them the mat, whose chip id cannot be read.
const QByteArray kTwoDevicesText = "USB-Anschl\xC3\xBCsse\r\n"
                                   "\tFT232R USB UART\r\n"
                                   "\t\t00000112\r\n"
                                   "\t\tA50285BI\r\n"
                                   "\t\t1A2B3C4D\r\n"
                                   "\tDAXO - USB <-> Matte\r\n"
                                   "\t\t00000213\r\n"
                                   "\t\tDX000123\r\n"
                                   "\t\t???\r\n"
                                   "\t\tKontaktmatte!\r\n"
                                   "DLL-Version: 1.1.0\r\n"
                                   "Gefundene Anschl\xC3\xBCsse: 2\r\n"
                                   "Kontaktmatte gefunden!\r\n"_ba;

// Members are built in declaration order and destroyed in reverse, so backend and report must stay
// above mat, which is constructed from them.
struct ScannedDevices
{
    ScriptedFtBackend backend;
    RecordingReport report;
    MatAccess mat{backend, report};

    explicit ScannedDevices(const QList<ScriptedFtBackend::Device>& devices)
    {
        // The scripted list has to be in place before the scan, which is what fills the list the
        // tests read back from mat.
        backend.devices = devices;
        mat.ScanUsbDevices();
    }
};

QList<ScriptedFtBackend::Device> twoDevicesSecondIsMat()
{
    return {
        ScriptedFtBackend::device("A50285BI", "FT232R USB UART", 0x112, 0x1A2B3C4D),
        ScriptedFtBackend::device("DX000123", "DAXO - USB <-> Matte", 0x213, 0, FT_OTHER_ERROR)};
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker text makes a file that cannot be opened fail the comparison visibly, where an
    // empty array would look like an empty file. Without the Text flag the CRLF bytes arrive
    // unchanged.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestUsbDeviceTree : public QObject
{
    Q_OBJECT

private slots:
    void treeText_data();
    void treeText();
    void deeperLevelsGetMoreTabs();
    void saveWritesAndReplaces();
    void failedSaveKeepsWhatWasThere();
};

void TestUsbDeviceTree::treeText_data()
{
    QTest::addColumn<QList<ScriptedFtBackend::Device>>("devices");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("two devices, the second the mat") << twoDevicesSecondIsMat() << kTwoDevicesText;
    // Even with no device the heading, the DLL version and a count of 0 are expected.
    QTest::newRow("no device") << QList<ScriptedFtBackend::Device>{}
                               << "USB-Anschl\xC3\xBCsse\r\n"
                                  "DLL-Version: 1.1.0\r\n"
                                  "Gefundene Anschl\xC3\xBCsse: 0\r\n"_ba;
    // The name differs from the mat's just in upper case, so neither the "Kontaktmatte!" entry nor
    // the closing "Kontaktmatte gefunden!" line may appear. The values 0xA and 0xB also show the
    // zero padding and the capital hex digits.
    QTest::newRow("a mat's name with another case is no mat")
        << QList<ScriptedFtBackend::Device>{ScriptedFtBackend::device("X1", "DAXO - USB <-> MATTE",
                                                                      0xA, 0xB)}
        << "USB-Anschl\xC3\xBCsse\r\n"
           "\tDAXO - USB <-> MATTE\r\n"
           "\t\t0000000A\r\n"
           "\t\tX1\r\n"
           "\t\t0000000B\r\n"
           "DLL-Version: 1.1.0\r\n"
           "Gefundene Anschl\xC3\xBCsse: 1\r\n"_ba;
}

void TestUsbDeviceTree::treeText()
{
    QFETCH(QList<ScriptedFtBackend::Device>, devices);
    QFETCH(QByteArray, text);
    ScannedDevices scanned(devices);
    QCOMPARE(
        UsbDeviceTreeText(BuildUsbDeviceTree(scanned.mat.usbDeviceList(), scanned.mat.MatFound())),
        text);
}

// The text follows the node levels, not a fixed two-level shape.
void TestUsbDeviceTree::deeperLevelsGetMoreTabs()
{
    // Depth gives the number of tabs: a and e have none, b and d one, c two. Node d follows c, so
    // a node's whole subtree is written before its next sibling.
    const QList<UsbTreeNode> roots{{u"a"_s, {{u"b"_s, {{u"c"_s, {}}}}, {u"d"_s, {}}}},
                                   {u"e"_s, {}}};
    QCOMPARE(UsbDeviceTreeText(roots), "a\r\n\tb\r\n\t\tc\r\n\td\r\ne\r\n"_ba);
}

void TestUsbDeviceTree::saveWritesAndReplaces()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"liste.txt"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content is much longer than the new text, so a save that overwrote the start without
    // dropping the rest would leave a tail of x and fail the comparison.
    old.write(QByteArray(5000, 'x'));
    old.close();

    ScannedDevices scanned(twoDevicesSecondIsMat());
    QString error;
    QVERIFY2(SaveUsbDeviceTree(BuildUsbDeviceTree(scanned.mat.usbDeviceList(), true), path, &error),
             qPrintable(error));
    QCOMPARE(readFile(path), kTwoDevicesText);
}

void TestUsbDeviceTree::failedSaveKeepsWhatWasThere()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<UsbTreeNode> roots{{u"USB-Anschlüsse"_s, {}}};
    QString error;

    // The folder "fehlt" is not created, so the save has to fail. The message must name the full
    // path, and no file may exist there afterwards.
    const QString inMissingFolder = dir.filePath(u"fehlt/liste.txt"_s);
    QVERIFY(!SaveUsbDeviceTree(roots, inMissingFolder, &error));
    QVERIFY2(error.contains(u"kann nicht geschrieben werden"), qPrintable(error));
    QVERIFY(error.contains(inMissingFolder));
    QVERIFY(!QFile::exists(inMissingFolder));

    // A folder in the file's place stays a folder (this fails for root too).
    const QString folder = dir.filePath(u"ordner.txt"_s);
    QVERIFY(QDir().mkdir(folder));
    // Clearing the first message makes sure that the non-empty check below sees a message from the
    // second call.
    error.clear();
    QVERIFY(!SaveUsbDeviceTree(roots, folder, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(folder).isDir());
    // The folder itself is not listed under QDir::Files, so an empty list means that neither
    // failed save left a file behind, hidden ones included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestUsbDeviceTree)
#include "test_usbdevicetree.moc"
