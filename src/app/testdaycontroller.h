#pragma once

#include "historyrecords.h"
#include "testdaytable.h"

#include <QObject>

#include <functional>

#include <optional>

class HistoryController;
class SingleJumpPage;
class TestDayWindow;
class QWidget;

// The main window's side of the testing day: the window "Testtag" with the
// team's table from the laptop's database, and the try count on the
// single-jump page ("Versuch 2 von 3") for the athlete and kind chosen.
class TestDayController : public QObject
{
    Q_OBJECT
public:
    TestDayController(HistoryController& history, SingleJumpPage& single, QWidget* window);

    // Tries of one kind of jump per athlete, as the testing day sets them.
    std::function<int(JumpKind)> triesOf = [](JumpKind) { return 3; };

    // "Testtag-Tabelle…": the table of today (or of the day shown last).
    void showTestDay();
    TestDayWindow* testDayWindow();
    // The table of `day`; nothing (and the database's message said) when
    // the database cannot be read.
    std::optional<TestDayTable> tableOf(const QDate& day);
    // Shows on the single-jump page which try of the chosen kind comes next.
    void updateTryCount();

signals:
    // A try's row opened a series: to be shown on the series page.
    void loadSeries(const MeasurementRecord& series, const QString& athleteName);

private:
    void refill();
    void open(const QUuid& measurement);

    HistoryController& m_history;
    SingleJumpPage& m_single;
    QWidget* m_window;
    TestDayWindow* m_testDayWindow = nullptr;
};
