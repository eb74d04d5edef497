#pragma once

#include "seriesstore.h"
#include "stringgrid.h"

class GraphChartData;

// The series table: 4 columns; row 0 holds the headers, column 0 the jump
// numbers; row i (i >= 1) contact time, flight time and height of jump i.
inline constexpr int SeriesTableColumns = 4;
// Header row, one row per jump and the last, incomplete contact.
inline constexpr int SeriesTableMaxRows = SeriesCapacity + 2;

// The header texts are file contents as well, so they are not translated.
QString seriesHeaderText(int column);

// Column 0 and the header texts of a table about to be shown: the header
// row gets its texts, every other row its number.
void PrepareSeriesTable(StringGrid& table);
// Empties columns 1..3 (header row included), writes the header texts and
// keeps only the header row.
void ResetSeriesTable(StringGrid& table);

// Rebuilds the store from a loaded series table: SeriesCount := rows − 2
// (the last row is the incomplete last contact), cell (0, 0) := that count,
// and each jump's values read from its row. A cell that is not a number
// reads as 0; the other decimal separator is understood. The table must
// have the series table's 4 columns and at most SeriesTableMaxRows rows
// (ReadValuesFile checks that); returns false and changes nothing otherwise.
bool LoadSeriesFromTable(StringGrid& table, SeriesStore& store);

// Times in seconds with 3 decimals, heights in centimetres with 1 decimal.
QString formatSeriesTime(long double seconds);
QString formatSeriesHeight(long double centimetres);

// The series chart on the series page, as the chart operations see it.
class SeriesChartData
{
public:
    virtual ~SeriesChartData() = default;
    // Empties the flight, height and contact line series, in this order.
    virtual void ClearChartSerie() = 0;
    // Appends (jump, contact) to the contact line and (jump, flight) to the flight line.
    virtual void addSeriesPoint(int jump, double contact, double flight) = 0;
    // The points of one fill are all added; a chart may draw them now.
    virtual void fillFinished() {}
};

// For jumps 1..SeriesCount: the contact and flight points of the series
// chart, then those of the graph chart.
void FillSeriesCharts(const SeriesStore& store, SeriesChartData& series, GraphChartData& graph);
// ClearChartSerie, ClearChartGrafik and FillSeriesCharts, as every producer
// of a series runs them at its end.
void RefillSeriesCharts(const SeriesStore& store, SeriesChartData& series, GraphChartData& graph);
