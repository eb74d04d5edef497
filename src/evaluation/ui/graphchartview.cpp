#include "graphchartview.h"

#include <QChart>
#include <QCoreApplication>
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
        // With the margin the view itself repaints for smoothed edges.
        const QRect onViewport =
            viewportTransform().mapRect(area).toAlignedRect().adjusted(-2, -2, 2, 2);
        m_stale += QRegion(onViewport) - crossHair;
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

bool GraphChartView::pictureFitsViewport() const
{
    return m_picture.size() == viewport()->size() * viewport()->devicePixelRatioF();
}

void GraphChartView::takePicture()
{
    if (!isVisible())
        return;
    if (!pictureFitsViewport()) {
        const qreal ratio = viewport()->devicePixelRatioF();
        m_picture = QPixmap(viewport()->size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        m_wholePictureStale = true;
    }
    const QRegion stale =
        m_wholePictureStale ? QRegion(viewport()->rect()) : m_stale & viewport()->rect();
    m_wholePictureStale = false;
    m_stale = QRegion();
    if (stale.isEmpty())
        return;
    {
        QPainter clear(&m_picture);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : stale)
            clear.fillRect(rect, Qt::transparent);
    }
    // The view's own painting of the stale parts, into the picture at their
    // place. (QGraphicsView::render() looks the items up by their bounding
    // rectangles, which are empty for the grid's one-pixel lines, and would
    // leave the grid out.)
    m_takingPicture = true;
    viewport()->render(&m_picture, stale.boundingRect().topLeft(), stale,
                       QWidget::DrawWindowBackground);
    m_takingPicture = false;
}

void GraphChartView::showEvent(QShowEvent* event)
{
    watchWindow();
    QChartView::showEvent(event);
}

void GraphChartView::watchWindow()
{
    // Shown in another window than before (a page put into the main
    // window's tabs): that window's paints are the ones to watch.
    if (m_window == window())
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window();
    m_window->installEventFilter(this);
}

bool GraphChartView::eventFilter(QObject* watched, QEvent* event)
{
    // The window is about to paint what has changed: the changes go into
    // the picture now, outside any paint (a widget cannot be rendered from
    // within its own paint), so that this paint and the cursor moves after
    // it only copy from the picture.
    if (watched == m_window && event->type() == QEvent::UpdateRequest && isVisible()) {
        // A changed chart lays itself out again in a later pass of the event
        // loop, and the scene reports the changes with a queued call: both
        // now, so that the picture is taken once, of the chart laid out,
        // and not again at the first cursor move.
        QCoreApplication::sendPostedEvents(chart(), QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(scene(), QEvent::MetaCall);
        takePicture();
    }
    return QChartView::eventFilter(watched, event);
}

void GraphChartView::paintEvent(QPaintEvent* event)
{
    if (m_takingPicture) {
        QChartView::paintEvent(event);
        return;
    }
    const bool pictureCurrent =
        pictureFitsViewport() && !m_wholePictureStale && !m_stale.intersects(event->region());
    QPainter painter(viewport());
    if (pictureCurrent) {
        const qreal ratio = viewport()->devicePixelRatioF();
        for (const QRect& area : event->region())
            painter.drawPixmap(
                area, m_picture,
                QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    } else {
        // Painted without the window's update (its first show, a grab):
        // drawn as Qt draws it, and the picture brought up to date after.
        painter.end();
        QChartView::paintEvent(event);
        painter.begin(viewport());
        QMetaObject::invokeMethod(this, &GraphChartView::takePicture, Qt::QueuedConnection);
    }
    drawCrossHair(painter);
    m_drawnCrossHair = crossHairRegion();
}
