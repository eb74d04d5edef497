/*
 * Builds the content of a printed series report as texts and chart points, and splits its table
 * rows into pages. buildSeriesReport takes the table cells as they stand in the grid, but the
 * statistics and chart points come from the numbers in the store. Facts and closing lines whose
 * input is absent are left out. Cells of doubtful jumps are marked only after the rows have been
 * copied, and the legend for the mark appears only if a cell got one. paginateRows works on row
 * counts alone and knows nothing of the report.
 */
#include "seriesreport.h"

#include "numberformat.h"
#include "onelinetext.h"
#include "seriesstatistics.h"
#include "uncertainty.h"

#include <QLocale>

#include <algorithm>

namespace {

QString jumpsText(int count)
{
    return count == 1 ? QStringLiteral("1 Sprung")
                      : QString::number(count) + QStringLiteral(" Sprünge");
}

QStringList figureRow(const QString& caption, long double contact, long double flight,
                      long double height)
{
    return {caption, formatFixed(contact, 3), formatFixed(flight, 3), formatFixed(height, 3)};
}

} // namespace

bool hasReportableSeries(const SeriesStore& store)
{
    return store.SeriesCount >= 1;
}

namespace {

// "≈" before each time or height of a jump that is less sure than the
// limit; the other cells stay exactly as on screen.
void markDoubtfulCells(SeriesReport& report, const SeriesStore& store, qint32 limitUs)
{
    bool marked = false;
    // The store's arrays are read from index 1, the report's rows from 0, hence row − 1. The bound
    // by SeriesCapacity keeps a longer table from reading past the jumps the store can hold.
    for (int row = 1; row <= report.tableRows.size() && row <= SeriesCapacity; ++row) {
        QStringList& cells = report.tableRows[row - 1];
        const qint64 contact = store.SeriesContactUncertainty[row];
        const qint64 flight = store.SeriesFlightUncertainty[row];
        for (int column = 1; column <= 3 && column < cells.size(); ++column) {
            // Column 0 is the jump's number and is never marked. The height in column 3 shares the
            // flight time's uncertainty, so both get the mark together.
            const qint64 uncertainty = column == 1 ? contact : flight;
            // An empty cell has no figure to doubt, so it stays empty instead of showing a lone
            // mark.
            if (cells[column].isEmpty() || !IsDoubtful(uncertainty, limitUs))
                continue;
            cells[column] = DoubtMark() + cells[column];
            marked = true;
        }
    }
    // The limit is in microseconds and the text in milliseconds: 1500 is printed as "1,5".
    if (marked)
        report.doubtLine =
            QStringLiteral("≈ unsicher gemessen: um mehr als ±%1 ms ungenau")
                .arg(QLocale(QLocale::German, QLocale::Germany).toString(limitUs / 1000.0, 'f', 1));
}

} // namespace

SeriesReport buildSeriesReport(const SeriesStore& store, const StringGrid& table,
                               const SeriesReportInput& input)
{
    SeriesReport report;
    // Limits the count to what the arrays can hold, as the loop over the chart points below uses
    // it as an index.
    const int jumps = std::clamp<int>(store.SeriesCount, 0, SeriesCapacity);
    report.title = QStringLiteral("Plenvik – Bericht der Serienmessung");
    auto dateTime = [](const QDateTime& at) {
        return at.toString(QStringLiteral("dd.MM.yyyy, HH:mm")) + QStringLiteral(" Uhr");
    };
    report.facts.append({QStringLiteral("Erstellt am"), dateTime(input.createdAt)});
    if (input.measuredAt)
        report.facts.append({QStringLiteral("Gemessen am"), dateTime(*input.measuredAt)});
    // One line: a name with line breaks would overprint the lines below it.
    const QString athlete = OneLineText(input.athlete);
    if (!athlete.isEmpty())
        report.facts.append({QStringLiteral("Athlet"), athlete});
    if (input.debounceMs)
        report.facts.append({QStringLiteral("Prellzeit"),
                             QString::number(*input.debounceMs) + QStringLiteral(" ms")});
    if (input.seriesSeconds)
        report.facts.append({QStringLiteral("Serienzeit"),
                             QString::number(*input.seriesSeconds) + QStringLiteral(" s")});
    report.facts.append({QStringLiteral("Sprünge"), QString::number(jumps)});

    // Below the minimum a note takes the place of the statistics; header and rows then stay empty.
    if (jumps >= StatisticsMinJumps) {
        SeriesStatistics s;
        ComputeSeriesStatistics(store, s);
        report.statisticsHeader = {QString(), QStringLiteral("Kontaktzeit [s]"),
                                   QStringLiteral("Flugzeit [s]"), QStringLiteral("Höhe [cm]")};
        const QString count = QString::number(jumps);
        report.statisticsRows = {
            {QStringLiteral("Anzahl"), count, count, count},
            figureRow(QStringLiteral("Minimum"), s.Contact.Minimum, s.Flight.Minimum,
                      s.Height.Minimum),
            figureRow(QStringLiteral("Maximum"), s.Contact.Maximum, s.Flight.Maximum,
                      s.Height.Maximum),
            figureRow(QStringLiteral("Mittelwert"), s.Contact.Mean, s.Flight.Mean, s.Height.Mean),
            figureRow(QStringLiteral("Standardabw."), s.Contact.StdDev, s.Flight.StdDev,
                      s.Height.StdDev),
            figureRow(QStringLiteral("Spannweite"), s.Contact.Range, s.Flight.Range,
                      s.Height.Range),
        };
    } else {
        report.statisticsNote = QStringLiteral("Keine Kennwerte: Sie werden erst ab %1 Sprüngen "
                                               "berechnet, die Serie hat %2.")
                                    .arg(QString::number(StatisticsMinJumps), jumpsText(jumps));
    }

    // As on screen; the units are named above the table.
    report.tableHeader = {QStringLiteral("Nr."), QStringLiteral("Kontaktzeit"),
                          QStringLiteral("Flugzeit"), QStringLiteral("Höhe")};
    // Grid row 0 isn't copied, as tableHeader takes its place. Grid row 1 thus becomes
    // tableRows[0], the order markDoubtfulCells relies on.
    for (int row = 1; row < table.rowCount(); ++row)
        report.tableRows.append(table.row(row));
    if (input.uncertaintyLimitUs)
        markDoubtfulCells(report, store, *input.uncertaintyLimitUs);

    // Uses the store's numbers and not the cells, which may now begin with "≈". The x value is the
    // jump's number, counted from 1.
    for (int i = 1; i <= jumps; ++i) {
        report.contactPoints.append(QPointF(i, double(store.SeriesContact[i])));
        report.flightPoints.append(QPointF(i, double(store.SeriesFlight[i])));
    }
    if (input.timingCheck) {
        // German date and decimal comma, as the line is read on paper.
        const QLocale german(QLocale::German, QLocale::Germany);
        // The spread comes in nanoseconds: 250000 is printed as "0,25".
        report.timingCheckLine =
            QStringLiteral("Zeitmessung geprüft am %1: ±%2 ms")
                .arg(input.timingCheck->checkedOn.toString(QStringLiteral("dd.MM.yyyy")),
                     german.toString(double(input.timingCheck->p99SpreadNs) / 1e6, 'f', 2));
    }
    return report;
}

// Returns the lines in a fixed order, the legend for "≈" before the timing check, and drops empty
// ones so that they take no space.
QStringList SeriesReport::closingLines() const
{
    QStringList lines;
    for (const QString& line : {doubtLine, timingCheckLine})
        if (!line.isEmpty())
            lines.append(line);
    return lines;
}

// Each entry holds the index of a page's first row and its number of rows. 50 rows with room for
// 20 on the first page and 25 on the others give {0, 20}, {20, 25} and {45, 5}.
QList<ReportPageRows> paginateRows(int rows, int firstPageRows, int pageRows)
{
    // With room for 0 rows per page, next would stop advancing and the loop would never end.
    pageRows = std::max(1, pageRows);
    QList<ReportPageRows> pages;
    int next = 0;
    int room = std::max(0, firstPageRows);
    // The body runs at least once, so 0 rows still give one page, {0, 0}. A first page without
    // room also gets {0, 0}, and the rows begin on the second.
    do {
        const int count = std::min(room, std::max(0, rows - next));
        pages.append({next, count});
        next += count;
        room = pageRows;
    } while (next < rows);
    return pages;
}
