#pragma once

#include "historydatabase.h"
#include "historyrecords.h"
#include "historywindows.h"
#include "measurementcommands.h"
#include "measurementrecorder.h"
#include "serverlink.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AthleteDialog;
class HistoryWindow;
class QWidget;
class UserReport;
struct AppSettings;

// The main window's side of the history: the laptop's database, the
// current athlete, keeping each finished measurement, the club server and
// the two windows "Athlet wählen" and "Verlauf". The work is done by
// ServerLink, MeasurementCommands and HistoryWindows; this is their owner
// and what the rest of the program talks to.
class HistoryController : public QObject
{
    Q_OBJECT
public:
    HistoryController(AppSettings& settings, UserReport& report, QWidget* window);
    ~HistoryController() override;

    // The laptop's first database file; set before startUp (tests use
    // their own). Each further club server gets a file of its own beside
    // it (DatabaseFiles).
    QString databaseFile;
    static QString defaultDatabaseFile();
    // The database file in use now.
    QString currentFile() const;

    // Opens the laptop's database and sends what waits for the server.
    void startUp();
    // The database settings may have changed: use the server they name.
    // `confirmed`: the user confirmed the settings (a refused or cancelled
    // password is asked for again).
    void applySettings(bool confirmed = true);
    // Makes the laptop's database for `server` (none: the laptop alone) the
    // one in use, and lets it take up work with that server: a server it
    // did not last work with gets everything it holds (the server takes
    // only what it lacks). Called whenever the server changes, at start too.
    void useDatabaseFor(const std::optional<DatabaseTarget>& server);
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
    // "Verlauf": the club's history read off this thread while the window
    // stays responsive (the laptop's own when the server does not answer).
    void showHistory();
    // "Verlauf" showing `athlete` with `measurement` chosen.
    void showHistoryOf(const QUuid& athlete, const QUuid& measurement);
    // "Messungen sichern…": a consistent copy of the laptop's database.
    void backUp();
    // "Zurückgestellte Messungen…": what the server refused, to send again.
    void showSetAside();

    // Corrections of a kept measurement, in the laptop's database: marked
    // invalid (or valid again), given to another athlete (asked for), or
    // evaluated again from its raw changes with another debounce time
    // (asked for, applied once the old and new jump counts are confirmed).
    // False when nothing changed. An invalid one's reason is asked for
    // (prefilled with the one it has) and kept with the mark.
    bool markInvalid(const QUuid& measurement, bool invalid);
    // A doubtful try (less sure than the settings' limit) counts after all.
    bool acceptDoubtful(const QUuid& measurement);
    // Whether a try is doubtful under the settings' limit (and not accepted).
    bool isDoubtfulTry(const MeasurementSummary& summary) const;
    // That limit (µs).
    qint32 uncertaintyLimitUs() const;
    bool giveInvalidReason(const QUuid& measurement);
    bool moveToOtherAthlete(const QUuid& measurement);
    bool evaluateAgain(const QUuid& measurement);
    // Seams for tests: the reason for an invalid one (nothing: cancelled;
    // empty: none); the athlete to move to (nothing: cancelled); the new
    // debounce time in ms (nothing: cancelled); whether to apply a new
    // evaluation with `oldJumps` and `newJumps`.
    std::function<std::optional<QString>(const QString& current)> askInvalidReason;
    std::function<std::optional<QUuid>(const QList<Athlete>&, const QUuid& current)>
        chooseOtherAthlete;
    std::function<std::optional<int>(int currentMs)> askDebounce;
    std::function<bool(int oldJumps, int newJumps, int debounceMs)> confirmEvaluation;

    const std::optional<Athlete>& athlete() const { return m_athlete; }
    // `goneElsewhere`: the athlete chosen before was merged into `athlete`
    // (none: deleted) on another laptop; no choice of the user.
    void setAthlete(const std::optional<Athlete>& athlete,
                    const std::optional<Athlete>& goneElsewhere = std::nullopt);
    // "Athlet: name", or "Athlet: –" without one.
    QString athleteText() const;
    // "Wartend: n" while a server is set, otherwise empty; with the number
    // of set-aside measurements when there are any.
    QString waitingText();
    // Why measurements wait: the last cause, and the set-aside ones, for
    // the tooltip of "Wartend".
    QString waitingToolTip();

    // The German message for a failure of the server `target`: the cause
    // and what to do about it; `detail` is the database's own words.
    static QString failureMessage(ServerFailure failure, const DatabaseTarget& target,
                                  const QString& detail);

    // Retries while measurements wait: the first after this long, each
    // further one after twice as long, at most `longestRetryMs`.
    int firstRetryMs = 2000;
    int longestRetryMs = 180000;
    // At close, the sending thread is waited for this long at most.
    int closeWaitMs = 2000;
    // How long a connection attempt to the server may take.
    int connectTimeoutSeconds = 3;
    // How long a call to the server may go without an answer.
    int answerDeadlineSeconds = 20;
    // Other laptops' changes arrive as the server announces them; while
    // its announcements are not heard they are asked for this often.
    int pollWithoutListeningMs = 30000;
    // How often the listening connection is checked (a server process
    // that stopped would announce nothing).
    int listenCheckMs = 60000;
    HistoryDatabase& local() { return m_local; }
    MeasurementRecorder& recorder() { return m_recorder; }
    AthleteDialog* athleteDialog();
    HistoryWindow* historyWindow();

    // Asks for the server password once per run; nothing when cancelled.
    // Tests replace it.
    std::function<std::optional<QString>(const DatabaseTarget&)> askPassword;
    // The backup's file name (empty: cancelled). Tests replace it.
    std::function<QString(const QString& suggested)> chooseBackupFile;
    // Whether the athletes and measurements of the server `from` go to the
    // server `to` as well, which has no database on this laptop yet.
    // Tests replace it.
    std::function<bool(const DatabaseTarget& to, const QString& from)> askCopyRows;
    // True while a measurement runs: questions and messages about the
    // server wait until it has ended.
    std::function<bool()> busy;
    // True while the sending thread works on a request.
    bool uploading() const { return m_link.uploading(); }

public slots:
    // Asks the sending thread to send what waits for the server (at start,
    // after each measurement, after the settings and when "Verlauf" opens).
    void upload();

signals:
    void statusChanged();
    // Another athlete (or none) is chosen; sameAthlete: the chosen one was
    // edited (here or on another laptop), and shows its new name;
    // goneElsewhere: the one chosen before was merged or deleted on another
    // laptop, and the choice followed (the results shown stay).
    void athleteChanged(bool sameAthlete = false,
                        const std::optional<Athlete>& goneElsewhere = std::nullopt);
    // "In Serie laden": a series of the history and the name of its athlete
    // (empty without one).
    void loadSeries(const MeasurementRecord& series, const QString& athleteName);
    // A kept measurement was corrected: windows showing it read again.
    void measurementCorrected(const QUuid& measurement);
    // The sending thread has answered a request (tests wait for it).
    void uploadFinished();
    // Changes of other laptops were taken over from the server (after the
    // chosen athlete followed them): windows showing the history read again.
    void serverChangesTaken();
    // Another database is in use (another server was chosen): its athlete
    // at hand and testing day are read, windows read it afresh.
    void databaseSwitched();

private:
    // After the server's changes were taken over: the chosen athlete and an
    // open "Athlet wählen" follow them.
    void followServerChanges();
    // Closes the database in use (asking whether a server new to this
    // laptop gets its rows) and opens `file` for `server`.
    void switchTo(const QString& file, const std::optional<DatabaseTarget>& server);
    // Asks whether `server`, which has no database here yet, gets the rows
    // of the one in use (at start: of the first one), and copies them.
    void offerCopy(const QString& file, const DatabaseTarget& server);
    // The question askCopyRows asks outside the tests.
    static bool askCopyRowsDialog(QWidget* parent, const DatabaseTarget& to, const QString& from);

    AppSettings& m_settings;
    UserReport& m_report;
    QWidget* m_window;
    HistoryDatabase m_local;
    QString m_currentFile; // also while it cannot be opened
    MeasurementRecorder m_recorder;
    std::optional<Athlete> m_athlete;
    // After m_local and m_recorder, which they use: destroyed before them.
    ServerLink m_link;
    MeasurementCommands m_commands;
    HistoryWindows m_windows;
};
