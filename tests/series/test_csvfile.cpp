/*
 * Pins down the exact bytes of the exported series table. CsvCell is tested alone for its quoting
 * rule, then a filled StringGrid goes through WriteCsvFile and is read back, and CsvText shows
 * what remains of a table after a reset. Numbers reach the grid as text in the default locale, so
 * the locale has to be set before the cells are filled.
 */
#include "csvfile.h"

#include "seriestable.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

class TestCsvFile : public QObject
{
    Q_OBJECT

private slots:
    void cell_data();
    void cell();
    void seriesTableUnderBothSeparators_data();
    void seriesTableUnderBothSeparators();
    void resetTableGivesTheHeaderLineOnly();
    void failedWriteReports();
};

// A cell is quoted if it holds a comma, a quote or a character up to the blank (code 32); quotes
// inside are doubled, so a lone quote becomes four. Everything else, including an empty text, is
// written as it is.
void TestCsvFile::cell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain") << u"Kontaktzeit"_qs << u"Kontaktzeit"_qs;
    QTest::newRow("umlaut stays plain") << u"H\u00f6he"_qs << u"H\u00f6he"_qs;
    QTest::newRow("decimal point") << u"0.215"_qs << u"0.215"_qs;
    QTest::newRow("decimal comma") << u"0,215"_qs << u"\"0,215\""_qs;
    QTest::newRow("space") << u"a b"_qs << u"\"a b\""_qs;
    QTest::newRow("a\"b") << u"a\"b"_qs << u"\"a\"\"b\""_qs;
    QTest::newRow("only a quote") << u"\""_qs << u"\"\"\"\""_qs;
    QTest::newRow("tab") << u"a\tb"_qs << u"\"a\tb\""_qs;
    // A string of one character with code 0, which is not the same as an empty string and so must
    // be quoted.
    QTest::newRow("control character 0") << QString(QChar(0)) << (u"\""_qs + QChar(0) + u"\""_qs);
    QTest::newRow("character 33 is plain") << u"!"_qs << u"!"_qs;
    QTest::newRow("semicolon is plain") << u"a;b"_qs << u"a;b"_qs;
}

void TestCsvFile::cell()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(CsvCell(text), written);
}

void TestCsvFile::seriesTableUnderBothSeparators_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << QByteArray("2,Kontaktzeit,Flugzeit,H\xc3\xb6he\r\n"
                                           "1,0.215,0.400,19.6\r\n"
                                           "2,0.198,0.500,30.7\r\n"
                                           "3,0.230,,\r\n");
    // The field separator stays a comma in German too, which is why the decimal commas force
    // quotes. Bytes are compared, so UTF-8 and the CRLF line ends count as well.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QByteArray("2,Kontaktzeit,Flugzeit,H\xc3\xb6he\r\n"
                                          "1,\"0,215\",\"0,400\",\"19,6\"\r\n"
                                          "2,\"0,198\",\"0,500\",\"30,7\"\r\n"
                                          "3,\"0,230\",,\r\n");
}

void TestCsvFile::seriesTableUnderBothSeparators()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, expected);
    QLocale::setDefault(locale);
    StringGrid table(SeriesTableColumns, 4);
    PrepareSeriesTable(table);
    table.setCell(0, 0, u"2"_qs);
    // One contact more than flights: the last row leaves two cells empty and ends in two commas.
    const long double contacts[] = {0.215L, 0.198L, 0.230L};
    const long double flights[] = {0.4L, 0.5L};
    for (int i = 1; i <= 3; ++i)
        table.setCell(1, i, formatSeriesTime(contacts[i - 1]));
    for (int i = 1; i <= 2; ++i) {
        table.setCell(2, i, formatSeriesTime(flights[i - 1]));
        // 0.5 s gives 0.25 * 981 / 8 = 30.66, written with one decimal as 30.7.
        table.setCell(3, i, formatSeriesHeight(flights[i - 1] * flights[i - 1] * 981 / 8));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(u"serie.csv"_qs);
    QString error;
    QVERIFY(WriteCsvFile(table, path, &error));
    QFile file(path);
    // Opened without the text flag, so the line ends are not converted before the comparison.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

void TestCsvFile::resetTableGivesTheHeaderLineOnly()
{
    StringGrid table(SeriesTableColumns, 5);
    // A leftover that the reset has to remove; neither the cell nor its row may appear in the
    // text.
    table.setCell(2, 3, u"x"_qs);
    ResetSeriesTable(table);
    QCOMPARE(CsvText(table), QByteArray(",Kontaktzeit,Flugzeit,H\xc3\xb6he\r\n"));
}

void TestCsvFile::failedWriteReports()
{
    QTemporaryDir dir;
    // The parent directory does not exist, so opening the file must fail.
    const QString path = dir.filePath(u"fehlt/serie.csv"_qs);
    QString error;
    QVERIFY(!WriteCsvFile(StringGrid(SeriesTableColumns, 1), path, &error));
    QVERIFY2(error.startsWith(u"Die Datei \u201e"_qs + QDir::toNativeSeparators(path)),
             qPrintable(error));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestCsvFile)
#include "test_csvfile.moc"
