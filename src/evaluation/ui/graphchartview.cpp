#include "graphchartview.h"

#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPaintEvent>
#include <QPainter>

namespace {

// A cross-hair line as Qt Charts would draw it, between its two points; in
// viewport pixels. Null when the line is not shown.
QLineF viewportLine(const QChartView& view, QLineSeries* series)
{
    if (!series || !series->isVisible() || series->count() < 2)
        return {};
    QChart* chart = view.chart();
    const auto toViewport = [&](const QPointF& value) {
        const QPointF item = chart->mapToPosition(value, series);
        return view.viewportTransform().map(chart->mapToScene(item));
    };
    return QLineF(toViewport(series->at(0)), toViewport(series->at(1)));
}

QRectF plotAreaOnViewport(const QChartView& view)
{
    QChart* chart = view.chart();
    return view.viewportTransform().mapRect(chart->mapToScene(chart->plotArea()).boundingRect());
}

} // namespace

GraphChartView::GraphChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent)
{
    // With changed() connected the scene reports every change of an item
    // (Qt then leaves out its direct route to the views), and it does so
    // before the repaint that the change causes.
    connect(scene(), &QGraphicsScene::changed, this, &GraphChartView::sceneChanged);
}

void GraphChartView::sceneChanged(const QList<QRectF>& areas)
{
    // The cross-hair's own items report their moves too; a change that
    // stays within its strips, old and new, leaves the picture as it is.
    const QRegion crossHair = m_crossHairTrail + m_drawnCrossHair + crossHairRegion();
    m_crossHairTrail = QRegion();
    for (const QRectF& area : areas) {
        const QRect onViewport = viewportTransform().mapRect(area).toAlignedRect();
        if (!(QRegion(onViewport) - crossHair).isEmpty()) {
            invalidatePicture();
            return;
        }
    }
}

void GraphChartView::setCrossHair(QLineSeries* horizontal, QLineSeries* vertical)
{
    m_lines[0] = horizontal;
    m_lines[1] = vertical;
    for (QLineSeries* line : m_lines) {
        line->setOpacity(0);
        connect(line, &QXYSeries::pointsReplaced, this, &GraphChartView::crossHairChanged);
        connect(line, &QAbstractSeries::visibleChanged, this, &GraphChartView::crossHairChanged);
    }
}

void GraphChartView::crossHairChanged()
{
    const QRegion strips = m_drawnCrossHair + crossHairRegion();
    m_crossHairTrail += strips;
    viewport()->update(strips);
}

QRegion GraphChartView::crossHairRegion() const
{
    QRegion region;
    const QRectF plot = plotAreaOnViewport(*this);
    for (QLineSeries* series : m_lines) {
        const QLineF line = viewportLine(*this, series);
        if (line.isNull())
            continue;
        const double margin = series->pen().widthF() + 2;
        const QRectF strip =
            QRectF(line.p1(), line.p2()).normalized().adjusted(-margin, -margin, margin, margin);
        region +=
            strip.intersected(plot.adjusted(-margin, -margin, margin, margin)).toAlignedRect();
    }
    return region;
}

void GraphChartView::drawCrossHair(QPainter& painter) const
{
    painter.setRenderHints(renderHints());
    painter.setClipRect(plotAreaOnViewport(*this));
    for (QLineSeries* series : m_lines) {
        const QLineF line = viewportLine(*this, series);
        if (line.isNull())
            continue;
        painter.setPen(series->pen());
        painter.drawLine(line);
    }
}

void GraphChartView::takePicture()
{
    if (m_pictureValid || !isVisible())
        return;
    const qreal ratio = viewport()->devicePixelRatioF();
    if (m_picture.size() != viewport()->size() * ratio) {
        m_picture = QPixmap(viewport()->size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
    }
    m_picture.fill(Qt::transparent);
    // The view's own painting, into the picture. (QGraphicsView::render()
    // looks the items up by their bounding rectangles, which are empty for
    // the grid's one-pixel lines, and would leave the grid out.)
    m_takingPicture = true;
    viewport()->render(&m_picture, QPoint(), QRegion(viewport()->rect()),
                       QWidget::DrawWindowBackground);
    m_takingPicture = false;
    m_pictureValid = true;
}

void GraphChartView::paintEvent(QPaintEvent* event)
{
    if (m_takingPicture) {
        QChartView::paintEvent(event);
        return;
    }
    const qreal ratio = viewport()->devicePixelRatioF();
    if (m_picture.size() != viewport()->size() * ratio)
        m_pictureValid = false;

    if (m_pictureValid) {
        QPainter painter(viewport());
        const QRect area = event->rect();
        painter.drawPixmap(area, m_picture,
                           QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
        drawCrossHair(painter);
    } else {
        // Drawn as Qt draws it; the picture is taken at the next cursor
        // move, which comes outside any paint.
        QChartView::paintEvent(event);
        QPainter painter(viewport());
        drawCrossHair(painter);
    }
    m_drawnCrossHair = crossHairRegion();
}
