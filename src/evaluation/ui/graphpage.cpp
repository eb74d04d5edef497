/*
 * Builds and drives a page with one chart of a jump series: contact time, flight time and height
 * as lines or bars, with mean lines, grids and a cursor that reads values. The series are created
 * once and stay in the chart; a view is drawn by clearing them, collecting the extent of the new
 * points, setting the axes and then filling the series the plan names. Points can also arrive one
 * by one and are gathered for a later flush. Both paths share the extent and the pending points,
 * so clearing resets these before a refill. The number of the current view decides how a mouse
 * position is read from the store.
 */
#include "graphpage.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPen>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

const QColor ContactColour(0xFF, 0x00, 0x00);
const QColor FlightColour(0x00, 0x80, 0xFF);
const QColor HeightColour(0x00, 0xFF, 0x00);
const QColor GridColour(192, 192, 192);

// Row numbers of the check list. The texts in buildControls and the states in applySwitches stand
// in this same order, so a new switch has to be added at the same place in all three.
enum SwitchItem
{
    ItemYGrid = 0,
    ItemXGrid = 1,
    ItemMeans = 2,
    ItemCursor = 3
};

// Bars take 80 % of the distance between two jumps.
constexpr double BarWidth = 0.8;
// Must match the number of bar series that buildChart adds: it scales the bar width, and
// barAxisShift works out from it how far each bar axis is moved.
constexpr int BarSeriesCount = 4;

QBarSeries* makeBars(const QString& name, const QColor& colour, QObject* parent)
{
    auto* series = new QBarSeries(parent);
    series->setObjectName(name);
    // 0.8 * 4 = 3.2: Qt Charts gives each of the four bar series a quarter of the slot, and 3.2 /
    // 4 brings the bar back to 0.8 of the distance between two jumps.
    series->setBarWidth(BarWidth * BarSeriesCount);
    auto* set = new QBarSet(QString(), series);
    set->setColor(colour);
    // A border in a darker shade keeps neighbouring bars apart; at 1000
    // jumps the bars are narrower than a pixel and the border draws them.
    set->setBorderColor(colour.darker(115));
    series->append(set);
    return series;
}

// Relies on makeBars having put one set into the series. The set is emptied and refilled but never
// removed, because constFirst needs a list that is not empty.
QBarSet* barSet(QBarSeries* series)
{
    return series->barSets().constFirst();
}

QLineSeries* makeLine(const QString& name, const QPen& pen, QObject* parent)
{
    auto* series = new QLineSeries(parent);
    series->setObjectName(name);
    series->setPen(pen);
    return series;
}

} // namespace

// The settings, the store, the statistics and the report are held by reference and must outlive
// the page. buildChart comes first because the layout needs the m_view it creates.
GraphPage::GraphPage(AppSettings& settings, const SeriesStore& store, SeriesStatistics& statistics,
                     UserReport& report, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_store(store), m_statistics(statistics),
      m_report(report)
{
    setObjectName(QStringLiteral("TabSheetGrafik"));
    buildChart();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_view, 1);
    layout->addWidget(buildControls(), 0);
}

// Creates the axes, then the series, then attaches them, and the view last. Series can be attached
// only to axes the chart already has, and updateRanges and placeLines need every axis and line to
// exist.
void GraphPage::buildChart()
{
    m_chart = new QChart;
    m_chart->setObjectName(QStringLiteral("ChartGrafik"));
    m_chart->setTitle(tr("Kontaktzeit/Flugzeit"));
    m_chart->setTitleBrush(QBrush(Qt::blue));
    m_chart->setBackgroundBrush(palette().button());
    m_chart->setBackgroundRoundness(0);
    m_chart->setPlotAreaBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundVisible(true);
    // Axis marks with the locale's decimal separator and, as everywhere in
    // the program, without thousands separators.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_chart->setLocale(locale);
    m_chart->setLocalizeNumbers(true);
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(4, 4, 8, 4));

    m_axisX = new QValueAxis(m_chart);
    m_axisX->setTitleText(tr("Sprung"));
    m_axisX->setLabelFormat(QStringLiteral("%.0f"));
    // Dynamic ticks are counted from the anchor 0 in steps of the interval, so the marks fall on
    // whole jump numbers although the range starts at 0.5. With an interval of 5 they stand at 5,
    // 10, 15 and so on.
    m_axisX->setTickType(QValueAxis::TicksDynamic);
    m_axisX->setTickAnchor(0);
    m_axisX->setTickInterval(1);
    m_axisX->setGridLineColor(GridColour);
    m_axisX->setGridLineVisible(false);
    m_axisX->setMinorGridLineVisible(false);
    m_chart->addAxis(m_axisX, Qt::AlignBottom);

    m_axisY = new QValueAxis(m_chart);
    m_axisY->setTitleText(tr("Zeit [s]"));
    m_axisY->setGridLineColor(GridColour);
    m_axisY->setGridLineVisible(false);
    m_axisY->setMinorGridLineVisible(false);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);

    // Kept for the arrangement of the chart; no series uses it.
    m_axisHeight = new QValueAxis(m_chart);
    m_axisHeight->setTitleText(tr("Höhe [m]"));
    m_axisHeight->setVisible(false);
    m_chart->addAxis(m_axisHeight, Qt::AlignRight);

    m_barK = makeBars(QStringLiteral("ChartSerieBarSeriesKStat"), ContactColour, m_chart);
    m_barF = makeBars(QStringLiteral("ChartSerieBarSeriesFStat"), FlightColour, m_chart);
    m_barH = makeBars(QStringLiteral("ChartSerieBarSeriesHStat"), HeightColour, m_chart);
    m_barKombi = makeBars(QStringLiteral("ChartSerieBarSeriesKombiStat"), ContactColour, m_chart);

    auto dataLine = [this](const QString& name, const QColor& colour) {
        QLineSeries* line = makeLine(name, QPen(colour, 3), m_chart);
        line->setPointsVisible(true);
        line->setMarkerSize(7);
        return line;
    };
    m_lineK = dataLine(QStringLiteral("ChartSerieLineSeriesKStat"), ContactColour);
    m_lineF = dataLine(QStringLiteral("ChartSerieLineSeriesFStat"), FlightColour);
    m_lineH = dataLine(QStringLiteral("ChartSerieLineSeriesHStat"), HeightColour);

    auto meanLine = [this](const QString& name, const QColor& colour) {
        return makeLine(name, QPen(colour, 2, Qt::DotLine), m_chart);
    };
    m_meanK = meanLine(QStringLiteral("ChartStatistikMeanK"), QColor(0x80, 0x00, 0x00));
    m_meanF = meanLine(QStringLiteral("ChartStatistikMeanF"), QColor(0x00, 0x00, 0xA0));
    m_meanH = meanLine(QStringLiteral("ChartStatistikMeanH"), QColor(0x00, 0x80, 0x40));

    m_cursorX = makeLine(QStringLiteral("ChartGrafikLineCX"), QPen(Qt::black, 1), m_chart);
    m_cursorY = makeLine(QStringLiteral("ChartGrafikLineCY"), QPen(Qt::black, 1), m_chart);

    // The chart's list order; series added later are drawn above earlier
    // ones, so the cursor lines come last.
    const QList<QAbstractSeries*> order = {m_barK,  m_barF,     m_lineK,   m_lineF,
                                           m_lineH, m_barKombi, m_meanK,   m_meanF,
                                           m_meanH, m_barH,     m_cursorX, m_cursorY};
    int barIndex = 0;
    // The bar series get their axis index in list order: m_barK 0, m_barF 1, m_barKombi 2, m_barH
    // 3. Qt Charts hands out the parts of a slot in the order the series were added, so reordering
    // the list and the shift in updateRanges stay in step only through this counter.
    for (QAbstractSeries* series : order) {
        m_chart->addSeries(series);
        if (qobject_cast<QBarSeries*>(series)) {
            // A bar series has its own horizontal axis but shares the value axis with the lines,
            // so bars and lines are always measured on the same vertical scale.
            auto* axis = new QValueAxis(m_chart);
            axis->setVisible(false);
            m_chart->addAxis(axis, Qt::AlignBottom);
            series->attachAxis(axis);
            m_barAxes[barIndex++] = axis;
        } else {
            series->attachAxis(m_axisX);
        }
        series->attachAxis(m_axisY);
    }
    Q_ASSERT(barIndex == BarSeriesCount);
    // Hidden until the switches are consulted: drawView shows the means, and showing the page or
    // moving the mouse shows the cursor.
    for (QLineSeries* line : {m_meanK, m_meanF, m_meanH, m_cursorX, m_cursorY})
        line->setVisible(false);

    // The mean and cursor lines are ordinary series with two end points, so they have to be
    // stretched again whenever a range changes.
    connect(m_axisX, &QValueAxis::rangeChanged, this, &GraphPage::placeLines);
    connect(m_axisY, &QValueAxis::rangeChanged, this, &GraphPage::placeLines);
    // These two calls run before m_view exists, which is why both functions test it before marking
    // the picture stale.
    updateRanges();
    placeLines();

    m_view = new GraphChartView(m_chart, this);
    m_view->setCrossHair(m_cursorX, m_cursorY);
    m_view->setObjectName(QStringLiteral("ChartGrafik"));
    m_view->setAccessibleName(tr("Diagramm der Serie"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(420, 180);
    // Mouse moves without a pressed button reach the viewport only with tracking on.
    m_view->setMouseTracking(true);
    // The viewport is the widget that receives the mouse events of a graphics view, so tracking
    // and the event filter are set on it and not just on the view.
    m_view->viewport()->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenuSerieGrafik"));
    // Ties a menu entry's object name and its text to the handler. The entries appear in the menu
    // in the order of the array.
    struct Entry
    {
        const char* name;
        QString text;
        void (GraphPage::*handler)();
    };
    const Entry entries[] = {
        {"MenuItemBarKZeit", tr("Bar - Kontaktzeit"), &GraphPage::MenuItemBarKZeitClick},
        {"MenuItemBarFZeit", tr("Bar - Flugzeit"), &GraphPage::MenuItemBarFZeitClick},
        {"MenuItemBarHoehe", tr("Bar - Höhe"), &GraphPage::MenuItemBarHoeheClick},
        {"MenuItemLinieKoFl", tr("Linie - Kontaktzeit/Flugzeit"),
         &GraphPage::MenuItemLinieKoFlClick},
        {"MenuItemLinieKoHo", tr("Linie - Kontaktzeit/Höhe"), &GraphPage::MenuItemLinieKoHoClick},
    };
    for (const Entry& entry : entries) {
        QAction* action = m_menu->addAction(entry.text);
        action->setObjectName(QLatin1String(entry.name));
        connect(action, &QAction::triggered, this, entry.handler);
    }
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position of its context menu in viewport coordinates, hence the
    // mapping through the viewport and not through the view.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_view->viewport()->mapToGlobal(pos)); });
}

QWidget* GraphPage::buildControls()
{
    auto* box = new QGroupBox(tr("Werte"), this);
    box->setObjectName(QStringLiteral("GroupBoxWerte"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(2);
    // Makes a value label wide enough for the widest text it is expected to show, so that the
    // layout does not shift while the cursor moves. The name doubles as the first text, which
    // stays until the first cursor reading replaces it.
    auto valueLabel = [box](const QString& name, const QString& widest) {
        auto* label = new QLabel(name, box);
        label->setObjectName(name);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(palette);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest));
        return label;
    };
    m_lblKurve = valueLabel(QStringLiteral("LblKurve"), tr("Kontaktzeit"));
    m_lblX = valueLabel(QStringLiteral("LblX"), QStringLiteral("0000"));
    m_lblY = valueLabel(QStringLiteral("LblY"), QStringLiteral("0,123456789012345"));
    // The curve on top, x and y beside each other below it: the page is low.
    grid->addWidget(m_lblKurve, 0, 0, 1, 4);
    grid->addWidget(new QLabel(tr("x:"), box), 1, 0);
    grid->addWidget(m_lblX, 1, 1);
    grid->addWidget(new QLabel(tr("y:"), box), 1, 2);
    grid->addWidget(m_lblY, 1, 3);
    grid->setColumnStretch(3, 1);

    m_switches = new QListWidget(this);
    m_switches->setObjectName(QStringLiteral("CheckListBoxShowGraph"));
    m_switches->setAccessibleName(tr("Anzeige"));
    // Two columns: the items run top to bottom and wrap after two rows.
    m_switches->setFlow(QListView::TopToBottom);
    m_switches->setWrapping(true);
    m_switches->setResizeMode(QListView::Adjust);
    m_switches->setSpacing(2);
    m_switches->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_switches->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString& text : {tr("Y-Gitter anzeigen"), tr("X-Gitter anzeigen"),
                                tr("Mittelwerte anzeigen"), tr("Cursor anzeigen")}) {
        auto* item = new QListWidgetItem(text, m_switches);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    const int rowHeight = m_switches->sizeHintForRow(0) + 2 * m_switches->spacing();
    // Four items in two columns need the height of two rows. With both scroll bars off, a lower
    // box would cut items off.
    m_switches->setFixedHeight(2 * rowHeight + 2 * m_switches->frameWidth() + 2);
    int widest = 0;
    for (int row = 0; row < m_switches->count(); ++row)
        widest = std::max(widest, m_switches->sizeHintForColumn(0));
    // Room for both columns side by side; if it were narrower, the second column would be out of
    // reach without a scroll bar.
    m_switches->setMinimumWidth(2 * (widest + 2 * m_switches->spacing()) +
                                2 * m_switches->frameWidth() + 8);
    // Connected after the items have been filled in, so that setting them up does not count as a
    // user's click.
    connect(m_switches, &QListWidget::itemChanged, this, &GraphPage::onItemChanged);

    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 0);
    layout->addWidget(m_switches, 0, Qt::AlignBottom);
    layout->addStretch(1);
    return row;
}

// Sets the starting state without drawing: means hidden, and the contact and flight view as the
// one that a redraw or the cursor uses.
void GraphPage::prepareAtStart()
{
    for (QLineSeries* line : {m_meanK, m_meanF, m_meanH})
        setLineActive(line, false);
    m_currentGraphView = LinieKoFl;
    m_chart->setTitle(tr("Kontaktzeit/Flugzeit"));
}

// Copies the settings into the ticks and nothing more; the grids and lines follow in
// TabSheetGrafikShow.
void GraphPage::applySwitches()
{
    // setCheckState emits itemChanged for each tick that changes. Without this flag every such
    // signal would run the click handler, which writes the settings back and redraws the chart for
    // the means.
    m_applyingSwitches = true;
    const bool states[] = {m_settings.SerieZeigeYGitter, m_settings.SerieZeigeXGitter,
                           m_settings.SerieZeigeMW, m_settings.SerieZeigeCursor};
    for (int row = 0; row < 4; ++row)
        m_switches->item(row)->setCheckState(states[row] ? Qt::Checked : Qt::Unchecked);
    m_applyingSwitches = false;
}

void GraphPage::onItemChanged(QListWidgetItem* item)
{
    if (m_applyingSwitches)
        return;
    CheckListBoxShowGraphClick(m_switches->row(item));
}

// Stores the new tick in the settings and applies it. A row outside the list, such as the -1 that
// QListWidget::row gives for an unknown item, is ignored.
void GraphPage::CheckListBoxShowGraphClick(int row)
{
    if (row < 0 || row >= m_switches->count())
        return;
    const bool ticked = m_switches->item(row)->checkState() == Qt::Checked;
    switch (row) {
    case ItemYGrid:
        m_settings.SerieZeigeYGitter = ticked;
        m_axisY->setGridLineVisible(ticked);
        break;
    case ItemXGrid:
        m_settings.SerieZeigeXGitter = ticked;
        m_axisX->setGridLineVisible(ticked);
        break;
    case ItemMeans:
        m_settings.SerieZeigeMW = ticked;
        // Goes through a full redraw because drawView is what decides which mean lines belong to
        // the view and where they lie.
        RedrawCurrentGraphView();
        break;
    case ItemCursor:
        // The lines follow at the next mouse move or show of the page.
        m_settings.SerieZeigeCursor = ticked;
        break;
    }
}

// Brings the page up to date when it is shown. Below StatisticsMinJumps it returns before anything
// changes, so with 9 jumps the lines, grids and figures stay as they were.
void GraphPage::TabSheetGrafikShow()
{
    if (m_store.SeriesCount < StatisticsMinJumps)
        return;
    flushPendingPoints();
    // Has to come before the redraw below, since drawView takes the positions of the mean lines
    // from m_statistics and does not compute them itself.
    ComputeSeriesStatistics(m_store, m_statistics);
    setLineActive(m_cursorX, m_settings.SerieZeigeCursor);
    setLineActive(m_cursorY, m_settings.SerieZeigeCursor);
    // Only ever switches grids on; the check list switches them off.
    if (m_settings.SerieZeigeXGitter)
        m_axisX->setGridLineVisible(true);
    if (m_settings.SerieZeigeYGitter)
        m_axisY->setGridLineVisible(true);
    if (m_settings.SerieZeigeMW)
        RedrawCurrentGraphView();
}

void GraphPage::MenuItemLinieKoFlClick()
{
    drawView(LinieKoFl);
}
void GraphPage::MenuItemLinieKoHoClick()
{
    drawView(LinieKoHo);
}
void GraphPage::MenuItemBarHoeheClick()
{
    drawView(BarHoehe);
}
void GraphPage::MenuItemBarFZeitClick()
{
    drawView(BarFZeit);
}
void GraphPage::MenuItemBarKZeitClick()
{
    drawView(BarKZeit);
}

// Draws the remembered view again through its menu handler. A number that is none of the five
// views draws nothing.
void GraphPage::RedrawCurrentGraphView()
{
    switch (m_currentGraphView) {
    case LinieKoFl:
        MenuItemLinieKoFlClick();
        break;
    case LinieKoHo:
        MenuItemLinieKoHoClick();
        break;
    case BarHoehe:
        MenuItemBarHoeheClick();
        break;
    case BarFZeit:
        MenuItemBarFZeitClick();
        break;
    case BarKZeit:
        MenuItemBarKZeitClick();
        break;
    default:
        break;
    }
}

void GraphPage::ClearChartGrafik()
{
    // A producer of a series refills the chart with contact and flight lines:
    // that is the view shown now, whatever was drawn before, so that title
    // and cursor read what is on the chart.
    m_currentGraphView = LinieKoFl;
    m_chart->setTitle(tr("Kontaktzeit/Flugzeit"));
    clearChart();
}

// Empties the chart and returns axes, cursor and means to their starting values, but leaves the
// view number and the title to the caller: ClearChartGrafik sets them for a refill, drawView for
// its own view.
void GraphPage::clearChart()
{
    if (m_view)
        m_view->invalidatePicture();
    // Points still waiting belong to the old content; left here, a flush that is already queued
    // would add them to the new one.
    m_pendingK.clear();
    m_pendingF.clear();
    for (QBarSeries* bars : {m_barF, m_barK, m_barH}) {
        QBarSet* set = barSet(bars);
        set->remove(0, set->count());
    }
    m_lineF->clear();
    m_lineH->clear();
    m_lineK->clear();
    QBarSet* kombi = barSet(m_barKombi);
    kombi->remove(0, kombi->count());

    // Jump 0 lies left of the axis start at 0.5, so the vertical cursor line is outside the plot
    // area until the next reading.
    m_cursorValue = m_cursorJump = 0;
    m_meanPosK = m_meanPosF = m_meanPosH = 0;
    // Whatever fills the chart next starts from times; a view names its own axis.
    m_axisY->setTitleText(tr("Zeit [s]"));
    // The extent only ever grows through includeInRange, so it has to be emptied here; otherwise a
    // short series after a long one would keep the long one's axis.
    m_extentJumps = 0;
    m_extent = ValueExtent{};
    m_barsFromZero = false;
    updateRanges();
    placeLines();
}

void GraphPage::addContactFlightPoint(int jump, double contact, double flight)
{
    // Collected and handed to the series in one go when control returns to
    // the event loop (or before anything here reads the chart): appending
    // one by one recomputes each line's whole geometry per point.
    m_pendingK.append(QPointF(jump, contact));
    m_pendingF.append(QPointF(jump, flight));
    includeInRange(jump, contact);
    includeInRange(jump, flight);
    // One queued call serves a whole burst: 1000 points added in a row cause one flush. The flag
    // survives clearChart, so a call queued before the clearing picks up the points added after
    // it.
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &GraphPage::flushPendingPoints, Qt::QueuedConnection);
    }
}

// Also called directly, before the page is evaluated or the cursor reads the axes. A queued call
// that arrives later with nothing pending returns at once.
void GraphPage::flushPendingPoints()
{
    m_flushQueued = false;
    if (m_pendingK.isEmpty())
        return;
    updateRanges(); // the picture is taken again
    // The pending points go behind those already in the line, so jumps must be added in ascending
    // order for the line to run from left to right.
    m_lineK->replace(m_lineK->points() + m_pendingK);
    m_lineF->replace(m_lineF->points() + m_pendingF);
    m_pendingK.clear();
    m_pendingF.clear();
}

void GraphPage::includeInRange(double jump, double value)
{
    m_extentJumps = std::max(m_extentJumps, int(jump));
    m_extent.include(value);
}

// Draws one view from the store. An empty store gives a message and leaves the chart, the title
// and the current view untouched, because the check comes before any change.
void GraphPage::drawView(GraphView view)
{
    if (m_store.SeriesCount <= 0) {
        m_report.message(tr("Keine Daten vorhanden ..."));
        return;
    }

    const GraphViewPlan plan = graphViewPlan(view);
    const auto lineOf = [this](JumpQuantity q) {
        return q == JumpQuantity::Contact ? m_lineK : q == JumpQuantity::Flight ? m_lineF : m_lineH;
    };
    const auto meanOf = [this](JumpQuantity q) {
        return q == JumpQuantity::Contact ? m_meanK : q == JumpQuantity::Flight ? m_meanF : m_meanH;
    };
    const auto barsOf = [this](JumpQuantity q) {
        return q == JumpQuantity::Contact ? m_barK : q == JumpQuantity::Flight ? m_barF : m_barH;
    };
    QList<QLineSeries*> means;
    for (JumpQuantity q : plan.means)
        means.append(meanOf(q));

    // Must come before the points are collected: it resets the extent that includeInRange builds
    // up and the mean positions that are set further down.
    clearChart();
    m_chart->setTitle(plan.title);
    if (m_view)
        m_view->invalidatePicture();
    m_axisY->setTitleText(plan.axisTitle);

    // A mean line needs both the switch and a place in the plan; the others are hidden here, so
    // none is left over from the previous view.
    for (QLineSeries* mean : {m_meanK, m_meanF, m_meanH})
        setLineActive(mean, m_settings.SerieZeigeMW && means.contains(mean));

    // The points and the axes first, then the series: Qt Charts recomputes a
    // series' whole geometry at every range change, so the ranges change
    // while the series are still empty.
    const int count = std::min<int>(m_store.SeriesCount, SeriesCapacity);
    // Holds one list per entry of plan.lines, in the same order; the loop that fills the series at
    // the end pairs them by index.
    QList<QList<QPointF>> linePoints;
    for (JumpQuantity q : plan.lines) {
        const auto& values = seriesValues(m_store, q);
        QList<QPointF> points;
        points.reserve(count);
        // The store counts jumps from 1, so element 0 is skipped and the index serves directly as
        // the x position.
        for (int i = 1; i <= count; ++i) {
            const double y = double(values[i]);
            points.append(QPointF(i, y));
            includeInRange(i, y);
        }
        linePoints.append(points);
    }
    QList<qreal> barValues;
    if (plan.bars) {
        const auto& values = seriesValues(m_store, *plan.bars);
        barValues.reserve(count);
        for (int i = 1; i <= count; ++i) {
            const double y = double(values[i]);
            // Bars have no x of their own: jump i lands at list index i - 1, and the shifted bar
            // axis brings that slot under mark i.
            barValues.append(y);
            includeInRange(i, y);
        }
        m_barsFromZero = true;
    }

    m_currentGraphView = view;

    // The positions are set even when the means are switched off; the visibility was decided
    // above, and the placeLines call below moves the lines.
    for (QLineSeries* mean : means) {
        if (mean == m_meanK)
            m_meanPosK = double(m_statistics.Contact.Mean);
        else if (mean == m_meanF)
            m_meanPosF = double(m_statistics.Flight.Mean);
        else if (mean == m_meanH)
            m_meanPosH = double(m_statistics.Height.Mean);
    }
    updateRanges();
    // Called explicitly because rangeChanged stays silent when the new ranges equal the old ones,
    // while the mean positions may still have changed.
    placeLines();

    for (qsizetype l = 0; l < plan.lines.size(); ++l)
        lineOf(plan.lines[l])->replace(linePoints[l]);
    if (plan.bars)
        barSet(barsOf(*plan.bars))->append(barValues);
}

void GraphPage::updateRanges()
{
    if (m_view)
        m_view->invalidatePicture();
    const int jumps = std::max(1, m_extentJumps);
    // Half a jump on either side holds the first and last bar in full.
    // Never a fine interval over a wide range for a moment: each mark is a
    // laid-out text, and 1000 of them take a visible while.
    const int interval = jumpTickInterval(jumps);
    // A coarser interval is set before the range grows, a finer one after the range has shrunk. If
    // interval 1 were still in force when the range became 0.5 to 1000.5, 1000 marks would be laid
    // out.
    if (interval >= m_axisX->tickInterval()) {
        m_axisX->setTickInterval(interval);
        m_axisX->setRange(0.5, jumps + 0.5);
    } else {
        m_axisX->setRange(0.5, jumps + 0.5);
        m_axisX->setTickInterval(interval);
    }
    for (int b = 0; b < BarSeriesCount; ++b)
        m_barAxes[b]->setRange(0.5 + barAxisShift(b, BarSeriesCount),
                               jumps + 0.5 + barAxisShift(b, BarSeriesCount));

    const NiceAxisRange nice = graphValueAxis(m_extent, m_barsFromZero);
    m_axisY->setRange(nice.min, nice.max);
    m_axisY->setTickCount(nice.tickCount);
    // Builds a printf format from the number of decimals: 2 gives "%.2f", so that neighbouring
    // marks do not show the same text.
    m_axisY->setLabelFormat(QStringLiteral("%.") + QString::number(nice.decimals) +
                            QStringLiteral("f"));
}

void GraphPage::placeLines()
{
    if (m_view)
        m_view->invalidatePicture();
    const double x0 = m_axisX->min(), x1 = m_axisX->max();
    const auto horizontal = [x0, x1](QLineSeries* line, double y) {
        line->replace(QList<QPointF>{QPointF(x0, y), QPointF(x1, y)});
    };
    horizontal(m_meanK, m_meanPosK);
    horizontal(m_meanF, m_meanPosF);
    horizontal(m_meanH, m_meanPosH);
    placeCursorLines();
}

// m_cursorX is the horizontal line at the value read, m_cursorY the vertical one at the jump. Kept
// apart from placeLines so that a cursor move does not mark the whole picture stale.
void GraphPage::placeCursorLines()
{
    const double x0 = m_axisX->min(), x1 = m_axisX->max();
    const double y0 = m_axisY->min(), y1 = m_axisY->max();
    m_cursorX->replace(QList<QPointF>{QPointF(x0, m_cursorValue), QPointF(x1, m_cursorValue)});
    m_cursorY->replace(QList<QPointF>{QPointF(m_cursorJump, y0), QPointF(m_cursorJump, y1)});
}

// Runs at every mouse move, so a line already in the wanted state is left alone.
void GraphPage::setLineActive(QLineSeries* line, bool active)
{
    if (line->isVisible() != active)
        line->setVisible(active);
}

// Takes a position in chart coordinates and moves the cursor to the nearest data value, not to the
// mouse: at x = 6.8 the lines cross at jump 7 and its stored value. The labels follow even when
// the cursor lines are switched off.
void GraphPage::ChartGrafikMouseMove(const QPointF& chartPosition)
{
    setLineActive(m_cursorX, m_settings.SerieZeigeCursor);
    setLineActive(m_cursorY, m_settings.SerieZeigeCursor);

    flushPendingPoints(); // the axes as drawn
    // The chart's current scaling, through a series on the visible axes.
    const QPointF value = m_chart->mapToValue(chartPosition, m_lineK);
    const std::optional<CursorReading> reading =
        readCursor(m_store, m_currentGraphView, value.x(), value.y());
    if (!reading)
        return; // outside the jumps: lines and labels keep their last state

    // The line is placed with a double, while the label below gets the stored value in its full
    // precision.
    m_cursorValue = double(reading->value);
    m_cursorJump = reading->jump;
    placeCursorLines();
    m_lblKurve->setText(quantityName(reading->quantity));
    m_lblX->setText(QString::number(reading->jump));
    m_lblY->setText(formatCursorValue(reading->value));
}

bool GraphPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        // The mouse position goes from viewport to scene to chart coordinates, the system that
        // mapToValue expects.
        const QPointF scene = m_view->mapToScene(move->position().toPoint());
        ChartGrafikMouseMove(m_chart->mapFromScene(scene));
        // Kept from the scene: its hover search over long stroked lines costs
        // far more than the cursor, and no chart item uses hover.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
