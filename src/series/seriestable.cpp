/*
 * Moves a jump series between its table, the store and the two charts. A loaded table is read into
 * the store, and the charts are filled from the store, not from the table. Row numbers and store
 * indices are the same, because the header takes row 0 and the store leaves entry 0 unused.
 */
#include "seriestable.h"

#include "graphchartdata.h"
#include "numberformat.h"

#include <algorithm>
#include <cmath>

QString seriesHeaderText(int column)
{
    switch (column) {
    case 1:
        return QStringLiteral("Kontaktzeit");
    case 2:
        return QStringLiteral("Flugzeit");
    case 3:
        return QStringLiteral("H\u00f6he");
    default:
        return QString();
    }
}

// The corner cell (0, 0) keeps its content.
void PrepareSeriesTable(StringGrid& table)
{
    for (int column = 1; column < SeriesTableColumns; ++column)
        table.setCell(column, 0, seriesHeaderText(column));
    for (int row = 1; row < table.rowCount(); ++row)
        table.setCell(0, row, QString::number(row));
}

void ResetSeriesTable(StringGrid& table)
{
    for (int column = 1; column < SeriesTableColumns; ++column)
        table.clearColumn(column);
    // Starts at column 0, whose header text is empty, so a count left in the corner is removed.
    for (int column = 0; column < SeriesTableColumns; ++column)
        table.setCell(column, 0, seriesHeaderText(column));
    table.setRowCount(1);
}

namespace {

// Text that does not parse, infinity and NaN all read as 0.
long double cellNumber(const StringGrid& table, int column, int row)
{
    long double value = 0;
    if (!parseLocaleNumber(table.cell(column, row), value) || !std::isfinite(value))
        return 0;
    return value;
}

} // namespace

bool LoadSeriesFromTable(StringGrid& table, SeriesStore& store)
{
    // Checked before anything is changed; the row limit also keeps the count within the store's
    // arrays.
    if (table.columnCount() != SeriesTableColumns || table.rowCount() > SeriesTableMaxRows)
        return false;
    store.ClearSeries();
    // 12 rows are the header, 10 jumps and the last contact. A table with only a header gives -1,
    // an empty series, and the loop does not run.
    store.SeriesCount = table.rowCount() - 2;
    table.setCell(0, 0, QString::number(store.SeriesCount));
    for (int i = 1; i <= store.SeriesCount; ++i) {
        store.SeriesContact[i] = cellNumber(table, 1, i);
        store.SeriesFlight[i] = cellNumber(table, 2, i);
        store.SeriesHeight[i] = cellNumber(table, 3, i);
    }
    return true;
}

QString formatSeriesTime(long double seconds)
{
    return formatFixed(seconds, 3);
}

QString formatSeriesHeight(long double centimetres)
{
    return formatFixed(centimetres, 1);
}

void FillSeriesCharts(const SeriesStore& store, SeriesChartData& series, GraphChartData& graph)
{
    const int count = std::min<qint32>(store.SeriesCount, SeriesCapacity);
    for (int i = 1; i <= count; ++i) {
        const double contact = double(store.SeriesContact[i]);
        const double flight = double(store.SeriesFlight[i]);
        series.addSeriesPoint(i, contact, flight);
        graph.addContactFlightPoint(i, contact, flight);
    }
    series.fillFinished();
}

void RefillSeriesCharts(const SeriesStore& store, SeriesChartData& series, GraphChartData& graph)
{
    // Filling appends points, so the old ones must go first.
    series.ClearChartSerie();
    graph.ClearChartGrafik();
    FillSeriesCharts(store, series, graph);
}
