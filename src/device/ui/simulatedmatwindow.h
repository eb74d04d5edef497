#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class KeyHold;
class SimulatedMatBackend;

// The face of the simulated mat: shows whether someone is on the mat and, in
// manual mode, lets the user stand on it by holding the mouse button on the
// window or the space key while the window is active.
//
// It is a top-level window of its own. Give it no parent, or at least none in
// the main window's hierarchy: the program's dialogs are modal to the main
// window, and a window below the main window would be blocked with it.
class SimulatedMatWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SimulatedMatWindow(SimulatedMatBackend& backend, QWidget* parent = nullptr);

    // The text the state panel shows for a state.
    static QString stateText(bool pressed);
    // "Skript starten" before the replay, "Skript neu starten" while it runs.
    static QString scriptButtonText(bool replayRunning);

public slots:
    // Reads the backend's state into the window (a timer does it while a
    // script replays and the window is shown).
    void refresh();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHeld(bool* source, bool held);
    void releaseAll();
    void updateMode();
    void updateTimer();

    SimulatedMatBackend& m_backend;
    QWidget* m_panel;
    QLabel* m_hint;
    QLabel* m_scriptTime;
    QPushButton* m_restart;
    QTimer* m_timer;
    KeyHold* m_keyHold;
    bool m_mouseHeld = false;
    bool m_keyHeld = false;
    bool m_shownPressed = false;
    int m_mode = -1; // 0 manual, 1 script; -1 before the first update
};
