#pragma once

#include "historyrecords.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

class HistoryController;
class HistoryDatabase;
class MeasurementRecorder;
class QWidget;
class ServerLink;
class UserReport;
struct AppSettings;

// What HistoryController does to measurements: keeping a finished one, and
// the corrections of a kept one in the laptop's database, each then sent on
// to the server. The questions are HistoryController's seams, read when asked.
class MeasurementCommands : public QObject
{
    Q_OBJECT
public:
    MeasurementCommands(HistoryController& history, ServerLink& server, AppSettings& settings,
                        UserReport& report);

    bool keep(MeasurementRecord record, const std::optional<Athlete>& athlete);
    bool markInvalid(const QUuid& measurement, bool invalid);
    // A doubtful try counts after all.
    bool acceptDoubtful(const QUuid& measurement);
    bool giveInvalidReason(const QUuid& measurement);
    bool moveToOtherAthlete(const QUuid& measurement);
    bool evaluateAgain(const QUuid& measurement);

    // The questions HistoryController asks outside the tests, on top of `parent`.
    static std::optional<QUuid> askOtherAthlete(QWidget* parent, const QList<Athlete>& athletes,
                                                const QUuid& current);
    static std::optional<QString> askInvalidReason(QWidget* parent, const QString& current);
    static std::optional<int> askDebounce(QWidget* parent, int currentMs, int settingsMs);
    static bool confirmEvaluation(QWidget* parent, int oldJumps, int newJumps, int debounceMs);

signals:
    void statusChanged();
    void corrected(const QUuid& measurement);

private:
    HistoryController& m_history;
    ServerLink& m_server;
    AppSettings& m_settings;
    UserReport& m_report;
    HistoryDatabase& m_local;
    MeasurementRecorder& m_recorder;
};
