#include "csvfile.h"
#include "historycsv.h"
#include "seriesrecord.h"
#include "seriestable.h"
#include "testdayfiles.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The cells of a line as a spreadsheet splits it on `separator`: with
// `quotes`, a double quote encloses a cell (a doubled one inside stands for
// itself); without, every separator splits, quotes and all.
QStringList spreadsheetCells(const QString& line, QChar separator, bool quotes)
{
    if (!quotes)
        return line.split(separator);
    QStringList cells{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < line.size() && line[i + 1] == QLatin1Char('"'))
                cells.last() += line[++i];
            else
                quoted = !quoted;
        } else if (c == separator && !quoted) {
            cells.append(QString());
        } else {
            cells.last() += c;
        }
    }
    return cells;
}

// The first cell of the file's lines, after a spreadsheet split the file on
// each separator, that it would read as a formula; empty when there is none.
// Leading blanks and a stray double quote do not hide one.
QString formulaCell(const QByteArray& file)
{
    const QString text = QString::fromUtf8(file);
    for (const bool quotes : {false, true}) {
        // Without quotes, a line break inside a cell begins a line as well.
        const QStringList lines = quotes
                                      ? text.split(QStringLiteral("\r\n"))
                                      : text.split(QRegularExpression(QStringLiteral("[\r\n]+")));
        for (const QChar separator : {u',', u';', u'\t'})
            for (const QString& line : lines)
                for (const QString& cell : spreadsheetCells(line, separator, quotes)) {
                    qsizetype first = 0;
                    while (first < cell.size() &&
                           (cell[first] == u' ' || (!quotes && cell[first] == u'"')))
                        ++first;
                    if (first < cell.size() && QStringView(u"=+-@\t\r").contains(cell[first]))
                        return cell;
                }
    }
    return QString();
}

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A kept series put back on the series page, and the CSV export.
class TestHistoryFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void seriesComesBackAsMeasured_data()
    {
        QTest::addColumn<double>("finalContact");
        QTest::addColumn<QString>("finalText");
        QTest::newRow("last contact timed") << 0.206 << QStringLiteral("0,206");
        QTest::newRow("stopped on the mat") << 0.0 << QString();
    }

    // The table looks as it did at the end of the measurement: the corner
    // empty, the last contact's row with its contact time; the store keeps it.
    void seriesComesBackAsMeasured()
    {
        QFETCH(double, finalContact);
        QFETCH(QString, finalText);
        SeriesStore measured;
        measured.SeriesCount = 3;
        const long double contacts[] = {0, 0.2151L, 0.1984L, 0.2302L};
        const long double flights[] = {0, 0.4004L, 0.5L, 0.4555L};
        for (int i = 1; i <= 3; ++i) {
            measured.SeriesContact[i] = contacts[i];
            measured.SeriesFlight[i] = flights[i];
            measured.SeriesHeight[i] = flights[i] * flights[i] * 981 / 8;
        }
        // The contact after the last jump is no jump, but the table shows it.
        measured.SeriesContact[4] = finalContact;
        const QList<JumpRecord> jumps = JumpsFromStore(measured);
        QCOMPARE(jumps.size(), 3);
        QCOMPARE(jumps[1].contactTime, double(0.1984L));
        QCOMPARE(FinalContactFromStore(measured), finalContact);

        StringGrid table(SeriesTableColumns, 7);
        table.setCell(2, 6, QStringLiteral("alt"));
        SeriesStore store;
        store.SeriesContact[5] = 9;
        LoadSeriesRecord(jumps, FinalContactFromStore(measured), table, store);

        QCOMPARE(store.SeriesCount, 3);
        QCOMPARE(double(store.SeriesContact[1]), jumps[0].contactTime);
        QCOMPARE(double(store.SeriesHeight[3]), jumps[2].height);
        QCOMPARE(double(store.SeriesContact[4]), finalContact);
        QCOMPARE(double(store.SeriesContact[5]), 0.0);
        QCOMPARE(table.rowCount(), 5);
        QCOMPARE(table.row(0), (QStringList{QString(), QStringLiteral("Kontaktzeit"),
                                            QStringLiteral("Flugzeit"), QStringLiteral("Höhe")}));
        QCOMPARE(table.row(2), (QStringList{QStringLiteral("2"), QStringLiteral("0,198"),
                                            QStringLiteral("0,500"), QStringLiteral("30,7")}));
        QCOMPARE(table.row(4), (QStringList{QStringLiteral("4"), finalText, QString(), QString()}));
    }

    void seriesLongerThanTheStoreIsCut()
    {
        QList<JumpRecord> jumps(SeriesCapacity + 5, JumpRecord{0.2, 0.4, 19.6});
        StringGrid table;
        SeriesStore store;
        LoadSeriesRecord(jumps, 0.2, table, store);
        QCOMPARE(store.SeriesCount, SeriesCapacity);
        QCOMPARE(table.rowCount(), SeriesTableMaxRows);
        // The contact after jump 1000 has no place in the store or the table.
        QCOMPARE(table.cell(1, SeriesTableMaxRows - 1), QString());
    }

    void spreadsheetSafeCells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("written");
        QTest::newRow("formula") << u"=HYPERLINK(\"x\")"_qs << u"'=HYPERLINK(\"x\")"_qs;
        QTest::newRow("plus") << u"+49 170 1234"_qs << u"'+49 170 1234"_qs;
        QTest::newRow("minus") << u"-Jana"_qs << u"'-Jana"_qs;
        QTest::newRow("at") << u"@SUMME(A1)"_qs << u"'@SUMME(A1)"_qs;
        QTest::newRow("negative number") << u"-0,250"_qs << u"-0,250"_qs;
        QTest::newRow("signed number, C locale") << u"+1.5"_qs << u"+1.5"_qs;
        QTest::newRow("sum of numbers") << u"-1+1"_qs << u"'-1+1"_qs;
        QTest::newRow("name") << u"Jana = Anna"_qs << u"Jana = Anna"_qs;
        QTest::newRow("empty") << QString() << QString();
    }

    void spreadsheetSafeCells()
    {
        QFETCH(QString, cell);
        QFETCH(QString, written);
        QCOMPARE(SpreadsheetSafeCell(cell), written);
        // In the export, such a name keeps its apostrophe inside the quoting.
        MeasurementRecord contact;
        contact.kind = MeasurementKind::Contact;
        contact.contactTime = 0.3;
        const QList<QByteArray> lines = HistoryCsvText({{cell, contact}}).split('\n');
        QVERIFY(lines[1].startsWith(CsvCell(written).toUtf8() + ','));
    }

    // Names that a spreadsheet would run as formulas, split on whatever
    // separator it picks, stay text in both exports for spreadsheets (the
    // history's and the testing day's); read back with commas and quotes,
    // the name is there as written, with an apostrophe before each formula.
    void hostileNamesStayText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cell");         // the name cell, read back with "," and quotes
        QTest::addColumn<QByteArray>("lineStart"); // how the line begins in the file
        QTest::newRow("semicolon")
            << u"Tom;=2*21;"_qs << u"Tom;'=2*21;"_qs << QByteArray("\"Tom;'=2*21;\",");
        QTest::newRow("formula") << u"=1+1"_qs << u"'=1+1"_qs << QByteArray("'=1+1,");
        QTest::newRow("comma and quotes")
            << u"a,\"b\""_qs << u"a,\"b\""_qs << QByteArray("\"a,\"\"b\"\"\",");
        QTest::newRow("comma then formula")
            << u"a,=b"_qs << u"a,'=b"_qs << QByteArray("\"a,'=b\",");
        QTest::newRow("tab") << u"x\t=y"_qs << u"x\t'=y"_qs << QByteArray("\"x\t'=y\",");
        QTest::newRow("two tabs") << u"x\t\t-y"_qs << u"x\t'\t'-y"_qs
                                  << QByteArray("\"x\t'\t'-y\",");
        QTest::newRow("leading tab") << u"\tTom"_qs << u"'\tTom"_qs << QByteArray("\"'\tTom\",");
        QTest::newRow("carriage return") << u"\r=1"_qs << u"'\r'=1"_qs << QByteArray("\"'\r'=1\",");
        QTest::newRow("line break")
            << u"Tom\n+1"_qs << u"Tom\n'+1"_qs << QByteArray("\"Tom\n'+1\",");
        QTest::newRow("blanks before")
            << u"Tom; @x"_qs << u"Tom; '@x"_qs << QByteArray("\"Tom; '@x\",");
        QTest::newRow("at") << u"@SUM(A1)"_qs << u"'@SUM(A1)"_qs << QByteArray("'@SUM(A1),");
        QTest::newRow("umlauts") << u"Jürgen Öztürk-Weiß"_qs << u"Jürgen Öztürk-Weiß"_qs
                                 << QByteArray("\"Jürgen Öztürk-Weiß\",");
        // Written as before: quoted for the blank only, a single word not at all.
        QTest::newRow("plain") << u"Dora Lind"_qs << u"Dora Lind"_qs
                               << QByteArray("\"Dora Lind\",");
        QTest::newRow("one word") << u"Dora"_qs << u"Dora"_qs << QByteArray("Dora,");
    }

    void hostileNamesStayText()
    {
        QFETCH(QString, name);
        QFETCH(QString, cell);
        QFETCH(QByteArray, lineStart);
        QTemporaryDir dir;
        MeasurementRecord single;
        single.kind = MeasurementKind::SingleJump;
        single.startedUtc = QDateTime(QDate(2026, 5, 1), QTime(8, 0, 0), Qt::UTC);
        single.contactTime = 0.2154;
        single.flightTime = 0.5;
        single.height = 30.65625;
        const QString history = dir.filePath(QStringLiteral("verlauf.csv"));
        QString error;
        QVERIFY(WriteHistoryCsvFile({{name, single}}, history, &error));

        const Athlete athlete{QUuid::createUuid(), name, 2007, QString()};
        MeasurementSummary tried;
        tried.id = QUuid::createUuid();
        tried.athleteId = athlete.id;
        tried.kind = MeasurementKind::SingleJump;
        tried.startedUtc = single.startedUtc;
        tried.jumpCount = 1;
        tried.bestHeight = tried.meanHeight = single.height;
        tried.flightTime = single.flightTime;
        const QString day = dir.filePath(QStringLiteral("testtag.csv"));
        QVERIFY(WriteTestDayCsvFile(BuildTestDayTable({athlete}, {tried}), day, &error));

        for (const QString& path : {history, day}) {
            const QByteArray file = fileText(path);
            const QList<QByteArray> lines = file.split('\n');
            QVERIFY2(lines.size() > 2, qPrintable(path));
            QCOMPARE(formulaCell(file), QString());
            QCOMPARE(spreadsheetCells(QString::fromUtf8(file).split(QStringLiteral("\r\n"))[1],
                                      u',', true)
                         .first(),
                     cell);
            // After the header line.
            QVERIFY2(file.mid(file.indexOf("\r\n") + 2).startsWith(lineStart), qPrintable(path));
        }
    }

    void csvHasOneLinePerJump()
    {
        MeasurementRecord single;
        single.kind = MeasurementKind::SingleJump;
        single.startedUtc = QDateTime(QDate(2026, 5, 1), QTime(8, 0, 0), Qt::UTC);
        single.contactTime = 0.2154;
        single.flightTime = 0.5;
        single.height = 30.65625;
        single.jumpKind = JumpKind::Drop;
        single.fallHeightCm = 40;
        // Kind of jump and fall height belong to single jumps only.
        MeasurementRecord contact = single;
        contact.kind = MeasurementKind::Contact;
        contact.startedUtc = QDateTime(QDate(2026, 1, 15), QTime(8, 0, 0), Qt::UTC);
        contact.contactTime = 0.3;
        contact.invalid = true;
        MeasurementRecord series = single;
        series.kind = MeasurementKind::Series;
        series.jumps = {{0.2, 0.4, 19.62}, {0.25, 0.45, 24.83}};
        // Each line's least sure time in ms; unknown (kept before
        // uncertainties were) stays empty.
        single.contactUncertaintyNs = 200'000;
        single.flightUncertaintyNs = 100'500'000;
        contact.contactUncertaintyNs = UnknownUncertainty;
        series.jumps[0].contactUncertaintyNs = 1'250'000;
        series.jumps[0].flightUncertaintyNs = 250'000;
        MeasurementRecord empty = series;
        empty.jumps.clear();

        const QByteArray text = HistoryCsvText({{QStringLiteral("Jana, \"JJ\""), single},
                                                {QString(), contact},
                                                {QStringLiteral("Ben"), series},
                                                {QStringLiteral("Ben"), empty}});
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 7); // six lines, each ended by CR LF
        QVERIFY(text.endsWith("\r\n"));
        // The coach's local time (the test runs in Europe/Berlin): summer
        // time in May, winter time in January.
        const QByteArray d = ",\"2026-05-01 10:00:00\",";
        const QByteArray winter = ",\"2026-01-15 09:00:00\",";
        QCOMPARE(lines[0], QByteArray("Athlet,Datum,Art,Sprung,Kontaktzeit,Flugzeit,Höhe,Sprungart,"
                                      "Fallhöhe,Gültigkeit,Unsicherheit_ms\r"));
        QCOMPARE(lines[1], "\"Jana, \"\"JJ\"\"\"" + d +
                               "Einzelsprung,1,\"0,215\",\"0,500\",\"30,7\",\"Drop Jump\",40,"
                               "gültig,\"100,500\"\r");
        QCOMPARE(lines[2], winter + "Kontakt,,\"0,300\",,,,,ungültig,\r");
        QCOMPARE(lines[3], "Ben" + d + "Serie,1,\"0,200\",\"0,400\",\"19,6\",,,gültig,\"1,250\"\r");
        QCOMPARE(lines[4], "Ben" + d + "Serie,2,\"0,250\",\"0,450\",\"24,8\",,,gültig,\r");
        QCOMPARE(lines[5], "Ben" + d + "Serie,,,,,,,gültig,\r");
    }

    void csvWriteFailureKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        QString error;
        QVERIFY(WriteHistoryCsvFile({}, path, &error));
        QVERIFY(!WriteHistoryCsvFile({}, dir.filePath(QStringLiteral("fehlt/export.csv")), &error));
        QVERIFY(!error.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray("Athlet,Datum,Art,Sprung,Kontaktzeit,Flugzeit,Höhe,Sprungart,"
                            "Fallhöhe,Gültigkeit,Unsicherheit_ms\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestHistoryFiles)
#include "test_historyfiles.moc"
