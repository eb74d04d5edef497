#pragma once

#include "historydatabase.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <optional>

class HistoryController;
class MeasurementRecorder;
class QThread;
class QWidget;
class UploadWorker;
struct UploadResult;
class UserReport;
struct AppSettings;

// HistoryController's link to the club server: the server the settings
// name, its password (asked once per run unless libpq's password file has
// it), the sending thread, the retries while measurements wait, and the
// failures said once per run. The knobs the tests turn (retry times,
// askPassword, busy, closeWaitMs) stay on HistoryController and are read
// from there when used.
class ServerLink : public QObject
{
    Q_OBJECT
public:
    ServerLink(HistoryController& history, AppSettings& settings, UserReport& report);

    // Starts the sending thread on the laptop's database file.
    void start(const QString& databaseFile);
    // At close: ends the sending thread, waited for closeWaitMs at most.
    void close();
    void applySettings(bool sendEarlier);
    // Sends once the results of a kept measurement are on the screen.
    void uploadSoon();
    // The server the settings name, with the password known now.
    std::optional<DatabaseTarget> serverTarget() const;
    // The server the settings name, also while the laptop works alone.
    std::optional<DatabaseTarget> namedServer() const;
    // The sending thread works on `file` from now on.
    void useLocalFile(const QString& file);
    // "Verlauf" found that the server wants a password (`error`: its
    // words): asked once per run. True when one was given; the sending
    // thread has it then.
    bool askPasswordForHistory(const QString& error);
    // The set-aside measurements go again: a new refusal is said again.
    void sendSetAsideAgain();
    bool uploading() const { return m_uploadRunning; }
    // What HistoryController::waitingText and waitingToolTip say.
    QString waitingText();
    QString waitingToolTip();
    static QString failureMessage(ServerFailure failure, const DatabaseTarget& target,
                                  const QString& detail);
    // The question HistoryController::askPassword asks outside the tests.
    static std::optional<QString> askPasswordDialog(QWidget* parent, const DatabaseTarget& target);

public slots:
    void upload();

signals:
    void statusChanged();
    void uploadFinished();
    // The server's changes are in the laptop's database now.
    void serverChangesTaken();
    // Everything waiting was sent and the server's changes taken.
    void sentCompletely();

private:
    bool measuring() const;
    // Hands the server, with the password known now, to the sending thread.
    void passServerToWorker();
    void uploaded(const UploadResult& result);
    // A password question or refusal that came during a measurement, now.
    void settlePassword();
    // Before the question: the server refused the password libpq took from
    // its password file (`error`: the refusal), said with the file's line.
    void sayPasswordFileRefused(const QString& error);
    // Says a failure once per run (when no measurement runs).
    void sayOnce(ServerFailure failure, const QString& text);
    void sayPending();
    void scheduleRetry(bool waiting);

    HistoryController& m_history;
    AppSettings& m_settings;
    UserReport& m_report;
    HistoryDatabase& m_local;
    MeasurementRecorder& m_recorder;
    QString m_password; // in memory only
    bool m_passwordAsked = false;
    enum class PasswordTrouble
    {
        None,
        Wanted,  // the server wants a password and none was asked yet
        Refused, // the password given in this run was refused
    };
    PasswordTrouble m_passwordTrouble = PasswordTrouble::None;
    QString m_passwordError;
    bool m_passwordRefused = false; // until the settings are confirmed again
    bool m_passwordMissing = false; // the question was cancelled
    bool m_uploadScheduled = false;
    bool m_started = false;       // the first settings are applied
    bool m_switchPending = false; // another server, once no measurement runs
    bool m_uploadRunning = false;
    bool m_uploadAgain = false;
    QThread* m_uploadThread = nullptr;
    QTimer m_retryTimer;
    QTimer m_pollTimer; // while the server's announcements are not heard
    int m_retryDelayMs = 0;
    QString m_lastCause;
    QSet<int> m_said;                                       // the failures said in this run
    QList<QPair<ServerFailure, QString>> m_pendingMessages; // said once no measurement runs
    UploadWorker* m_worker = nullptr;
};
