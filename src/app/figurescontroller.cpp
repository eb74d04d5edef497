/*
 * Keeps one window with the figures of the athlete chosen in the history. Opening creates it once,
 * reads the athlete's figures and brings it to the front. Corrections, changes from the server,
 * another database or another athlete make an open window read again, or close when nobody is
 * chosen.
 */
#include "figurescontroller.h"

#include "figureswindow.h"
#include "historycontroller.h"
#include "historydatabase.h"
#include "userreport.h"

FiguresController::FiguresController(HistoryController& history, UserReport& report,
                                     QWidget* window)
    : QObject(window), m_history(history), m_report(report), m_parent(window)
{
    connect(&m_history, &HistoryController::measurementCorrected, this, &FiguresController::update);
    // Both signals have the same type, so one loop connects them; those that carry arguments are
    // connected singly, and update() ignores the arguments.
    for (auto changed :
         {&HistoryController::serverChangesTaken, &HistoryController::databaseSwitched})
        connect(&m_history, changed, this, &FiguresController::update);
    connect(&m_history, &HistoryController::athleteChanged, this, &FiguresController::update);
}

void FiguresController::open()
{
    const std::optional<Athlete>& athlete = m_history.athlete();
    if (!athlete) {
        m_report.message(tr("Erst einen Athleten wählen."));
        return;
    }
    if (!m_window) {
        m_window = new FiguresWindow(m_parent);
        connect(m_window, &FiguresWindow::readFailed, this,
                [this](const QString& text) { m_report.error(text); });
    }
    HistoryDatabase& local = m_history.local();
    if (!m_window->showAthlete(local, *athlete, m_history.uncertaintyLimitUs())) {
        m_report.error(local.lastError());
        return;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void FiguresController::update()
{
    // A hidden window may go stale, because open() reads again before showing it.
    if (!m_window || !m_window->isVisible())
        return;
    const std::optional<Athlete>& athlete = m_history.athlete();
    if (!athlete) {
        m_window->close();
        return;
    }
    HistoryDatabase& local = m_history.local();
    // The same id rereads in place; another athlete, or a window without one, is loaded from the
    // database in use.
    const bool read = m_window->athlete() && m_window->athlete()->id == athlete->id
                          ? m_window->reread(*athlete, m_history.uncertaintyLimitUs())
                          : m_window->showAthlete(local, *athlete, m_history.uncertaintyLimitUs());
    if (!read)
        m_report.error(local.lastError());
}
