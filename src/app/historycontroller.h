#pragma once

#include "historydatabase.h"
#include "historyrecords.h"
#include "measurementrecorder.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>

class AthleteDialog;
class HistoryWindow;
class QWidget;
class UploadWorker;
class UserReport;
struct AppSettings;

// The main window's side of the history: the laptop's database, the
// current athlete, keeping each finished measurement, the club server and
// the two windows "Athlet wählen" and "Verlauf".
class HistoryController : public QObject
{
    Q_OBJECT
public:
    HistoryController(AppSettings& settings, UserReport& report, QWidget* window);
    ~HistoryController() override;

    // The laptop's database file; set before startUp (tests use their own).
    QString databaseFile;
    static QString defaultDatabaseFile();

    // Opens the laptop's database and sends what waits for the server.
    void startUp();
    // The database settings may have changed: use the server they name.
    // A server chosen now also gets the measurements kept before (not at
    // start, where the queue already holds what it lacks).
    void applySettings(bool sendEarlier = true);
    // Keeps a finished measurement at once for `athlete` (the one chosen at
    // its Start; none: without athlete); a write failure is reported and the
    // measurement held for the next attempt. The server gets it from the
    // sending thread, without holding the window.
    bool keep(MeasurementRecord record, const std::optional<Athlete>& athlete);
    // The same for the athlete chosen now.
    bool keep(const MeasurementRecord& record) { return keep(record, m_athlete); }
    // Writes what is still held; at close. False when something stays unwritten.
    bool flush();

    void chooseAthlete();
    void showHistory();

    const std::optional<Athlete>& athlete() const { return m_athlete; }
    void setAthlete(const std::optional<Athlete>& athlete);
    // "Athlet: name", or "Athlet: –" without one.
    QString athleteText() const;
    // "Wartend: n" while a server is set, otherwise empty.
    QString waitingText();

    HistoryDatabase& local() { return m_local; }
    MeasurementRecorder& recorder() { return m_recorder; }
    AthleteDialog* athleteDialog();
    HistoryWindow* historyWindow();

    // Asks for the server password once per run; nothing when cancelled.
    // Tests replace it.
    std::function<std::optional<QString>(const DatabaseTarget&)> askPassword;
    // True while a measurement runs: questions and messages about the
    // server wait until it has ended.
    std::function<bool()> busy;
    // True while the sending thread works on a request.
    bool uploading() const { return m_uploadRunning; }

public slots:
    // Asks the sending thread to send what waits for the server (at start,
    // after each measurement, after the settings and when "Verlauf" opens).
    void upload();

signals:
    void statusChanged();
    // Another athlete (or none) is chosen.
    void athleteChanged();
    // "In Serie laden": a series of the history and the name of its athlete
    // (empty without one).
    void loadSeries(const MeasurementRecord& series, const QString& athleteName);
    // The sending thread has answered a request (tests wait for it).
    void uploadFinished();

private:
    std::optional<DatabaseTarget> serverTarget() const;
    // Hands the server, with the password known now, to the sending thread.
    void passServerToWorker();
    void uploaded(bool complete, const QString& error);
    // A password question or refusal that came during a measurement, now.
    void settlePassword();
    // The club server's history for "Verlauf", on this thread; false when
    // it does not answer.
    bool openServerView();

    AppSettings& m_settings;
    UserReport& m_report;
    QWidget* m_window;
    HistoryDatabase m_local;
    MeasurementRecorder m_recorder;
    std::optional<Athlete> m_athlete;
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
    bool m_uploadScheduled = false;
    bool m_uploadRunning = false;
    bool m_uploadAgain = false;
    bool m_reloadHistoryAfterUpload = false;
    HistoryDatabase m_serverView; // the club's history for "Verlauf"
    QThread m_uploadThread;
    UploadWorker* m_worker = nullptr;
    AthleteDialog* m_athleteDialog = nullptr;
    HistoryWindow* m_historyWindow = nullptr;
};
