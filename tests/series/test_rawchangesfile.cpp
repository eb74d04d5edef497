/*
 * Checks the export of the raw contact changes of a mat as CSV. One small MatRecord goes through
 * RawChangesCsvText under two locales, and WriteRawChangesFile must put the same bytes into a file
 * or, if it cannot, report an error and leave none behind.
 */
#include "rawchangesfile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A bounce before the first contact (at 10 s), the contact, and its end.
MatRecord sampleRecord()
{
    MatRecord record;
    // Each entry is the new contact state, the time and the uncertainty, both in nanoseconds. The
    // values make rounding visible: 120'600 ns become 0.121 ms.
    record.changes = {
        {true, 9'999'250'000, 100'000},
        {false, 9'999'300'000, 120'600},
        {true, 10'000'000'000, 1'000},
        {false, 10'231'456'789, 2'000'000},
    };
    return record;
}

} // namespace

class TestRawChangesFile : public QObject
{
    Q_OBJECT
private slots:
    void rowsUnderBothSeparators_data();
    void rowsUnderBothSeparators();
    void writesTheFileWhole();
    void failedWriteReportsAndKeepsNothing();
};

void TestRawChangesFile::rowsUnderBothSeparators_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("expected");
    // The captions with a blank are quoted under both locales, the numbers only where the decimal
    // separator is a comma.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QByteArray("\"Zeit [s]\",Kontakt,\"Unsicherheit [ms]\"\r\n"
                                          "\"-0,000750\",1,\"0,100\"\r\n"
                                          "\"-0,000700\",0,\"0,121\"\r\n"
                                          "\"0,000000\",1,\"0,001\"\r\n"
                                          "\"0,231457\",0,\"2,000\"\r\n");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << QByteArray("\"Zeit [s]\",Kontakt,\"Unsicherheit [ms]\"\r\n"
                                           "-0.000750,1,0.100\r\n"
                                           "-0.000700,0,0.121\r\n"
                                           "0.000000,1,0.001\r\n"
                                           "0.231457,0,2.000\r\n");
}

void TestRawChangesFile::rowsUnderBothSeparators()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, expected);
    QLocale::setDefault(locale);
    // The second argument is the zero point of the time column: 9'999'250'000 - 10'000'000'000 =
    // -750'000 ns, written as -0.000750 s. Changes before it therefore get negative times.
    QCOMPARE(RawChangesCsvText(sampleRecord(), 10'000'000'000), expected);
}

void TestRawChangesFile::writesTheFileWhole()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"roh.csv"_qs);
    QString error;
    QVERIFY(WriteRawChangesFile(sampleRecord(), 10'000'000'000, path, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The content itself is pinned by the rows test, so comparing with the text function is enough
    // here. Both calls run under the same locale.
    QCOMPARE(file.readAll(), RawChangesCsvText(sampleRecord(), 10'000'000'000));
}

void TestRawChangesFile::failedWriteReportsAndKeepsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"fehlt/roh.csv"_qs);
    QString error;
    // The zero point does not matter here, since the directory "fehlt" is missing and no rows can
    // be written.
    QVERIFY(!WriteRawChangesFile(sampleRecord(), 0, path, &error));
    QVERIFY2(error.startsWith(u"Die Datei \u201e"_qs + QDir::toNativeSeparators(path)),
             qPrintable(error));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestRawChangesFile)
#include "test_rawchangesfile.moc"
