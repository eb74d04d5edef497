#include "serieschartview.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

QLineSeries* lineSeries(const char* name, const QColor& colour)
{
    auto* series = new QLineSeries;
    series->setObjectName(QLatin1String(name));
    QPen pen(colour);
    pen.setWidth(3);
    series->setPen(pen);
    series->setPointsVisible(true);
    return series;
}

// 1, 2 or 5 times a power of ten, at least `raw`.
double niceStep(double raw)
{
    if (!(raw > 0))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw - 1e-12)
            return factor * power;
    }
    return 10 * power;
}

// Only what changes, since each change lays the axis out again with a label
// per tick: a wider step goes in before a wider range, so that no layout in
// between has thousands of ticks.
void setAxis(QValueAxis* axis, double min, double max, double step)
{
    const bool rangeChanges = axis->min() != min || axis->max() != max;
    if (step > axis->tickInterval())
        axis->setTickInterval(step);
    if (rangeChanges)
        axis->setRange(min, max);
    if (step < axis->tickInterval())
        axis->setTickInterval(step);
}

} // namespace

SeriesChartView::SeriesChartView(QWidget* parent) : QChartView(parent)
{
    m_chart = new QChart;
    m_chart->setObjectName(QStringLiteral("ChartSerieChart"));
    m_chart->setTitle(tr("Seriensprünge"));
    m_chart->setTitleBrush(QColor(0, 0, 255));
    QFont titleFont = font();
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(2, 2, 6, 2));
    m_chart->setBackgroundRoundness(0);
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    // Axis labels in the user's locale (decimal separator), without grouping.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_chart->setLocale(locale);
    m_chart->setLocalizeNumbers(true);

    m_axisX = new QValueAxis;
    m_axisX->setObjectName(QStringLiteral("ChartSerieAxisSprung"));
    m_axisX->setTitleText(tr("Sprung"));
    m_axisX->setGridLineVisible(false);
    m_axisX->setMinorGridLineVisible(false);
    m_axisX->setLabelFormat(QStringLiteral("%.0f"));
    m_axisX->setTickType(QValueAxis::TicksDynamic);
    m_axisX->setTickAnchor(0);
    m_axisY = new QValueAxis;
    m_axisY->setObjectName(QStringLiteral("ChartSerieAxisZeit"));
    m_axisY->setTitleText(tr("Zeit [s]"));
    m_axisY->setGridLineVisible(true);
    m_axisY->setGridLinePen(QPen(QColor(192, 192, 192)));
    m_axisY->setLabelFormat(QStringLiteral("%.2f"));
    m_axisY->setTickType(QValueAxis::TicksDynamic);
    m_axisY->setTickAnchor(0);
    QFont axisFont = font();
    axisFont.setPointSizeF(axisFont.pointSizeF() * 0.85);
    for (QValueAxis* axis : {m_axisX, m_axisY}) {
        axis->setLabelsFont(axisFont);
        axis->setTitleFont(axisFont);
    }
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);

    m_contact = lineSeries("ChartSerieLineSeriesK", QColor(255, 0, 0));
    m_flight = lineSeries("ChartSerieLineSeriesF", QColor(0, 128, 255));
    m_height = lineSeries("ChartSerieLineSeriesH", QColor(0, 255, 0));
    for (QLineSeries* series : {m_contact, m_flight, m_height}) {
        m_chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
    // setChart releases the chart the view made for itself without deleting it.
    QChart* madeByView = chart();
    setChart(m_chart);
    delete madeByView;
    setRenderHint(QPainter::Antialiasing);
    rescale({});
}

void SeriesChartView::ClearChartSerie()
{
    m_pendingContact.clear();
    m_pendingFlight.clear();
    m_flight->clear();
    m_height->clear();
    m_contact->clear();
    // Every axis change lays the axes out again, which costs more than the
    // points: an empty chart gets its axes once the event loop runs, unless a
    // fill comes first (as it does at the end of a series).
    if (!m_rescalePending) {
        m_rescalePending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_rescalePending)
                    rescale({});
            },
            Qt::QueuedConnection);
    }
}

void SeriesChartView::addSeriesPoint(int jump, double contact, double flight)
{
    // Collected and handed over in one step: appending point by point redraws
    // the whole line for every point.
    m_pendingContact.append(QPointF(jump, contact));
    m_pendingFlight.append(QPointF(jump, flight));
}

void SeriesChartView::fillFinished()
{
    QList<QPointF> contact = m_contact->points() + m_pendingContact;
    QList<QPointF> flight = m_flight->points() + m_pendingFlight;
    m_pendingContact.clear();
    m_pendingFlight.clear();
    // Every axis change lays out all points again: set the axes first, while
    // the lines are empty, then hand over all points at once (replace()
    // announces them together, append() one by one).
    m_contact->clear();
    m_flight->clear();
    rescale(contact + flight + m_height->points());
    m_contact->replace(contact);
    m_flight->replace(flight);
}

void SeriesChartView::rescale(const QList<QPointF>& points)
{
    m_rescalePending = false;
    double lastJump = 0;
    double top = 0;
    for (const QPointF& point : points) {
        lastJump = std::max(lastJump, point.x());
        if (std::isfinite(point.y()))
            top = std::max(top, point.y());
    }
    // Jumps on whole numbers, a little room on both sides for the markers.
    const double xMin = lastJump > 0 ? 0.5 : 0;
    const double xMax = lastJump > 0 ? lastJump + 0.5 : 10;
    const double xStep = niceStep(std::max(1.0, (xMax - xMin) / 6));
    const double yStep = niceStep(top > 0 ? top / 5 : 0.2);
    const double yTop = top > 0 ? std::ceil(top / yStep - 1e-9) * yStep : 1;
    const QString yFormat = yStep >= 1     ? QStringLiteral("%.0f")
                            : yStep >= 0.1 ? QStringLiteral("%.1f")
                                           : QStringLiteral("%.2f");
    setAxis(m_axisX, xMin, xMax, xStep);
    setAxis(m_axisY, 0, yTop, yStep);
    if (m_axisY->labelFormat() != yFormat)
        m_axisY->setLabelFormat(yFormat);
}
