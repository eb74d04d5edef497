#pragma once

#include "appsettings.h"
#include "graphchartdata.h"
#include "graphchartview.h"
#include "graphview.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "userreport.h"

#include <QList>
#include <QPointF>
#include <QWidget>

class QAction;
class QBarSeries;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QValueAxis;

// The page "Grafik": the current series jump by jump in one chart, in the
// view chosen from the chart's context menu, with optional mean lines, axis
// grids and a cross-hair cursor whose reading is shown in three labels.
//
// Chart layout: every series is drawn against the bottom axis (jump number)
// and the left axis; the page sets both ranges from the plotted data only,
// so the mean and cursor lines never widen them. The bar series are
// QBarSeries with one QBarSet each (value i - 1 is jump i); as Qt Charts
// places the bars of all bar series of a chart side by side, each has its
// own hidden horizontal axis that puts its bars back at jumps 1..n, 80 % of
// a jump wide.
class GraphPage : public QWidget, public GraphChartData
{
    Q_OBJECT

public:
    GraphPage(AppSettings& settings, const SeriesStore& store, SeriesStatistics& statistics,
              UserReport& report, QWidget* parent = nullptr);

    // At the main window's show: mean lines inactive, current view
    // LinieKoFl, chart title "Kontaktzeit/Flugzeit".
    void prepareAtStart();
    // Copies the four switches of the settings into the check list without
    // running the click handler.
    void applySwitches();
    // Called by the main window when the page becomes the current page.
    void TabSheetGrafikShow();

    // GraphChartData
    // Empties the chart for a new series, whose contact and flight lines make
    // the view LinieKoFl.
    void ClearChartGrafik() override;
    void addContactFlightPoint(int jump, double contact, double flight) override;

    // The view handlers of the context menu PopupMenuSerieGrafik.
    void MenuItemLinieKoFlClick();
    void MenuItemLinieKoHoClick();
    void MenuItemBarHoeheClick();
    void MenuItemBarFZeitClick();
    void MenuItemBarKZeitClick();
    // Draws CurrentGraphView again.
    void RedrawCurrentGraphView();
    // A tick or untick of item `row` of CheckListBoxShowGraph.
    void CheckListBoxShowGraphClick(int row);
    // The mouse moved to `chartPosition` (item coordinates of the chart).
    void ChartGrafikMouseMove(const QPointF& chartPosition);

    // The view drawn last (a GraphView number).
    qint32 CurrentGraphView() const { return m_currentGraphView; }
    QChart* chart() const { return m_chart; }
    QChartView* chartView() const { return m_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildChart();
    QWidget* buildControls();
    void drawView(GraphView view);
    // Empties every data series and resets ranges and line positions.
    void clearChart();
    void includeInRange(double jump, double value);
    void updateRanges();
    void placeLines();
    // The cross-hair's two lines at the cursor's value and jump.
    void placeCursorLines();
    void setLineActive(QLineSeries* line, bool active);
    void onItemChanged(QListWidgetItem* item);
    void flushPendingPoints();

    AppSettings& m_settings;
    const SeriesStore& m_store;
    SeriesStatistics& m_statistics;
    UserReport& m_report;
    qint32 m_currentGraphView = LinieKoFl;

    QChart* m_chart = nullptr;
    GraphChartView* m_view = nullptr;
    QValueAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    QValueAxis* m_axisHeight = nullptr;

    QBarSeries* m_barK = nullptr;
    QBarSeries* m_barF = nullptr;
    QBarSeries* m_barH = nullptr;
    QBarSeries* m_barKombi = nullptr;
    // Hidden horizontal axes of the bar series, in the chart's list order.
    QValueAxis* m_barAxes[4] = {};
    QLineSeries* m_lineK = nullptr;
    QLineSeries* m_lineF = nullptr;
    QLineSeries* m_lineH = nullptr;
    QLineSeries* m_meanK = nullptr;
    QLineSeries* m_meanF = nullptr;
    QLineSeries* m_meanH = nullptr;
    QLineSeries* m_cursorX = nullptr;
    QLineSeries* m_cursorY = nullptr;

    // Positions of the lines: means and the cursor's value (vertical axis),
    // the cursor's jump (horizontal axis).
    double m_meanPosK = 0;
    double m_meanPosF = 0;
    double m_meanPosH = 0;
    double m_cursorValue = 0;
    double m_cursorJump = 0;

    // What the plotted data covers; the axes are set from it.
    int m_extentJumps = 0;
    ValueExtent m_extent;
    bool m_barsFromZero = false;

    // Points of addContactFlightPoint not yet in the contact and flight lines.
    QList<QPointF> m_pendingK;
    QList<QPointF> m_pendingF;
    bool m_flushQueued = false;

    QMenu* m_menu = nullptr;
    QListWidget* m_switches = nullptr;
    bool m_applyingSwitches = false;
    QLabel* m_lblKurve = nullptr;
    QLabel* m_lblX = nullptr;
    QLabel* m_lblY = nullptr;
};
