/*
 * Checks the two-line text that describes a Windows version: a product name, then the version
 * number, build and service pack. WindowsVersionText is fed fixed numbers, so its cases do not
 * depend on the machine, while OperatingSystemVersionText is asked about the running system and
 * checked just for its shape.
 */
#include "windowsversion.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestWindowsVersion : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void versionLine_data();
    void versionLine();
    void failedCallGivesNothing();
    void thisSystemHasTwoLines();
};

void TestWindowsVersion::names_data()
{
    QTest::addColumn<quint32>("major");
    QTest::addColumn<quint32>("minor");
    QTest::addColumn<QString>("name");
    const QString unknown = u"Unknown Windows version"_s;
    // Names belong to exact pairs of major and minor: 3.0 has one but 3.51 does not, and 6.2, 6.3
    // and 10.0 are expected as unknown. The u suffixes are needed because QTest checks each
    // value's type against its quint32 column.
    QTest::newRow("3.0") << 3u << 0u << u"Windows NT 3.5"_s;
    QTest::newRow("3.51") << 3u << 51u << unknown;
    QTest::newRow("4.0") << 4u << 0u << u"Windows NT 4"_s;
    QTest::newRow("4.10") << 4u << 10u << u"Windows 95/98/ME"_s;
    QTest::newRow("4.90") << 4u << 90u << u"Windows 95/98/ME"_s;
    QTest::newRow("5.0") << 5u << 0u << u"Windows 2000"_s;
    QTest::newRow("5.1") << 5u << 1u << u"Windows XP (2002)"_s;
    QTest::newRow("5.2") << 5u << 2u << u"Windows Server 2003"_s;
    QTest::newRow("5.3") << 5u << 3u << u"Windows Home Server"_s;
    QTest::newRow("5.4") << 5u << 4u << u"Windows Server 2003 R2"_s;
    QTest::newRow("5.5") << 5u << 5u << unknown;
    QTest::newRow("6.0") << 6u << 0u << u"Windows Vista"_s;
    QTest::newRow("6.1") << 6u << 1u << u"Windows 7"_s;
    QTest::newRow("6.2") << 6u << 2u << unknown;
    QTest::newRow("6.3") << 6u << 3u << unknown;
    QTest::newRow("10.0") << 10u << 0u << unknown;
    QTest::newRow("0.0") << 0u << 0u << unknown;
}

void TestWindowsVersion::names()
{
    QFETCH(quint32, major);
    QFETCH(quint32, minor);
    QFETCH(QString, name);
    const QString text = WindowsVersionText(major, minor, 1, u"x"_s);
    // Just the part before the first CRLF is compared, so build 1 and service pack "x" are mere
    // fillers.
    QCOMPARE(text.section(u"\r\n"_s, 0, 0), name);
}

void TestWindowsVersion::versionLine_data()
{
    QTest::addColumn<quint32>("build");
    QTest::addColumn<QString>("servicePack");
    QTest::addColumn<QString>("text");
    QTest::newRow("service pack") << 7601u << u"Service Pack 1"_s
                                  << u"Windows 7\r\n6.1 (Build 7601) Service Pack 1"_s;
    QTest::newRow("no service pack leaves the blank")
        << 7600u << QString() << u"Windows 7\r\n6.1 (Build 7600) "_s;
    // The _s literal keeps the embedded NUL and the text after it, so the function really receives
    // "Rest" and has to cut it off.
    QTest::newRow("text up to its first NUL")
        << 7601u << u"Service Pack 1\0Rest"_s << u"Windows 7\r\n6.1 (Build 7601) Service Pack 1"_s;
    // 0xFFFFFFFE read as a signed 32-bit number is -2.
    QTest::newRow("build with the top bit set is signed")
        << 0xFFFFFFFEu << QString() << u"Windows 7\r\n6.1 (Build -2) "_s;
    // Inserting the service pack first and then calling arg() on the result would replace these
    // markers, so the text must go in without being scanned again.
    QTest::newRow("placeholders in the text stay")
        << 1u << u"%1 %2"_s << u"Windows 7\r\n6.1 (Build 1) %1 %2"_s;
}

void TestWindowsVersion::versionLine()
{
    QFETCH(quint32, build);
    QFETCH(QString, servicePack);
    QFETCH(QString, text);
    QCOMPARE(WindowsVersionText(6, 1, build, servicePack), text);
}

void TestWindowsVersion::failedCallGivesNothing()
{
    // The last argument reports a failed version query; the result must then be empty, although
    // the other arguments are valid.
    QCOMPARE(WindowsVersionText(6, 1, 7601, u"Service Pack 1"_s, false), QString());
}

void TestWindowsVersion::thisSystemHasTwoLines()
{
    const QStringList lines = OperatingSystemVersionText().split(u"\r\n"_s);
    // A closing CRLF would yield a third, empty element. QCOMPARE also leaves the function on a
    // mismatch, so lines[1] is not reached unless it exists.
    QCOMPARE(lines.size(), 2);
    QVERIFY(!lines[0].trimmed().isEmpty());
    QVERIFY2(lines[1].contains(QSysInfo::kernelVersion()), qPrintable(lines[1]));
}

QTEST_GUILESS_MAIN(TestWindowsVersion)
#include "test_windowsversion.moc"
