#pragma once

#include "athletedisplay.h"

#include <QWidget>

class QLabel;
class QAction;

// "Anzeige für Athleten": a window of its own, to be enlarged or put full
// screen (F11) on a second screen or a projector, showing the latest result
// in large digits. It only shows what it is given; F5, F6 and F7 are passed
// on as requests, so the measuring can be started and stopped from it.
class AthleteDisplayWindow : public QWidget
{
    Q_OBJECT
public:
    // `stateFile`: where the window keeps its screen, size, full screen and
    // style between runs (empty: nothing is kept).
    explicit AthleteDisplayWindow(const QString& stateFile, QWidget* parent = nullptr);
    ~AthleteDisplayWindow() override;

    void setReading(const DisplayReading& reading);
    const DisplayReading& reading() const { return m_reading; }

    // Brings the window up where it was last time.
    void open();
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    QLabel* LblAnzeigeAthlet;
    QLabel* LblAnzeigeArt;
    QLabel* LblAnzeigeWert;
    QLabel* LblAnzeigeDetails;

signals:
    void startRequested();
    void stopRequested();
    void resetRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void toggleFullScreen();
    void applyStyle();
    void scaleFonts();
    void saveState() const;
    static void setLabel(QLabel* label, const QString& text);

    QString m_stateFile;
    // The window's place before it went full screen: where leaving full
    // screen brings it back, and what is kept as its place meanwhile.
    QRect m_normalGeometry;
    DisplayReading m_reading;
    bool m_dark = false;
    bool m_restored = false;
};
