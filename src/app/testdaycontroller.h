#pragma once

#include "historyrecords.h"
#include "testdayplan.h"
#include "testdaytable.h"

#include <QObject>

#include <functional>
#include <optional>

class DayController;
class HistoryController;
class MeasurementKeeper;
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
    // A series opened from the table goes to `keeper`; the table and the try
    // count follow the day's list of `day`, which also keeps the page's kind
    // of jump between runs.
    TestDayController(HistoryController& history, DayController& day,
                      MeasurementKeeper& keeper, SingleJumpPage& single, QWidget* window);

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

    // The testing day's list: the table of the day it was set follows its
    // athletes and order, and the try count its tries per kind.
    TestDayPlan dayPlan() const;

    HistoryController& m_history;
    const DayController& m_day;
    SingleJumpPage& m_single;
    QWidget* m_window;
    TestDayWindow* m_testDayWindow = nullptr;
};
