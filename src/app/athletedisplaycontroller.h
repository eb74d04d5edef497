#pragma once

#include "athletedisplay.h"
#include "athletedisplaywindow.h"
#include "historyrecords.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class ContactTimePage;
class HistoryController;
class QProgressBar;
class QTabWidget;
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
    // F5, F6 and F7 in the display act on the measuring page shown in `pages`.
    AthleteDisplayController(SingleJumpPage& single, ContactTimePage& contact, SeriesPage& series,
                             const SeriesStore& store, HistoryController& history,
                             QTabWidget& pages, QWidget* mainWindow);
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
    // Clicks the enabled button of the measuring page shown whose name starts with `prefix`.
    void pressOnPageShown(const QString& prefix);
    void showReading(DisplayReading reading);
    void singleJumpFinished();
    void contactFinished();
    void seriesStarted();
    void seriesFinished();
    QString athleteName() const;
    // The athlete chosen now when it is not `measured` (the one the result
    // is for): the next one, named beside the result.
    QString nextAthleteAfter(const std::optional<Athlete>& measured) const;
    // The reading about to be shown is `athlete`'s (and names the one chosen
    // as next when that is another): a rename follows them.
    void shownFor(const std::optional<Athlete>& athlete);
    // The chosen athlete `gone` was merged or deleted on another laptop.
    void followGoneAthlete(const Athlete& gone);
    std::optional<double> bestSingleJumpToday(const std::optional<Athlete>& athlete);
    // The uncertainty text of a doubtful value; empty when it is sure.
    QString doubtOf(qint64 uncertaintyNs) const;

    SingleJumpPage& m_single;
    ContactTimePage& m_contact;
    SeriesPage& m_series;
    const SeriesStore& m_store;
    HistoryController& m_history;
    QTabWidget& m_pages;
    QWidget* m_mainWindow;
    QPointer<AthleteDisplayWindow> m_window;
    DisplayReading m_last;
    // Whose try each page measures, and which try it is: taken at Start, as
    // the history keeps it, before the testing day chooses the next athlete.
    std::optional<Athlete> m_jumpAthlete;
    QString m_jumpTry;
    std::optional<Athlete> m_contactAthlete;
    std::optional<Athlete> m_seriesAthlete;
    QUuid m_shownAthlete; // whose reading is shown
    QUuid m_shownNext;    // the athlete named as next in it
    QTimer m_seriesTimer;
    const QProgressBar* m_seriesProgress = nullptr;
};
