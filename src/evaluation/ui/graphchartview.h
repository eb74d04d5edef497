#pragma once

#include <QChartView>
#include <QPixmap>
#include <QPointer>
#include <QRegion>

class QLineSeries;

// The graph page's chart view. It keeps a picture of the chart and draws the
// cursor's cross-hair over it itself: a cursor move repaints two thin strips
// from the picture instead of the whole chart with its series of up to 1000
// jumps.
//
// What changes in the chart is drawn into the picture when the window is
// about to paint it, and only there: a new series or view draws the whole
// chart once, a change of a few pixels costs a few pixels, and the cursor
// moves never wait for the chart.
//
// The cross-hair lines stay series of the chart (their points, pen and
// visibility are the cursor's state), made fully transparent, so that what
// Qt Charts draws of them is nothing; their moves leave the picture as it is.
class GraphChartView : public QChartView
{
    Q_OBJECT
public:
    explicit GraphChartView(QChart* chart, QWidget* parent = nullptr);

    // The horizontal and the vertical line of the cross-hair.
    void setCrossHair(QLineSeries* horizontal, QLineSeries* vertical);
    // The chart has changed as a whole: drawn anew before the next paint.
    void invalidatePicture() { m_wholePictureStale = true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Brings the picture up to date with the chart. Not while painting.
    void takePicture();
    void watchWindow();
    bool pictureFitsViewport() const;
    void sceneChanged(const QList<QRectF>& areas);
    void crossHairChanged();
    void drawCrossHair(QPainter& painter) const;
    // Where the cross-hair's lines are drawn now, in viewport pixels.
    QRegion crossHairRegion() const;

    QLineSeries* m_lines[2] = {};
    // The window whose paints bring the picture up to date first.
    QPointer<QWidget> m_window;
    QPixmap m_picture;
    // What of the picture no longer shows the chart, in viewport pixels.
    bool m_wholePictureStale = true;
    QRegion m_stale;
    bool m_takingPicture = false;
    // The strips the cross-hair was last drawn in, and every strip it was
    // in since the scene last reported its changes.
    QRegion m_drawnCrossHair;
    QRegion m_crossHairTrail;
};
