#pragma once

#include "athletedisplay.h"
#include "athletedisplaywindow.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class ContactTimePage;
class HistoryController;
class QProgressBar;
class SeriesPage;
class SingleJumpPage;
struct SeriesStore;

// Feeds "Anzeige für Athleten" from the measuring pages: each finished
// single jump and contact, and a running series about once a frame (seconds
// left, jumps, the last jump), then its means. It only reads results; the
// measuring never waits for it.
class AthleteDisplayController : public QObject
{
    Q_OBJECT
public:
    AthleteDisplayController(SingleJumpPage& single, ContactTimePage& contact, SeriesPage& series,
                             const SeriesStore& store, HistoryController& history,
                             QWidget* mainWindow);
    ~AthleteDisplayController() override;

    // Opens the window (made at the first call).
    void open();
    AthleteDisplayWindow* window() const { return m_window; }
    // What the display shows now (also while its window is closed).
    const DisplayReading& reading() const { return m_last; }
    // Takes the running series' state now; a timer does it about once a frame.
    void seriesTick();

    // Where the window keeps its place and style; tests point it elsewhere.
    QString stateFile;

signals:
    // F5, F6, F7 pressed in the display window.
    void startRequested();
    void stopRequested();
    void resetRequested();

private:
    void showReading(DisplayReading reading);
    void singleJumpFinished();
    void contactFinished();
    void seriesStarted();
    void seriesFinished();
    QString athleteName() const;
    std::optional<double> bestSingleJumpToday();

    SingleJumpPage& m_single;
    ContactTimePage& m_contact;
    SeriesPage& m_series;
    const SeriesStore& m_store;
    HistoryController& m_history;
    QWidget* m_mainWindow;
    QPointer<AthleteDisplayWindow> m_window;
    DisplayReading m_last;
    QString m_seriesAthlete;
    QTimer m_seriesTimer;
    const QProgressBar* m_seriesProgress = nullptr;
};
