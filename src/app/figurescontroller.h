#pragma once

#include <QObject>

class FiguresWindow;
class HistoryController;
class QWidget;
class UserReport;

// "Athleten → Kennwerte…": the window of the chosen athlete's figures, and
// keeping an open one up to date with corrections, other laptops' changes,
// another database and another athlete.
class FiguresController : public QObject
{
    Q_OBJECT
public:
    FiguresController(HistoryController& history, UserReport& report, QWidget* window);

    // Shows the window, or says that an athlete must be chosen first.
    void open();
    // Created on the first open.
    FiguresWindow* window() const { return m_window; }

private:
    void update();

    HistoryController& m_history;
    UserReport& m_report;
    QWidget* m_parent;
    FiguresWindow* m_window = nullptr;
};
