/*
 * Checks saving a series table to a text file and loading it back. The file holds the column
 * count, the row count and then the cells column by column, one per line. Saving is compared byte
 * for byte; loading is followed by LoadSeriesFromTable, which derives the jump count from the
 * rows. Refused files are read into a table with known contents that must be unchanged afterwards,
 * and the error must name the file and the reason. The files live in temporary directories, and
 * formatting follows the default locale.
 */
#include "valuesfile.h"

#include "seriesstore.h"
#include "seriestable.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The example file of a series of three contacts ended in the air, written
// under German settings.
const QByteArray GermanExample("4\r\n4\r\n"
                               "\r\n1\r\n2\r\n3\r\n"
                               "Kontaktzeit\r\n0,215\r\n0,198\r\n0,230\r\n"
                               "Flugzeit\r\n0,400\r\n0,500\r\n\r\n"
                               "H\xc3\xb6he\r\n19,6\r\n30,7\r\n\r\n");

// The series table after that series, formatted in the current locale.
StringGrid exampleTable()
{
    // A heading row and three contacts. Three contacts ended in the air leave two finished jumps,
    // and the third contact has no flight time.
    StringGrid table(SeriesTableColumns, 4);
    PrepareSeriesTable(table);
    const long double contacts[] = {0.215L, 0.198L, 0.230L};
    const long double flights[] = {0.4L, 0.5L};
    for (int i = 1; i <= 3; ++i)
        table.setCell(1, i, formatSeriesTime(contacts[i - 1]));
    // Row 3 gets no flight and no height. Its empty cells are the blank lines that end the last
    // two columns in GermanExample.
    for (int i = 1; i <= 2; ++i) {
        table.setCell(2, i, formatSeriesTime(flights[i - 1]));
        // Worked out for the two flights: 0.4 * 0.4 * 981 / 8 = 19.62, shown as 19,6, and 0.5 *
        // 0.5 * 981 / 8 = 30.66, shown as 30,7.
        table.setCell(3, i, formatSeriesHeight(flights[i - 1] * flights[i - 1] * 981 / 8));
    }
    return table;
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(u"werte.txt"_qs);
    QFile file(path);
    // Callers may write to the same directory repeatedly, so the old content has to go first;
    // otherwise the tail of a longer file would remain behind a shorter one. The file is closed on
    // return, which puts the bytes on disk before the path is used.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// A table that a refused load must leave exactly as it is.
StringGrid sentinelTable()
{
    StringGrid table(SeriesTableColumns, 3);
    PrepareSeriesTable(table);
    table.setCell(1, 1, u"0,111"_qs);
    return table;
}

// Builds a well-formed file of four equal columns; rows includes the heading. For 2 rows that is
// the two count lines and 4 * 2 = 8 cell lines.
QByteArray rowsFile(int rows, const QByteArray& cell = "0,5")
{
    QByteArray bytes = "4\r\n" + QByteArray::number(rows) + "\r\n";
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < rows; ++r)
            bytes += (r == 0 ? QByteArray("Kopf") : cell) + "\r\n";
    return bytes;
}

} // namespace

class TestValuesFile : public QObject
{
    Q_OBJECT

private slots:
    // The locale has to be back to German for each run, as several tests switch it and
    // exampleTable formats its numbers with it.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void writesTheExampleByteForByte_data();
    void writesTheExampleByteForByte();
    void resetTableRoundTrip();
    void exampleLoadsAsTwoJumps_data();
    void exampleLoadsAsTwoJumps();
    void acceptedFiles_data();
    void acceptedFiles();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void randomBytesNeverHalfLoad();
    void missingAndOversizedFilesAreRefused();
};

void TestValuesFile::writesTheExampleByteForByte_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << GermanExample;
    QByteArray english = GermanExample;
    // The only commas in the example are the decimal ones, so replacing them all gives exactly the
    // file expected under English settings.
    english.replace(',', '.');
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << english;
}

void TestValuesFile::writesTheExampleByteForByte()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, expected);
    // Must come before exampleTable, which formats its numbers in the locale set at that time.
    QLocale::setDefault(locale);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"serie.txt"_qs);
    QString error;
    QVERIFY(WriteValuesFile(exampleTable(), path, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

void TestValuesFile::resetTableRoundTrip()
{
    StringGrid table = exampleTable();
    ResetSeriesTable(table);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"reset.txt"_qs);
    QString error;
    QVERIFY(WriteValuesFile(table, path, &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // After a reset only the heading row is left: counts 4 and 1, then one line per column, the
    // first one empty for the corner cell.
    QCOMPARE(file.readAll(),
             QByteArray("4\r\n1\r\n\r\nKontaktzeit\r\nFlugzeit\r\nH\xc3\xb6he\r\n"));

    StringGrid loaded;
    QVERIFY(ReadValuesFile(loaded, path, &error));
    SeriesStore store;
    QVERIFY(LoadSeriesFromTable(loaded, store));
    // The count is rows minus 2, so a table with only its heading gives -1, the value for a series
    // without a contact. The load also writes it into the corner cell.
    QCOMPARE(store.SeriesCount, -1);
    QCOMPARE(loaded.cell(0, 0), u"-1"_qs);
}

void TestValuesFile::exampleLoadsAsTwoJumps_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("German file, German settings") << QLocale(QLocale::German, QLocale::Germany);
    // The decimal commas must be understood under English settings too, so that a file can move
    // between computers with different settings.
    QTest::newRow("German file, English settings")
        << QLocale(QLocale::English, QLocale::UnitedStates);
}

void TestValuesFile::exampleLoadsAsTwoJumps()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    QTemporaryDir dir;
    const QString path = writeFile(dir, GermanExample);
    StringGrid table;
    QString error;
    QVERIFY2(ReadValuesFile(table, path, &error), qPrintable(error));
    // The table shows the texts of the file as they are.
    QCOMPARE(table.row(1), QStringList({u"1"_qs, u"0,215"_qs, u"0,400"_qs, u"19,6"_qs}));
    QCOMPARE(table.row(3), QStringList({u"3"_qs, u"0,230"_qs, QString(), QString()}));

    SeriesStore store;
    QVERIFY(LoadSeriesFromTable(table, store));
    // Four rows less the heading and the last, uncounted row give 2 jumps.
    QCOMPARE(store.SeriesCount, 2);
    // LoadSeriesFromTable changes the table it reads: the corner cell, empty in the file, now
    // shows the jump count.
    QCOMPARE(table.cell(0, 0), u"2"_qs);
    QCOMPARE(double(store.SeriesHeight[1]), 19.6);
    QCOMPARE(double(store.SeriesHeight[2]), 30.7);
    QCOMPARE(double(store.SeriesContact[2]), 0.198);
    QCOMPARE(double(store.SeriesFlight[2]), 0.5);
    QCOMPARE(store.SeriesContact[3], 0.0L); // the last row is never counted

    // Saved again: the same file except for cell (0, 0), now the jump count.
    QByteArray expected = GermanExample;
    // The pattern covers the two counts, the empty corner line and the first row number, so it
    // matches only at the start of the file. The empty third line becomes 2.
    expected.replace("4\r\n4\r\n\r\n1", "4\r\n4\r\n2\r\n1");
    // The cells are written as the texts they hold and not formatted again, so the commas stay
    // even in the run with English settings.
    QCOMPARE(ValuesFileText(table), expected);
}

void TestValuesFile::acceptedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rows");
    // The point holds column and row as x and y, the cell by which each row proves that the lines
    // landed in the right place.
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QString>("text");

    QTest::newRow("LF line ends") << QByteArray(
                                         "4\n2\n\n1\nKontaktzeit\n0,2\nFlugzeit\n\nH\xc3\xb6he\n\n")
                                  << 2 << QPoint(1, 1) << u"0,2"_qs;
    QTest::newRow("CR line ends") << QByteArray("4\r2\r\r1\rKontaktzeit\r0,2\r") << 2
                                  << QPoint(1, 1) << u"0,2"_qs;
    QTest::newRow("truncated: missing cells are empty")
        << QByteArray("4\r\n3\r\n\r\n1\r\n2\r\nKontaktzeit\r\n0,2") << 3 << QPoint(1, 1)
        << u"0,2"_qs;
    // The row count is still honoured when no cell line follows: the table gets 2 rows of empty
    // cells.
    QTest::newRow("truncated after the counts")
        << QByteArray("4\r\n2\r\n") << 2 << QPoint(3, 1) << QString();
    QTest::newRow("no final line end")
        << QByteArray("4\r\n1\r\n\r\nK\r\nF\r\nH") << 1 << QPoint(3, 0) << u"H"_qs;
    // With 4 columns and 1 row only a to d are cells; e and f lie past the end and do not lead to
    // a refusal.
    QTest::newRow("extra lines are ignored")
        << QByteArray("4\r\n1\r\na\r\nb\r\nc\r\nd\r\ne\r\nf\r\n") << 1 << QPoint(3, 0) << u"d"_qs;
    QTest::newRow("leading zeros and blanks")
        << QByteArray(" 004 \r\n01\r\nx\r\n") << 1 << QPoint(0, 0) << u"x"_qs;
    const QByteArray longCell(1000, 'y');
    QTest::newRow("line over 255 bytes is read whole")
        << QByteArray("4\r\n2\r\n\r\n" + longCell + "\r\n") << 2 << QPoint(0, 1)
        << QString::fromLatin1(longCell);
    // The longest table accepted: 1002 rows are the heading, 1000 jumps and the last row. The cell
    // checked is the very last one of the file.
    QTest::newRow("1001 data rows: 1000 jumps")
        << rowsFile(SeriesCapacity + 2) << SeriesCapacity + 2 << QPoint(3, SeriesCapacity + 1)
        << u"0,5"_qs;
    // Broken bytes do not stop the load; the cell holds whatever QString::fromUtf8 makes of them.
    QTest::newRow("invalid UTF-8 loads as text") << QByteArray("4\r\n2\r\n\r\n\xff\xfe\r\n") << 2
                                                 << QPoint(0, 1) << QString::fromUtf8("\xff\xfe");
}

void TestValuesFile::acceptedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rows);
    QFETCH(QPoint, cell);
    QFETCH(QString, text);
    QTemporaryDir dir;
    // Starts with other contents, so a load that kept old rows or cells would be noticed.
    StringGrid table = sentinelTable();
    QString error;
    QVERIFY2(ReadValuesFile(table, writeFile(dir, bytes), &error), qPrintable(error));
    QCOMPARE(table.columnCount(), SeriesTableColumns);
    QCOMPARE(table.rowCount(), rows);
    QCOMPARE(table.cell(cell.x(), cell.y()), text);
    SeriesStore store;
    QVERIFY(LoadSeriesFromTable(table, store));
    // Holds for the short tables too: one row gives -1, two rows give 0.
    QCOMPARE(store.SeriesCount, rows - 2);
}

void TestValuesFile::refusedFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // A missing first line counts as 0 columns, so an empty file is refused for its width before
    // the row count matters.
    QTest::newRow("empty file") << QByteArray() << u"0 Spalten statt 4"_qs;
    QTest::newRow("no row count") << QByteArray("4\r\n") << u"Kopfzeile"_qs;
    QTest::newRow("no rows") << QByteArray("4\r\n0\r\n") << u"Kopfzeile"_qs;
    // The file is complete and consistent in itself; only the width differs from the series table.
    QTest::newRow("3 columns") << QByteArray("3\r\n1\r\na\r\nb\r\nc\r\n")
                               << u"3 Spalten statt 4"_qs;
    QTest::newRow("5 columns") << QByteArray("5\r\n1\r\n") << u"5 Spalten statt 4"_qs;
    QTest::newRow("negative row count")
        << QByteArray("4\r\n-1\r\n") << u"Zeilenzahl in Zeile 2 ist keine Zahl"_qs;
    QTest::newRow("negative column count")
        << QByteArray("-4\r\n1\r\n") << u"Spaltenzahl in Zeile 1 ist keine Zahl"_qs;
    QTest::newRow("count with a sign") << QByteArray("+4\r\n1\r\n") << u"keine Zahl"_qs;
    QTest::newRow("count with a fraction") << QByteArray("4\r\n1,0\r\n") << u"keine Zahl"_qs;
    QTest::newRow("text instead of a count")
        << QByteArray("Kontaktzeit\r\n1\r\n") << u"keine Zahl"_qs;
    QTest::newRow("huge row count")
        << QByteArray("4\r\n99999999999999999999999\r\n") << u"zu gro\u00df"_qs;
    // The number is 2^32 + 1. Cut down to 32 bits it would become 1, so the range has to be
    // checked before any narrowing.
    QTest::newRow("huge column count") << QByteArray("4294967297\r\n1\r\n") << u"zu gro\u00df"_qs;
    // The number is 2^31, one more than a 32-bit int can hold.
    QTest::newRow("row count past int") << QByteArray("4\r\n2147483648\r\n") << u"zu gro\u00df"_qs;
    // This count fits into an int, so it gets past the number check and has to be refused by the
    // limit on data rows.
    QTest::newRow("large row count, tiny file")
        << QByteArray("4\r\n500000000\r\n") << u"Datenzeilen"_qs;
    // One row more than the longest accepted table. The message counts without the heading: 1003 -
    // 1 = 1002.
    QTest::newRow("1002 data rows") << rowsFile(SeriesCapacity + 3) << u"1002 Datenzeilen"_qs;
    QTest::newRow("10 000 rows") << rowsFile(10'000) << u"9999 Datenzeilen"_qs;
    QTest::newRow("a 300-byte count line") << QByteArray(300, '4') + "\r\n1\r\n"
                                           << u"zu gro\u00df"_qs;
}

void TestValuesFile::refusedFilesChangeNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = writeFile(dir, bytes);
    StringGrid table = sentinelTable();
    const StringGrid before = table;
    QString error;
    QVERIFY(!ReadValuesFile(table, path, &error));
    QVERIFY(table == before);
    // The message shows the path in the platform's own notation, so the expected text has to be
    // converted in the same way.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestValuesFile::randomBytesNeverHalfLoad()
{
    QTemporaryDir dir;
    // A fixed seed produces the same files in each run, so a failure can be repeated.
    QRandomGenerator random(4711);
    // The row counts put in front of every third file run from 1 to 1099, which covers both sides
    // of the limit of 1002 rows.
    for (int round = 0; round < 300; ++round) {
        // The upper bound is exclusive, so the length is 1 to 2999 bytes. The loop below fills
        // every byte of the uninitialized array.
        QByteArray bytes(int(random.bounded(1, 3000)), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        // A third of the files begin like a series file, so the cells get read too.
        if (round % 3 == 0)
            bytes.prepend("4\r\n" + QByteArray::number(random.bounded(1, 1100)) + "\r\n");
        const QString path = writeFile(dir, bytes);
        StringGrid table = sentinelTable();
        const StringGrid before = table;
        QString error;
        // Both outcomes are allowed for random content, but nothing in between: either a complete
        // table within the limits, or an untouched table and an error text.
        if (ReadValuesFile(table, path, &error)) {
            QCOMPARE(table.columnCount(), SeriesTableColumns);
            QVERIFY(table.rowCount() >= 1 && table.rowCount() <= SeriesTableMaxRows);
            SeriesStore store;
            QVERIFY(LoadSeriesFromTable(table, store));
            // With one or two rows the count is -1 or 0 and the loop does not run.
            for (int i = 1; i <= store.SeriesCount; ++i)
                QVERIFY(std::isfinite(double(store.SeriesContact[i])));
        } else {
            QVERIFY(table == before);
            QVERIFY(!error.isEmpty());
        }
    }
}

void TestValuesFile::missingAndOversizedFilesAreRefused()
{
    QTemporaryDir dir;
    StringGrid table = sentinelTable();
    const StringGrid before = table;
    QString error;
    QVERIFY(!ReadValuesFile(table, dir.filePath(u"gibt-es-nicht.txt"_qs), &error));
    QVERIFY2(error.contains(u"kann nicht ge\u00f6ffnet werden"_qs), qPrintable(error));
    QVERIFY(table == before);

    // A valid file by itself, and surplus lines are otherwise ignored, so only the size can cause
    // the refusal.
    QByteArray big = rowsFile(2);
    big += QByteArray(ValuesFileMaxBytes, '\n');
    QVERIFY(!ReadValuesFile(table, writeFile(dir, big), &error));
    QVERIFY2(error.contains(u"gr\u00f6\u00dfer als 16 MB"_qs), qPrintable(error));
    QVERIFY(table == before);
}

QTEST_GUILESS_MAIN(TestValuesFile)
#include "test_valuesfile.moc"
