#pragma once

#include <QChartView>
#include <QPixmap>
#include <QRegion>

class QLineSeries;

// The graph page's chart view. It keeps a picture of the chart, taken again
// at the first cursor move after the chart has changed, and draws the
// cursor's cross-hair over it itself: a cursor move repaints two thin strips
// from the picture instead of the whole chart with its series of up to 1000
// jumps.
//
// The cross-hair lines stay series of the chart (their points, pen and
// visibility are the cursor's state), made fully transparent, so that what
// Qt Charts draws of them is nothing; their moves do not renew the picture.
class GraphChartView : public QChartView
{
    Q_OBJECT
public:
    explicit GraphChartView(QChart* chart, QWidget* parent = nullptr);

    // The horizontal and the vertical line of the cross-hair.
    void setCrossHair(QLineSeries* horizontal, QLineSeries* vertical);
    // The chart has changed: the next paint draws it anew.
    void invalidatePicture() { m_pictureValid = false; }
    // Before the cursor moves: a picture of the chart as it is now, unless
    // the one there is still good. Not while painting.
    void takePicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sceneChanged(const QList<QRectF>& areas);
    void crossHairChanged();
    void drawCrossHair(QPainter& painter) const;
    // Where the cross-hair's lines are drawn now, in viewport pixels.
    QRegion crossHairRegion() const;

    QLineSeries* m_lines[2] = {};
    QPixmap m_picture;
    bool m_pictureValid = false;
    bool m_takingPicture = false;
    // The strips the cross-hair was last drawn in, and every strip it was
    // in since the scene last reported its changes.
    QRegion m_drawnCrossHair;
    QRegion m_crossHairTrail;
};
