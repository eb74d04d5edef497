/*
 * Checks how a build string becomes the version text shown: up to four numbers of 16 bits, filled
 * up with zeros, or "No Build" for everything else in the table. The last test ties
 * FileVersionText to the string this test was built with.
 */
#include "fileversion.h"

#include <QTest>

class TestFileVersion : public QObject
{
    Q_OBJECT
private slots:
    void fromBuildVersion_data();
    void fromBuildVersion();
    void programVersionComesFromTheBuild();
};

void TestFileVersion::fromBuildVersion_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("expected");
    QTest::newRow("four numbers") << QStringLiteral("3.0.2.57") << QStringLiteral("3.0.2.57");
    // The parts are read as numbers, not copied: "057" becomes 57 and "00" becomes 0.
    QTest::newRow("leading zeros dropped")
        << QStringLiteral("03.00.2.057") << QStringLiteral("3.0.2.57");
    QTest::newRow("missing numbers are 0") << QStringLiteral("2.1") << QStringLiteral("2.1.0.0");
    // 65535 is the largest number 16 bits hold; 65536 is refused below.
    QTest::newRow("16-bit limit") << QStringLiteral("65535.0.0.65535")
                                  << QStringLiteral("65535.0.0.65535");
    QTest::newRow("empty: no build") << QString() << QStringLiteral("No Build");
    QTest::newRow("above 16 bits") << QStringLiteral("1.65536.0.0") << QStringLiteral("No Build");
    QTest::newRow("five numbers") << QStringLiteral("1.2.3.4.5") << QStringLiteral("No Build");
    QTest::newRow("not a number") << QStringLiteral("1.0-beta") << QStringLiteral("No Build");
    QTest::newRow("empty part") << QStringLiteral("1..2") << QStringLiteral("No Build");
    QTest::newRow("sign") << QStringLiteral("+1.0.0.0") << QStringLiteral("No Build");
}

void TestFileVersion::fromBuildVersion()
{
    QFETCH(QString, build);
    QFETCH(QString, expected);
    QCOMPARE(FileVersionTextFrom(build), expected);
}

void TestFileVersion::programVersionComesFromTheBuild()
{
    // This test is built with the same PLENVIK_FILE_VERSION as the program.
    const QString build = QStringLiteral(TEST_FILE_VERSION);
    QCOMPARE(FileVersionText(QStringLiteral("Plenvik.exe")), FileVersionTextFrom(build));
    // A malformed build string would give "No Build" on both sides of the comparison above and
    // pass it, so this is tested separately. An empty one may give it.
    if (!build.isEmpty())
        QVERIFY(FileVersionText(QStringLiteral("Plenvik.exe")) != QStringLiteral("No Build"));
}

QTEST_GUILESS_MAIN(TestFileVersion)
#include "test_fileversion.moc"
