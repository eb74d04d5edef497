#pragma once

#include "historyrecords.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class DayController;
class HistoryController;
class MeasurementKeeper;
class QStatusBar;
class QWidget;
struct AppSettings;

// Measurements less sure than the settings allow. After one, the status bar
// says that the laptop read the mat late ("Rechner ausgelastet: Messung
// unsicher"); a doubtful try does not count (the pages and the testing day
// ask for it again), and F8 counts the try kept last after all, the
// testing day then going on as after any try.
class DoubtfulTries : public QObject
{
    Q_OBJECT
public:
    // F8 acts anywhere in `window` while `onMeasuringPage` says so.
    DoubtfulTries(HistoryController& history, const MeasurementKeeper& keeper, DayController& day,
                  const AppSettings& settings, QStatusBar& statusBar, QWidget& window,
                  std::function<bool()> onMeasuringPage);

    void acceptLast();

private:
    void kept(MeasurementKind kind, const std::optional<Athlete>& athlete, const QUuid& id);

    HistoryController& m_history;
    DayController& m_day;
    const AppSettings& m_settings;
    QStatusBar& m_statusBar;
    std::function<bool()> m_onMeasuringPage;
    // The doubtful try kept last, while it is the last one kept.
    QUuid m_doubtful;
    MeasurementKind m_kind = MeasurementKind::SingleJump;
    std::optional<Athlete> m_athlete;
};
