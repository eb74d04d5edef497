#pragma once

// What the series operations do to the graph page's chart (ChartGrafik),
// so that the series page does not depend on the graph page's widgets.
// The graph page implements it; the main window hands it to the series page.
class GraphChartData
{
public:
    virtual ~GraphChartData() = default;
    // Empties the seven data series and moves the cursor and mean lines to 0,
    // leaving whether they are active as it is.
    virtual void ClearChartGrafik() = 0;
    // Appends (jump, contact) to ChartSerieLineSeriesKStat and (jump, flight)
    // to ChartSerieLineSeriesFStat.
    virtual void addContactFlightPoint(int jump, double contact, double flight) = 0;
};
