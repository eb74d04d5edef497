#pragma once

#include <QStatusBar>

class HistoryController;
class MatAccess;
class QLabel;

// The main window's status bar: "DAXO", the mat's state, the athlete, the
// measurements waiting for the club server, the simulation warning and why
// the mat is read through the modem status after all.
class MainStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    MainStatusBar(MatAccess& mat, HistoryController& history, QWidget* parent);

    // Looks at the mat's flags again (they change on reads anywhere).
    void updateMatState();
    // The athlete and the waiting measurements as the history has them now.
    void showHistoryStatus();
    void setSimulation(bool simulated);

    QLabel* daxo;
    QLabel* mat; // the mat's state: ready, none, disconnected
    QLabel* simulation;
    QLabel* athlete;
    QLabel* waiting; // measurements waiting for the club server
    QLabel* sampling; // why the mat is read through the modem status after all

protected:
    // A panel shown or hidden, here or by others (the tones' panel): the
    // athlete's panel is fitted to the room left again.
    bool event(QEvent* event) override;

private:
    // Shows or hides a panel without painting it over a message shown.
    void showPanel(QWidget* panel, bool shown);
    // The athlete's panel on one line, elided to the room left in the status bar.
    void fitAthletePanel();
    static constexpr int PanelGap = 8; // the status bar's spacing and frames, per panel
    static constexpr int MinimumAthleteRoom = 110; // "Athlet: " and a short name

    MatAccess& m_mat;
    HistoryController& m_history;
};
