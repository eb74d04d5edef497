/*
 * Builds three parallel sets of labels and charts, one Quantity struct each, and refills them from
 * the series store whenever the page is shown. The constructor creates the labels, then the
 * charts, then records their untouched state, and the later steps rely on that order. On show, the
 * jump count decides: too few jumps bring the recorded state back, otherwise the shared statistics
 * are recomputed, the old bars removed and each quantity drawn from the new figures. The six label
 * positions have a fixed meaning that building and filling must share.
 */
#include "statisticspage.h"

#include "numberformat.h"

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
#include <QLocale>
#include <QPen>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

const QColor ValueColour(0x00, 0x80, 0xFF);
const QColor GridColour(192, 192, 192);

// The bar stands at the first slot (index 0); the hidden horizontal axis
// shows exactly that slot, so the bar takes 80 % of the plot width.
constexpr double SlotMin = -0.5;
constexpr double SlotMax = 0.5;

} // namespace

StatisticsPage::StatisticsPage(const SeriesStore& store, SeriesStatistics& statistics,
                               QWidget* parent)
    : QWidget(parent), m_store(store), m_statistics(statistics)
{
    setObjectName(QStringLiteral("TabSheetStatistik"));

    // Each makeGroup call also fills the values array of its Quantity, which rememberStart reads
    // further down.
    auto* groups = new QVBoxLayout;
    groups->addWidget(makeGroup(tr("Kontaktzeit"), QLatin1Char('K'), m_contact));
    groups->addWidget(makeGroup(tr("Flugzeit"), QLatin1Char('F'), m_flight));
    groups->addWidget(makeGroup(tr("Höhe"), QLatin1Char('H'), m_height));
    groups->addStretch(1);

    makeChart(tr("Kontaktzeit"), QLatin1Char('K'), QColor(0xFF, 0x00, 0x00), Qt::AlignLeft,
              m_contact);
    makeChart(tr("Flugzeit"), QLatin1Char('F'), QColor(0x00, 0x80, 0xFF), Qt::AlignRight, m_flight);
    makeChart(tr("Höhe"), QLatin1Char('H'), QColor(0x00, 0xFF, 0x00), Qt::AlignRight, m_height);

    // Runs only after both the labels and the axes exist, and before any figures are shown,
    // because it reads the texts and axis settings that showStart later restores.
    for (Quantity* q : {&m_contact, &m_flight, &m_height})
        rememberStart(*q);

    auto* charts = new QHBoxLayout;
    charts->setSpacing(2);
    charts->addWidget(m_contact.view);
    charts->addWidget(m_flight.view);
    charts->addWidget(m_height.view);

    // The page of the main window is small: tight margins keep all of it readable.
    groups->setSpacing(4);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(groups, 0);
    layout->addLayout(charts, 1);
}

// Creates one group box and stores its six value labels in q.values. The index is the contract
// with showQuantity: 0 count, 1 minimum, 2 maximum, 3 mean, 4 standard deviation, 5 range.
// Reordering one of the arrays here means reordering all three and showQuantity too.
QWidget* StatisticsPage::makeGroup(const QString& title, QChar suffix, Quantity& q)
{
    // Parts of the object names, left untranslated so that a label is found under the same name in
    // every language, for example LblAnzahlK.
    static const char* const names[6] = {"Anzahl",     "Minimum", "Maximum",
                                         "Mittelwert", "StdAbw",  "Spannweite"};
    const QString captions[6] = {tr("Anzahl:"),     tr("Minimum:"),      tr("Maximum:"),
                                 tr("Mittelwert:"), tr("Standardabw.:"), tr("Spannweite:")};
    // These placeholder texts are also what the page returns to when a series is too short, since
    // rememberStart copies them.
    const QString initial[6] = {tr("Anzahl"),     tr("Minimum"), tr("Maximum"),
                                tr("Mittelwert"), tr("StdAbw"),  tr("Spannweite")};

    auto* box = new QGroupBox(title, this);
    box->setObjectName(QStringLiteral("GroupBoxStatistik") + suffix);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // Column 2 holds no widget; it is the gap between the left pair (columns 0 and 1) and the
    // right pair (columns 3 and 4). For i = 4 the caption lands in row 1, column 3 and its value
    // in column 4.
    grid->setColumnMinimumWidth(2, 8);
    for (int i = 0; i < 6; ++i) {
        // First three rows in the left column pair, the last three in the right one.
        const int row = i % 3;
        const int column = i < 3 ? 0 : 3;
        grid->addWidget(new QLabel(captions[i], box), row, column);
        auto* value = new QLabel(initial[i], box);
        value->setObjectName(QStringLiteral("Lbl") + QLatin1String(names[i]) + suffix);
        QPalette palette = value->palette();
        palette.setColor(QPalette::WindowText, ValueColour);
        value->setPalette(palette);
        // Reserves room for three digits on both sides of the separator, so the columns keep their
        // place when short figures replace longer ones.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("000,000")));
        grid->addWidget(value, row, column + 1);
        q.values[i] = value;
    }
    // The empty last column takes up spare width, which keeps captions and values close together.
    grid->setColumnStretch(5, 1);
    return box;
}

// Builds the chart of one quantity and leaves its axes, bar set and two lines in q. Axes and
// series must be added to the chart before a series can be attached to an axis.
void StatisticsPage::makeChart(const QString& title, QChar suffix, const QColor& colour,
                               Qt::Alignment axisSide, Quantity& q)
{
    q.chart = new QChart;
    q.chart->setObjectName(QStringLiteral("ChartStatistik") + suffix);
    q.chart->setTitle(title);
    q.chart->setTitleBrush(QBrush(Qt::blue));
    q.chart->setBackgroundBrush(palette().button());
    q.chart->setBackgroundRoundness(0);
    q.chart->setPlotAreaBackgroundBrush(Qt::white);
    q.chart->setPlotAreaBackgroundVisible(true);
    q.chart->legend()->hide();
    // Axis marks with the locale's decimal separator and, as everywhere in
    // the program, without thousands separators.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    q.chart->setLocale(locale);
    // Without this switch the axis labels would ignore the locale set above.
    q.chart->setLocalizeNumbers(true);
    q.chart->setMargins(QMargins(2, 2, 2, 2));

    q.axisX = new QValueAxis(q.chart);
    // Set before the lines are created, as placeLine takes their end points from this range.
    q.axisX->setRange(SlotMin, SlotMax);
    q.axisX->setVisible(false);
    q.chart->addAxis(q.axisX, Qt::AlignBottom);

    q.axisY = new QValueAxis(q.chart);
    q.axisY->setGridLineColor(GridColour);
    q.axisY->setMinorGridLineVisible(false);
    q.axisY->setLabelFormat(QStringLiteral("%.2f"));
    q.chart->addAxis(q.axisY, axisSide);

    auto* bars = new QBarSeries(q.chart);
    bars->setObjectName(QStringLiteral("ChartStatistikBarSeries") + suffix);
    bars->setBarWidth(0.8);
    // One set with at most one value: showQuantity appends it at index 0, the slot centred on x =
    // 0.
    q.bar = new QBarSet(title, bars);
    q.bar->setColor(colour);
    q.bar->setBorderColor(colour.darker(130));
    bars->append(q.bar);
    q.chart->addSeries(bars);
    bars->attachAxis(q.axisX);
    bars->attachAxis(q.axisY);

    // The standard deviation lines: added after the bar so that they lie above it.
    const QString prefix =
        QStringLiteral("ChartStatistik") + suffix + QStringLiteral("Line") + suffix;
    QPen pen(Qt::black, 2);
    for (QLineSeries** line : {&q.lineMin, &q.lineMax}) {
        *line = new QLineSeries(q.chart);
        (*line)->setObjectName(
            prefix + (line == &q.lineMin ? QStringLiteral("SDMin") : QStringLiteral("SDMax")));
        (*line)->setPen(pen);
        q.chart->addSeries(*line);
        (*line)->attachAxis(q.axisX);
        (*line)->attachAxis(q.axisY);
        // Both lines rest at zero until there are figures; showStart puts them back there.
        placeLine(*line, q.axisX, 0);
    }
    // The lines span the horizontal axis and have no part in any range.
    q.chart->legend()->hide();

    // The view takes ownership of the chart, and the page owns the view.
    q.view = new QChartView(q.chart, this);
    q.view->setObjectName(QStringLiteral("ChartStatistik") + suffix);
    q.view->setRenderHint(QPainter::Antialiasing);
    q.view->setMinimumSize(74, 200);
}

// Draws a horizontal line at y across the full width of the axis, here from x = -0.5 to 0.5.
// Replacing both points at once leaves no leftover from an earlier position.
void StatisticsPage::placeLine(QLineSeries* line, const QValueAxis* axisX, double y)
{
    line->replace(QList<QPointF>{QPointF(axisX->min(), y), QPointF(axisX->max(), y)});
}

void StatisticsPage::TabSheetStatistikShow()
{
    // Leaves before the computation, so m_statistics keeps its previous content while the page
    // itself shows none of it.
    if (m_store.SeriesCount < StatisticsMinJumps) {
        for (Quantity* q : {&m_contact, &m_flight, &m_height})
            showStart(*q);
        return;
    }
    // Writes into the statistics object handed in by reference; the calls below read both the
    // figures and the axis scale from it, so it has to come first.
    ComputeSeriesStatistics(m_store, m_statistics);

    // Showing the page again would otherwise add a second value beside the first, because
    // showQuantity only appends.
    for (Quantity* q : {&m_contact, &m_flight, &m_height})
        q->bar->remove(0, q->bar->count());

    showQuantity(m_contact, m_statistics.Contact,
                 StatisticsAxisFor(m_statistics.Contact, 0.5, 0.1));
    showQuantity(m_flight, m_statistics.Flight, StatisticsAxisFor(m_statistics.Flight, 0.5, 0.1));
    showQuantity(m_height, m_statistics.Height, StatisticsAxisFor(m_statistics.Height, 40, 10));
}

// Saves what showStart needs. Calling it after figures have been shown would turn those figures
// into the starting state.
void StatisticsPage::rememberStart(Quantity& q)
{
    for (int i = 0; i < 6; ++i)
        q.startTexts[i] = q.values[i]->text();
    q.startAxisMin = q.axisY->min();
    q.startAxisMax = q.axisY->max();
    q.startTickCount = q.axisY->tickCount();
    q.startLabelFormat = q.axisY->labelFormat();
}

// Counterpart of rememberStart: restores texts and axis, removes the bar and returns both lines to
// zero. It also works when no bar has been drawn yet.
void StatisticsPage::showStart(Quantity& q)
{
    for (int i = 0; i < 6; ++i)
        q.values[i]->setText(q.startTexts[i]);
    q.bar->remove(0, q.bar->count());
    q.axisY->setRange(q.startAxisMin, q.startAxisMax);
    q.axisY->setTickCount(q.startTickCount);
    q.axisY->setLabelFormat(q.startLabelFormat);
    placeLine(q.lineMin, q.axisX, 0);
    placeLine(q.lineMax, q.axisX, 0);
}

// Fills labels, axis, bar and lines of one quantity. The caller must have emptied the bar set.
void StatisticsPage::showQuantity(Quantity& q, const QuantityStatistics& s,
                                  const StatisticsAxis& axis)
{
    // The count comes from the store and is the same in all three groups; the other five values
    // belong to the quantity.
    q.values[0]->setText(QString::number(m_store.SeriesCount));
    q.values[1]->setText(formatFixed(s.Minimum, 3));
    q.values[2]->setText(formatFixed(s.Maximum, 3));
    q.values[3]->setText(formatFixed(s.Mean, 3));
    q.values[4]->setText(formatFixed(s.StdDev, 3));
    q.values[5]->setText(formatFixed(s.Range, 3));

    // The same scale for every series, so that they compare at a glance;
    // wider only when the bar or the upper line would be cut off.
    q.axisY->setRange(0, axis.max);
    // Only %1 is replaced, so one decimal gives the format "%.1f".
    q.axisY->setLabelFormat(QStringLiteral("%.%1f").arg(axis.decimals));
    q.axisY->setTickCount(axis.tickCount);

    q.bar->append(double(s.Mean));
    // With a mean of 0.50 and a deviation of 0.10 the lines lie at 0.40 and 0.60, around a bar
    // that ends at 0.50.
    placeLine(q.lineMin, q.axisX, double(s.Mean - s.StdDev));
    placeLine(q.lineMax, q.axisX, double(s.Mean + s.StdDev));
}
