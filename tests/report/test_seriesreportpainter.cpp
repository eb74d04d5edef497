/*
 * Writes reports as PDF files and reads them back with the poppler command line tools to see what
 * a reader would find on each page. A Series supplies repeatable data, its report() turns them
 * into a SeriesReport, writeSeriesReportPdf writes that into the shared temporary directory, and
 * pdfText and pdfPages return the text and the page count. The expected strings are mostly taken
 * from the SeriesReport itself, so the tests check that its content arrives on paper. Two tests
 * also ask SeriesReportPainter::tablePages which rows belong on which page.
 */
#include "seriesreportpainter.h"
#include "seriestable.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A series with a fixed pseudo-random course, and its table as the series
// page builds it (the last row the contact without a flight).
struct Series
{
    explicit Series(int jumps)
    {
        store.SeriesCount = jumps;
        table.setColumnCount(SeriesTableColumns);
        ResetSeriesTable(table);
        table.setRowCount(jumps + 2);
        PrepareSeriesTable(table);
        // A fixed start value gives the same jumps on each run, so page counts and texts can be
        // repeated.
        quint32 state = 12345;
        // A linear congruential generator; the unsigned arithmetic wraps at 32 bits by design. The
        // lowest 8 bits are dropped because they repeat after short periods. The result lies in 0
        // to range - 1, so contacts run from 0.150 to 0.299 s and flights from 0.350 to 0.549 s.
        const auto next = [&state](int range) {
            state = state * 1103515245u + 12345u;
            return int((state >> 8) % quint32(range));
        };
        for (int i = 1; i <= jumps; ++i) {
            store.SeriesContact[i] = 0.15L + next(150) / 1000.0L;
            store.SeriesFlight[i] = 0.35L + next(200) / 1000.0L;
            // Derived from the flight so that the columns fit together: a flight of 0.4 s gives
            // 0.16 * 981 / 8 = 19.62 cm.
            store.SeriesHeight[i] = store.SeriesFlight[i] * store.SeriesFlight[i] * 981 / 8;
            table.setCell(1, i, formatSeriesTime(store.SeriesContact[i]));
            table.setCell(2, i, formatSeriesTime(store.SeriesFlight[i]));
            table.setCell(3, i, formatSeriesHeight(store.SeriesHeight[i]));
        }
        // Exists only in the grid, so the table ends with a row that has no flight and no height.
        table.setCell(1, jumps + 1, formatSeriesTime(0.2L));
    }
    SeriesReport report(const QString& athlete = QString(),
                        std::optional<SeriesReportInput::TimingCheck> timingCheck = {}) const
    {
        // No measuring time and no uncertainty limit are set, so the report has no "Gemessen am"
        // and no cell is marked as doubtful.
        SeriesReportInput input;
        input.timingCheck = timingCheck;
        input.createdAt = QDateTime(QDate(2026, 12, 17), QTime(6, 40));
        input.athlete = athlete;
        input.debounceMs = 100;
        input.seriesSeconds = 30;
        return buildSeriesReport(store, table, input);
    }
    SeriesStore store;
    StringGrid table;
};

// Returns what the program printed. If it does not start, runs longer than 60 s or exits with an
// error, the result is a message in angle brackets instead, which then shows up in the comparison
// that fails.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of page `page` (from 1), or of all pages, with the table's
// layout kept; runs of blanks become one blank.
QString pdfText(const QString& path, int page = 0)
{
    // Without this option the tool may put out the columns one after the other, and a row could no
    // longer be found as one piece of text.
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // The dash sends the text to standard output, where run() picks it up.
    arguments << path << QStringLiteral("-");
    QString text = run(QStringLiteral("pdftotext"), arguments);
    // Only blanks and tabs are joined. Line breaks stay, so the lines of the page remain apart.
    text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    return text;
}

int pdfPages(const QString& path)
{
    // The option lets ^ match at the start of any line, since the page count is one line among
    // several. If there is no such line, for instance after a failed run, the result is -1, which
    // no test expects.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(run(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The cells of a row as they read in the text: separated by blanks, not
// glued to a neighbouring number.
bool holdsRow(const QString& text, const QStringList& cells)
{
    // Trimming drops the blanks left by the empty flight and height of the last contact. The row
    // is escaped because the point in "0.200" would otherwise match any character, and the borders
    // keep the row "1 0.200" from being found inside "11 0.200".
    const QString row = cells.join(QLatin1Char(' ')).trimmed();
    return QRegularExpression(QStringLiteral("(^|\\s)") + QRegularExpression::escape(row) +
                              QStringLiteral("(\\s|$)"))
        .match(text)
        .hasMatch();
}

} // namespace

class TestSeriesReportPainter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void pdfHoldsFiguresAndEveryRow_data();
    void pdfHoldsFiguresAndEveryRow();
    void longSeriesRunsOverPagesWithTheirHeader();
    void shortSeriesSaysWhyFiguresAreMissing();
    void failedWriteLeavesNoFile();
    void timingCheckLineEndsTheReport_data();
    void timingCheckLineEndsTheReport();

private:
    // Shared by all tests and deleted with its files when the test object goes. Each test function
    // uses file names of its own.
    QTemporaryDir m_dir;
};

// Runs once before the tests. If it fails, Qt Test runs none of them, so a missing tool is
// reported once and not as a series of wrong texts.
void TestSeriesReportPainter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char* tool : {"pdftotext", "pdfinfo"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                 "poppler-utils are needed to read the report back");
}

void TestSeriesReportPainter::pdfHoldsFiguresAndEveryRow_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("German") << QStringLiteral("de_DE") << QStringLiteral(",");
    QTest::newRow("English") << QStringLiteral("en_GB") << QStringLiteral(".");
}

void TestSeriesReportPainter::pdfHoldsFiguresAndEveryRow()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    // Set before both the Series and its report are built, because each of them formats numbers.
    QLocale::setDefault(QLocale(locale));
    const Series series(42);
    const SeriesReport report = series.report(QStringLiteral("Jana Müller"));
    const QString path = m_dir.filePath(QStringLiteral("serie-%1.pdf").arg(locale));
    QString error;
    QVERIFY2(writeSeriesReportPdf(report, path, &error), qPrintable(error));

    QCOMPARE(pdfPages(path), 2);
    const QString text = pdfText(path);
    for (const QString& expected :
         {QStringLiteral("Plenvik – Bericht der Serienmessung"),
          QStringLiteral("Athlet: Jana Müller"),
          QStringLiteral("Erstellt am: 17.12.2026, 06:40 Uhr"), QStringLiteral("Prellzeit: 100 ms"),
          QStringLiteral("Serienzeit: 30 s"), QStringLiteral("Sprünge: 42"),
          QStringLiteral("Seriensprünge"), QStringLiteral("Seite 1 von 2"),
          QStringLiteral("Seite 2 von 2")})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    QCOMPARE(report.statisticsRows.size(), 6);
    for (const QStringList& row : report.statisticsRows) {
        QVERIFY2(holdsRow(text, row), qPrintable(row.join(QLatin1Char(' '))));
        // Skips the caption in the first cell. The row of counts is exempt because whole numbers
        // carry no decimal separator.
        for (const QString& figure : row.mid(1))
            QVERIFY(figure.contains(separator) || row.first() == QStringLiteral("Anzahl"));
    }
    // 42 jumps and the last contact.
    QCOMPARE(report.tableRows.size(), 43);
    for (const QStringList& row : report.tableRows)
        QVERIFY2(holdsRow(text, row), qPrintable(row.join(QLatin1Char(' '))));
}

// 1000 jumps: every row on the page the layout gave it, each page of the
// table under its header row, and as many pages as the layout says.
void TestSeriesReportPainter::longSeriesRunsOverPagesWithTheirHeader()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const Series series(SeriesCapacity);
    const SeriesReport report = series.report();
    const QString path = m_dir.filePath(QStringLiteral("lang.pdf"));
    QString error;
    QVERIFY2(writeSeriesReportPdf(report, path, &error), qPrintable(error));

    // The layout needs a paged device to measure on. This writer serves only that purpose; what it
    // produces goes into the buffer and is never read.
    QBuffer scratch;
    scratch.open(QIODevice::WriteOnly);
    QPdfWriter writer(&scratch);
    writer.setPageLayout(seriesReportPageLayout());
    writer.setResolution(600);
    // Has to divide the rows just as the written file does; the comparison of the page counts
    // below fails if the two drift apart.
    const QList<ReportPageRows> pages = SeriesReportPainter(report).tablePages(writer);
    // Two blocks of about 55 rows on a full page, fewer below the chart.
    QVERIFY2(pages.size() >= 9 && pages.size() <= 12, qPrintable(QString::number(pages.size())));
    QCOMPARE(pdfPages(path), int(pages.size()));

    int rowsSeen = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QString text = pdfText(path, p + 1);
        QVERIFY2(text.contains(QStringLiteral("Seite %1 von %2").arg(p + 1).arg(pages.size())),
                 qPrintable(QString::number(p + 1)));
        // The first page may hold no table rows if the figures and the chart leave no room; there
        // is nothing to look for then.
        if (pages[p].count == 0)
            continue;
        // After the first page (which also names the quantities in the
        // figures and the chart), each block of rows has its header row:
        // two on every full page, as many as the last page fills.
        const int blockRows = int(pages[1].count / 2);
        // The last page rounds up to whole blocks: with 55 rows a block, 55 rows give (55 + 54) /
        // 55 = 1 header and 56 rows give 2.
        const int blocks = p + 1 < pages.size() ? 2 : (pages[p].count + blockRows - 1) / blockRows;
        for (const QString& header : report.tableHeader) {
            if (p > 0)
                QCOMPARE(text.count(header), blocks);
        }
        for (int r = pages[p].first; r < pages[p].first + pages[p].count; ++r) {
            QVERIFY2(holdsRow(text, report.tableRows[r]),
                     qPrintable(QStringLiteral("page %1 row %2").arg(p + 1).arg(r + 1)));
            ++rowsSeen;
        }
    }
    // Makes sure the page list covers the whole table. Without this, rows missing from the list
    // would go unnoticed, because the loop looks only for rows it names.
    QCOMPARE(rowsSeen, SeriesCapacity + 1);
}

void TestSeriesReportPainter::shortSeriesSaysWhyFiguresAreMissing()
{
    const Series series(7);
    const SeriesReport report = series.report();
    const QString path = m_dir.filePath(QStringLiteral("kurz.pdf"));
    QString error;
    QVERIFY2(writeSeriesReportPdf(report, path, &error), qPrintable(error));
    QCOMPARE(pdfPages(path), 1);
    // Turns line breaks into blanks, because the note may be wrapped on the page while the report
    // holds it as one string.
    const QString text = pdfText(path).simplified();
    QVERIFY2(text.contains(report.statisticsNote.simplified()), qPrintable(text));
    // The caption of a row of figures must be absent, so the note stands in place of the figures
    // and not beside them.
    QVERIFY(!text.contains(QStringLiteral("Mittelwert")));
    for (const QStringList& row : report.tableRows)
        QVERIFY(holdsRow(text, row));
}

void TestSeriesReportPainter::failedWriteLeavesNoFile()
{
    const Series series(12);
    // The directory "fehlt" is never created, so the file cannot be opened for writing.
    const QString path = m_dir.filePath(QStringLiteral("fehlt/bericht.pdf"));
    QString error;
    QVERIFY(!writeSeriesReportPdf(series.report(), path, &error));
    QVERIFY2(error.contains(QStringLiteral("bericht.pdf")), qPrintable(error));
    QVERIFY(!QFile::exists(path));
}

void TestSeriesReportPainter::timingCheckLineEndsTheReport_data()
{
    QTest::addColumn<bool>("lastPageFull");
    QTest::newRow("room below the table") << false;
    QTest::newRow("last page full") << true;
}

// The line of the timing check comes after the whole report; a full last
// page gets a page of its own for it, and nothing before it moves.
void TestSeriesReportPainter::timingCheckLineEndsTheReport()
{
    QFETCH(bool, lastPageFull);
    QLocale::setDefault(QLocale(QStringLiteral("en_GB"))); // the line keeps its German comma
    // A table shorter than a block leaves room below it.
    int jumps = 3;
    if (lastPageFull) {
        // Rows that fill the first page and one more exactly.
        QBuffer scratch;
        scratch.open(QIODevice::WriteOnly);
        QPdfWriter writer(&scratch);
        writer.setPageLayout(seriesReportPageLayout());
        writer.setResolution(600);
        // The largest series runs well past the second page, so the first two entries tell how
        // many rows those pages can take.
        const SeriesReport large = Series(SeriesCapacity).report();
        const QList<ReportPageRows> pages = SeriesReportPainter(large).tablePages(writer);
        // One less because the last contact takes a row too: if the pages took 40 and 110 rows,
        // 149 jumps would give exactly 150.
        jumps = pages[0].count + pages[1].count - 1;
    }
    const Series series(jumps);
    const SeriesReport plain = series.report();
    // The same series as the plain report plus the check, so any other difference between the two
    // files comes from the added line. 123'456 ns are 0.123456 ms, shown as 0,12.
    const SeriesReport checked =
        series.report(QString(), SeriesReportInput::TimingCheck{QDate(2026, 12, 18), 123'456});
    QCOMPARE(checked.timingCheckLine,
             QStringLiteral("Zeitmessung geprüft am 18.12.2026: ±0,12 ms"));
    QVERIFY(plain.timingCheckLine.isEmpty());
    const QString plainPath = m_dir.filePath(QStringLiteral("ohne-pruefung.pdf"));
    const QString checkedPath = m_dir.filePath(QStringLiteral("mit-pruefung.pdf"));
    QString error;
    QVERIFY2(writeSeriesReportPdf(plain, plainPath, &error), qPrintable(error));
    QVERIFY2(writeSeriesReportPdf(checked, checkedPath, &error), qPrintable(error));

    const int plainPages = pdfPages(plainPath);
    const int pages = pdfPages(checkedPath);
    QCOMPARE(pages, plainPages + (lastPageFull ? 1 : 0));
    QVERIFY(!pdfText(plainPath).contains(QStringLiteral("Zeitmessung")));
    for (int p = 1; p <= pages; ++p) {
        const QString text = pdfText(checkedPath, p);
        QVERIFY2(text.contains(QStringLiteral("Seite %1 von %2").arg(p).arg(pages)),
                 qPrintable(QString::number(p)));
        // True on the last page and false on each page before it, so the line may not be repeated
        // like a footer.
        QCOMPARE(text.contains(checked.timingCheckLine), p == pages);
        if (p <= plainPages) {
            // The table's rows stay where they were.
            QString before = pdfText(plainPath, p);
            QString after = text;
            // The page total differs when the line gets its own page, so the page numbers are
            // removed from both texts before comparing.
            before.remove(QRegularExpression(QStringLiteral("Seite \\d+ von \\d+")));
            after.remove(QRegularExpression(QStringLiteral("Seite \\d+ von \\d+")));
            after.remove(checked.timingCheckLine);
            QCOMPARE(after.simplified(), before.simplified());
        }
    }
    // After the last row of the table.
    const QString last = pdfText(checkedPath, pages);
    // Where the last page is full, the line stands alone on a new page and there is no table row
    // to compare with. Otherwise its position in the text must lie behind the contact time of the
    // last row.
    if (!lastPageFull)
        QVERIFY(last.indexOf(checked.timingCheckLine) >
                last.indexOf(checked.tableRows.back().at(1)));
}

// Laying out text needs fonts and therefore a GUI application, which QTEST_GUILESS_MAIN would not
// provide.
QTEST_MAIN(TestSeriesReportPainter)
#include "test_seriesreportpainter.moc"
