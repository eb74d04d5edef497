#pragma once

#include <QObject>
#include <QPair>
#include <QUuid>

#include <optional>

class AthleteDialog;
class HistoryController;
class HistoryDatabase;
class HistoryWindow;
class MeasurementRecorder;
class QWidget;
class ServerHistorySource;
class ServerLink;
class UserReport;

// HistoryController's windows: "Athlet wählen", "Verlauf" (the club's
// history while the server answers), the set-aside measurements and the
// backup of the laptop's database.
class HistoryWindows : public QObject
{
    Q_OBJECT
public:
    HistoryWindows(HistoryController& history, ServerLink& server, UserReport& report,
                   QWidget* window);

    AthleteDialog* athleteDialog();
    HistoryWindow* historyWindow();
    void chooseAthlete();
    void showHistory();
    void showHistoryOf(const QUuid& athlete, const QUuid& measurement);
    void backUp();
    void showSetAside();
    // The server's changes were taken over: an open "Athlet wählen" follows them.
    void followServerChanges();
    // Everything was sent: "Verlauf" reads the server's rows again when
    // this laptop's changes were waiting for it.
    void sentCompletely();

    // The question HistoryController::chooseBackupFile asks outside the tests.
    static QString askBackupFile(QWidget* parent, const QString& suggested);

signals:
    void statusChanged();

private:
    // The club server's history for "Verlauf"; false when it does not answer.
    bool openServerView(ServerHistorySource*& source);

    HistoryController& m_history;
    ServerLink& m_server;
    UserReport& m_report;
    QWidget* m_window;
    HistoryDatabase& m_local;
    MeasurementRecorder& m_recorder;
    bool m_reloadHistoryAfterUpload = false;
    ServerHistorySource* m_serverView = nullptr; // while "Verlauf" shows the club's history
    AthleteDialog* m_athleteDialog = nullptr;
    HistoryWindow* m_historyWindow = nullptr;
    // Shown instead of the current athlete by the next "Verlauf".
    std::optional<QPair<QUuid, QUuid>> m_historyFocus;
};
