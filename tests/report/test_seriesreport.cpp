/*
 * Checks what a measured series turns into as report content, before anything is drawn. A test
 * builds a Series, which holds the same jumps as numbers in a SeriesStore and as formatted text in
 * a StringGrid, hands both to buildSeriesReport together with a SeriesReportInput, and compares
 * the captions, rows, notes and chart points that come back. The process-wide default locale
 * decides the decimal separator, so a test that depends on it sets it before building the Series.
 * Smaller tests cover hasReportableSeries and the division of rows into pages by paginateRows.
 */
#include "seriesreport.h"
#include "seriestable.h"

#include <QLocale>
#include <QTest>

namespace {

// A series of `jumps` jumps whose heights are 1, 2, ... cm, contacts
// 0.200, 0.212, ... s and flights 0.400, 0.406, ... s, with its table as the
// series page builds it (the last row the contact without a flight).
struct Series
{
    // Row 0 of the grid is the header, rows 1 to `jumps` hold the jumps and row jumps + 1 holds
    // the last contact, hence jumps + 2 rows. The arrays of the store are filled from index 1 as
    // well, so one index serves both.
    explicit Series(int jumps)
    {
        store.SeriesCount = jumps;
        table.setColumnCount(SeriesTableColumns);
        table.setRowCount(jumps + 2);
        ResetSeriesTable(table);
        // Set once more after the reset, because the cells below are written up to row jumps + 1.
        table.setRowCount(jumps + 2);
        PrepareSeriesTable(table);
        for (int i = 1; i <= jumps; ++i) {
            store.SeriesContact[i] = 0.2L + (i - 1) * 0.012L;
            store.SeriesFlight[i] = 0.4L + (i - 1) * 0.006L;
            store.SeriesHeight[i] = i;
            // The numbers become text here, with the separator of the locale in force at this
            // moment. Changing the default locale later does not alter these cells.
            table.setCell(1, i, formatSeriesTime(store.SeriesContact[i]));
            table.setCell(2, i, formatSeriesTime(store.SeriesFlight[i]));
            table.setCell(3, i, formatSeriesHeight(store.SeriesHeight[i]));
        }
        // This time goes into the grid only and not into the store, so a report row showing it
        // must have taken it from the grid.
        table.setCell(1, jumps + 1, formatSeriesTime(0.25L));
    }
    SeriesStore store;
    StringGrid table;
};

SeriesReportInput input(const QString& athlete = QString())
{
    // The measuring time, the uncertainty limit and the timing check stay unset; a test that needs
    // one of them sets it on the returned object.
    SeriesReportInput in;
    // The 30 seconds show that the report cuts the time to the minute instead of rounding it:
    // head() expects 09:05.
    in.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 30));
    in.athlete = athlete;
    in.debounceMs = 80;
    in.seriesSeconds = 45;
    return in;
}

// Rows of cells from UTF-8 literals.
QList<QStringList> rowsOf(std::initializer_list<std::initializer_list<const char*>> rows)
{
    QList<QStringList> result;
    for (const auto& row : rows) {
        QStringList cells;
        for (const char* cell : row)
            cells.append(QString::fromUtf8(cell));
        result.append(cells);
    }
    return result;
}

// Gives the value of the first fact with this caption. A missing fact yields a visible marker
// rather than an empty string, so a failed comparison tells the two apart.
QString fact(const SeriesReport& report, const QString& caption)
{
    for (const ReportFact& f : report.facts) {
        if (f.caption == caption)
            return f.value;
    }
    return QStringLiteral("<none>");
}

} // namespace

class TestSeriesReport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, also after a failed one, so a locale set by one test
    // does not leak into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void head_data();
    void head();
    void statistics_data();
    void statistics();
    void noStatisticsBelowTenJumps_data();
    void noStatisticsBelowTenJumps();
    void tableAndChartCarryEveryJump();
    void doubtfulCellsMarked();
    void somethingToReport_data();
    void somethingToReport();
    void paginate_data();
    void paginate();
};

void TestSeriesReport::head_data()
{
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<bool>("measured"); // false: from a values file
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("athlete unknown")
        << QString() << true
        << QStringList{QStringLiteral("Erstellt am"), QStringLiteral("Gemessen am"),
                       QStringLiteral("Prellzeit"), QStringLiteral("Serienzeit"),
                       QStringLiteral("Sprünge")};
    // A name made up of blanks counts as unknown, so no athlete line is expected.
    QTest::newRow("blank athlete")
        << QStringLiteral("  ") << true
        << QStringList{QStringLiteral("Erstellt am"), QStringLiteral("Gemessen am"),
                       QStringLiteral("Prellzeit"), QStringLiteral("Serienzeit"),
                       QStringLiteral("Sprünge")};
    // The blanks around the name are there to be trimmed: head() expects the value "Jana Müller".
    // The same value is expected for the name spread over several lines.
    QTest::newRow("athlete known")
        << QStringLiteral(" Jana Müller ") << true
        << QStringList{QStringLiteral("Erstellt am"), QStringLiteral("Gemessen am"),
                       QStringLiteral("Athlet"),      QStringLiteral("Prellzeit"),
                       QStringLiteral("Serienzeit"),  QStringLiteral("Sprünge")};
    // Line breaks and control characters of a name from a server would
    // overprint the lines below it.
    QTest::newRow("athlete on several lines")
        << QStringLiteral("Jana\r\n\tMüller\u2028\x1b") << true
        << QStringList{QStringLiteral("Erstellt am"), QStringLiteral("Gemessen am"),
                       QStringLiteral("Athlet"),      QStringLiteral("Prellzeit"),
                       QStringLiteral("Serienzeit"),  QStringLiteral("Sprünge")};
    // A values file does not say when or how it was measured.
    QTest::newRow("values file") << QString() << false
                                 << QStringList{QStringLiteral("Erstellt am"),
                                                QStringLiteral("Sprünge")};
}

void TestSeriesReport::head()
{
    QFETCH(QString, athlete);
    QFETCH(bool, measured);
    QFETCH(QStringList, captions);
    const Series series(12);
    SeriesReportInput in = input(athlete);
    if (measured) {
        in.measuredAt = QDateTime(QDate(2026, 2, 28), QTime(17, 45, 10));
    } else {
        // input() presets both values, so they have to be cleared to imitate a series from a
        // values file. The measuring time needs no reset because input() never sets it.
        in.debounceMs.reset();
        in.seriesSeconds.reset();
    }
    const SeriesReport report = buildSeriesReport(series.store, series.table, in);
    QStringList got;
    for (const ReportFact& f : report.facts)
        got.append(f.caption);
    // Compares the whole list, so an additional fact or a changed order fails too, not just a
    // missing one.
    QCOMPARE(got, captions);
    QCOMPARE(fact(report, QStringLiteral("Erstellt am")), QStringLiteral("07.03.2026, 09:05 Uhr"));
    QCOMPARE(fact(report, QStringLiteral("Sprünge")), QStringLiteral("12"));
    if (measured) {
        QCOMPARE(fact(report, QStringLiteral("Gemessen am")),
                 QStringLiteral("28.02.2026, 17:45 Uhr"));
        QCOMPARE(fact(report, QStringLiteral("Prellzeit")), QStringLiteral("80 ms"));
        QCOMPARE(fact(report, QStringLiteral("Serienzeit")), QStringLiteral("45 s"));
    }
    if (captions.contains(QStringLiteral("Athlet")))
        QCOMPARE(fact(report, QStringLiteral("Athlet")), QStringLiteral("Jana Müller"));
}

// The spread follows from the step between jumps: heights step by 1 and deviate by 2.872, so
// contacts deviate by 0.012 * 2.872 = 0.0345 (shown as 0.034) and flights by 0.006 * 2.872 =
// 0.017. A sample deviation, dividing by 9 instead of 10, would give 3.028 for the heights.
void TestSeriesReport::statistics_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QList<QStringList>>("rows");
    // Ten jumps: heights 1..10 cm (mean 5.5, population deviation 2.872),
    // contacts 0.200..0.308 s, flights 0.400..0.454 s.
    QTest::newRow("German") << QStringLiteral("de_DE")
                            << rowsOf({
                                   {"Anzahl", "10", "10", "10"},
                                   {"Minimum", "0,200", "0,400", "1,000"},
                                   {"Maximum", "0,308", "0,454", "10,000"},
                                   {"Mittelwert", "0,254", "0,427", "5,500"},
                                   {"Standardabw.", "0,034", "0,017", "2,872"},
                                   {"Spannweite", "0,108", "0,054", "9,000"},
                               });
    QTest::newRow("English") << QStringLiteral("en_GB")
                             << rowsOf({
                                    {"Anzahl", "10", "10", "10"},
                                    {"Minimum", "0.200", "0.400", "1.000"},
                                    {"Maximum", "0.308", "0.454", "10.000"},
                                    {"Mittelwert", "0.254", "0.427", "5.500"},
                                    {"Standardabw.", "0.034", "0.017", "2.872"},
                                    {"Spannweite", "0.108", "0.054", "9.000"},
                                });
}

// The 18 figures of the statistics page, with the locale's separator.
void TestSeriesReport::statistics()
{
    QFETCH(QString, locale);
    QFETCH(QList<QStringList>, rows);
    // Has to come before the Series is built, since its cells are formatted in the constructor.
    QLocale::setDefault(QLocale(locale));
    const Series series(10);
    const SeriesReport report = buildSeriesReport(series.store, series.table, input());
    QCOMPARE(report.statisticsRows, rows);
    QCOMPARE(report.statisticsHeader.size(), 4);
    QVERIFY(report.statisticsNote.isEmpty());
}

// 9 is the highest count without figures; statistics() covers 10, the lowest count with them. The
// row with one jump checks the singular "1 Sprung".
void TestSeriesReport::noStatisticsBelowTenJumps_data()
{
    QTest::addColumn<int>("jumps");
    QTest::addColumn<QString>("note");
    QTest::newRow("9") << 9
                       << QStringLiteral("Keine Kennwerte: Sie werden erst ab 10 Sprüngen "
                                         "berechnet, die Serie hat 9 Sprünge.");
    QTest::newRow("1") << 1
                       << QStringLiteral("Keine Kennwerte: Sie werden erst ab 10 Sprüngen "
                                         "berechnet, die Serie hat 1 Sprung.");
}

void TestSeriesReport::noStatisticsBelowTenJumps()
{
    QFETCH(int, jumps);
    QFETCH(QString, note);
    const Series series(jumps);
    const SeriesReport report = buildSeriesReport(series.store, series.table, input());
    QVERIFY(report.statisticsRows.isEmpty());
    QCOMPARE(report.statisticsNote, note);
    // The table does not depend on the figures: it still has a row for each jump and one for the
    // last contact.
    QCOMPARE(report.tableRows.size(), jumps + 1);
}

void TestSeriesReport::tableAndChartCarryEveryJump()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // Fills the store to its limit, so the last jump sits at index SeriesCapacity. Its contact is
    // 0.2 + 999 * 0.012 = 12.188 s and its flight 0.4 + 999 * 0.006 = 6.394 s.
    const Series series(SeriesCapacity);
    const SeriesReport report = buildSeriesReport(series.store, series.table, input());
    QCOMPARE(report.tableRows.size(), SeriesCapacity + 1);
    QCOMPARE(report.tableRows.first(), rowsOf({{"1", "0,200", "0,400", "1,0"}}).first());
    QCOMPARE(report.tableRows.at(SeriesCapacity - 1),
             rowsOf({{"1000", "12,188", "6,394", "1000,0"}}).first());
    // The last contact: a number and a contact time, nothing else.
    QCOMPARE(report.tableRows.last(), rowsOf({{"1001", "0,250", "", ""}}).first());
    // One point fewer than table rows: the last contact has no flight and does not appear in the
    // chart.
    QCOMPARE(report.contactPoints.size(), SeriesCapacity);
    QCOMPARE(report.flightPoints.size(), SeriesCapacity);
    // A point is the jump number and the time in seconds. QPointF compares with a small tolerance,
    // which absorbs the conversion from long double.
    QCOMPARE(report.contactPoints.last(), QPointF(1000, 12.188));
    QCOMPARE(report.flightPoints.first(), QPointF(1, 0.4));
}

// Jumps less sure than the limit get "≈" in their cells and a line saying
// what it means; sure ones, and every value without a limit (a values file),
// stay as on screen.
void TestSeriesReport::doubtfulCellsMarked()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    Series series(3);
    // Uncertainties are in nanoseconds while the limit is in microseconds: 2'000'000 ns is 2 ms,
    // above the limit of 1000 µs. Only the contact cell gets the mark, because the height follows
    // the flight and that is sure here.
    series.store.SeriesContactUncertainty[1] = 2'000'000; // contact doubtful, flight sure
    series.store.SeriesFlightUncertainty[1] = 300'000;
    series.store.SeriesFlightUncertainty[2] = 1'000'000;  // exactly the limit: sure
    // With three jumps, index 4 belongs to the contact without a flight, which is marked like any
    // other.
    series.store.SeriesContactUncertainty[4] = 5'000'000; // the last contact
    SeriesReportInput in = input();
    in.uncertaintyLimitUs = 1000;
    in.timingCheck = SeriesReportInput::TimingCheck{QDate(2026, 12, 18), 120'000};
    const SeriesReport marked = buildSeriesReport(series.store, series.table, in);
    QCOMPARE(marked.tableRows, rowsOf({{"1", "≈0,200", "0,400", "1,0"},
                                       {"2", "0,212", "0,406", "2,0"},
                                       {"3", "0,224", "0,412", "3,0"},
                                       {"4", "≈0,250", "", ""}}));
    // The order matters: the explanation of the mark comes first, then the timing check, whose
    // 120'000 ns read as 0,12 ms.
    QCOMPARE(marked.closingLines(),
             QStringList({QStringLiteral("≈ unsicher gemessen: um mehr als ±1,0 ms ungenau"),
                          QStringLiteral("Zeitmessung geprüft am 18.12.2026: ±0,12 ms")}));

    series.store.SeriesFlightUncertainty[3] = 1'500'000; // flight and height
    // Only the limit is taken away while the uncertainties stay in the store, so the marks must
    // depend on the limit being set.
    in.uncertaintyLimitUs.reset();
    const SeriesReport unmarked = buildSeriesReport(series.store, series.table, in);
    QCOMPARE(unmarked.tableRows.at(0), rowsOf({{"1", "0,200", "0,400", "1,0"}}).first());
    QVERIFY(unmarked.doubtLine.isEmpty());
    // With the limit back, the 1.5 ms of the third flight mark both the flight and the height, and
    // leave the contact alone.
    in.uncertaintyLimitUs = 1000;
    QCOMPARE(buildSeriesReport(series.store, series.table, in).tableRows.at(2),
             rowsOf({{"3", "0,224", "≈0,412", "≈3,0"}}).first());
}

void TestSeriesReport::somethingToReport_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("reportable");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << true;
}

void TestSeriesReport::somethingToReport()
{
    QFETCH(int, count);
    QFETCH(bool, reportable);
    SeriesStore store;
    // Nothing but the count is set, so the answer must come from the count and not from the stored
    // times. A negative count is treated like an empty series.
    store.SeriesCount = count;
    QCOMPARE(hasReportableSeries(store), reportable);
}

void TestSeriesReport::paginate_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstPage");
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<ReportPageRows>>("pages");
    using P = QList<ReportPageRows>;
    // Each expected pair is the index of a page's first row and its number of rows. Even an empty
    // table yields one page, because the rest of the report needs it.
    QTest::newRow("no rows") << 0 << 5 << 10 << P{{0, 0}};
    QTest::newRow("first page just full") << 5 << 5 << 10 << P{{0, 5}};
    QTest::newRow("one row over") << 6 << 5 << 10 << P{{0, 5}, {5, 1}};
    // 5 + 10 rows fill both pages exactly, and no empty page may follow.
    QTest::newRow("later page just full") << 15 << 5 << 10 << P{{0, 5}, {5, 10}};
    // A first page without room keeps its entry with zero rows, so list positions still match page
    // numbers.
    QTest::newRow("table starts on page two")
        << 25 << 0 << 10 << P{{0, 0}, {0, 10}, {10, 10}, {20, 5}};
    // A later page takes at least one row even if it has room for none; otherwise the division
    // would never get to the end of the rows.
    QTest::newRow("no room anywhere is one row a page") << 2 << 0 << 0 << P{{0, 0}, {0, 1}, {1, 1}};
}

void TestSeriesReport::paginate()
{
    QFETCH(int, rows);
    QFETCH(int, firstPage);
    QFETCH(int, page);
    QFETCH(QList<ReportPageRows>, pages);
    QCOMPARE(paginateRows(rows, firstPage, page), pages);
}

QTEST_GUILESS_MAIN(TestSeriesReport)
#include "test_seriesreport.moc"
