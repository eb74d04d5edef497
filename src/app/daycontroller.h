#pragma once

#include "athleteroster.h"
#include "historyrecords.h"
#include "testdayplan.h"

#include <QObject>

#include <functional>

class AthleteBar;
class QAction;
class HistoryController;
class MeasurementKeeper;
class QMenu;
class QMenuBar;
class QWidget;
class TestDayDialog;
class UserReport;

// The athlete at hand and the testing day: the athlete tool bar and its
// keys, the day's list with its order of turns, and both remembered in the
// laptop's database between runs.
class DayController : public QObject
{
    Q_OBJECT
public:
    // The keys act anywhere in `window`.
    DayController(HistoryController& history, UserReport& report, QWidget* window);

    AthleteBar* bar() const { return m_bar; }
    // "Athlet setzt aus": checked while the chosen athlete of the day sits out.
    QAction* sitOutAction() const { return m_sitOut; }
    const TestDayPlan& plan() const { return m_plan; }
    const AthleteRoster& roster() const { return m_roster; }

    // The bar in the menu bar's free room beside the menus (so the pages keep
    // their size, and no taller than the menus), "Athlet setzt aus" last in
    // the athletes' menu.
    void placeIn(QMenuBar& menuBar, QMenu& athletesMenu);
    // Each try `keeper` keeps hands the turn on (measurementKept).
    void followKeptTries(const MeasurementKeeper& keeper);
    // A try that did not count (doubtful) counts now: the next athlete of
    // the day is chosen as after any kept try.
    void tryCounted(MeasurementKind kind, const std::optional<Athlete>& athlete);
    // True while the next athlete is chosen after a kept try: the results
    // shown stay with the athlete who made the try.
    bool choosingNextAfterTry() const { return m_choosingNext; }

    // Once the history is open: the day, the athlete and the kind of jump of
    // the last run.
    void restore();
    // The kind of single jump chosen (a drop jump with its fall height), kept
    // with the day for the next run.
    void keepJumpKind(JumpKind kind, int fallHeightCm);
    // "Testtag…": lets the user set the day; kept at once.
    void editTestDay();
    // A measurement of `kind` was kept for `athlete`: with the switch on,
    // the next athlete of the day by its order.
    void measurementKept(MeasurementKind kind, const std::optional<Athlete>& athlete);
    // Next (1) or previous (-1) athlete of the day, or of all without a day.
    void step(int direction);
    // Enter in the box: the athlete meant, or (with a message) no change.
    void choose(const QString& typed);
    // The chosen athlete sits out the rest of the day (or takes part again);
    // sitting out hands the turn to the next athlete of the day.
    void setSittingOut(bool sitsOut);

    // Shows the dialog; true when accepted. Tests replace it.
    std::function<bool(TestDayDialog&)> runDialog;

signals:
    // An athlete was chosen in the box: the page's Start may take the focus.
    void chosenFromBox();
    // The name of the athlete whose results the pages show now (empty: none).
    void resultsOwnerChanged(const QString& name);
    // The day's list was set, restored, or someone sits out or takes part again.
    void planChanged();
    // The kind of jump of the last run, for the single-jump page.
    void jumpKindRestored(JumpKind kind, int fallHeightCm);

private:
    void refresh();
    void athleteChanged();
    void save(const QMap<QString, QString>& values);
    // The valid tries of `kind` kept since the day began, per athlete of the day.
    QHash<QUuid, int> triesSinceStart(TestDayKind kind);

    HistoryController& m_history;
    UserReport& m_report;
    QWidget* m_window;
    AthleteBar* m_bar;
    QAction* m_sitOut;
    AthleteRoster m_roster;   // the day's athletes, or every one without a day
    AthleteRoster m_everyone; // what the search box finds
    TestDayPlan m_plan;
    bool m_restoring = false;
    bool m_choosingNext = false;
};
