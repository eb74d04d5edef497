/*
 * Owns the laptop's database and the chosen athlete, and joins the server link, the corrections
 * and the history windows around them. Most calls pass straight to one of these helpers, whose
 * signals come back through this object so that the rest of the program listens in one place. The
 * logic kept here is choosing the database file for a server, switching between files, and making
 * the chosen athlete follow changes. startUp() opens the database before it starts the link, and a
 * switch writes held measurements before it closes the old file.
 */
#include "historycontroller.h"

#include "appsettings.h"
#include "databasefiles.h"
#include "userreport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QWidget>

// Members are built in the order the class declares them. The constructor of m_windows already
// calls local() and recorder() on this object, so m_local and m_recorder have to stay declared
// before the three helpers.
HistoryController::HistoryController(AppSettings& settings, UserReport& report, QWidget* window)
    : QObject(window), databaseFile(defaultDatabaseFile()), m_settings(settings), m_report(report),
      m_window(window), m_recorder(m_local), m_link(*this, settings, report),
      m_commands(*this, m_link, settings, report), m_windows(*this, m_link, report, window)
{
    askPassword = [this](const DatabaseTarget& target) {
        return ServerLink::askPasswordDialog(m_window, target);
    };
    chooseBackupFile = [this](const QString& suggested) {
        return HistoryWindows::askBackupFile(m_window, suggested);
    };
    askCopyRows = [this](const DatabaseTarget& to, const QString& from) {
        return askCopyRowsDialog(m_window, to, from);
    };
    // The corrections are asked for from "Verlauf" or "Testtag": their
    // questions go on top of the window asking.
    auto asking = [this]() -> QWidget* {
        // Looked up when the question is asked, not when the function is set, so the window in
        // front at that moment becomes the parent.
        QWidget* active = QApplication::activeWindow();
        return active ? active : m_window;
    };
    askInvalidReason = [asking](const QString& current) {
        return MeasurementCommands::askInvalidReason(asking(), current);
    };
    chooseOtherAthlete = [asking](const QList<Athlete>& athletes, const QUuid& current) {
        return MeasurementCommands::askOtherAthlete(asking(), athletes, current);
    };
    askDebounce = [this, asking](int currentMs) {
        return MeasurementCommands::askDebounce(asking(), currentMs, m_settings.PrellSerie);
    };
    confirmEvaluation = [asking](int oldJumps, int newJumps, int debounceMs) {
        return MeasurementCommands::confirmEvaluation(asking(), oldJumps, newJumps, debounceMs);
    };
    connect(&m_link, &ServerLink::statusChanged, this, &HistoryController::statusChanged);
    connect(&m_link, &ServerLink::uploadFinished, this, &HistoryController::uploadFinished);
    // Not passed on directly like the signals above: followServerChanges() first updates the
    // chosen athlete and then emits serverChangesTaken, so receivers never read the figures of an
    // outdated choice.
    connect(&m_link, &ServerLink::serverChangesTaken, this,
            &HistoryController::followServerChanges);
    connect(&m_link, &ServerLink::sentCompletely, &m_windows, &HistoryWindows::sentCompletely);
    connect(&m_commands, &MeasurementCommands::statusChanged, this,
            &HistoryController::statusChanged);
    connect(&m_commands, &MeasurementCommands::corrected, this,
            &HistoryController::measurementCorrected);
    connect(&m_windows, &HistoryWindows::statusChanged, this, &HistoryController::statusChanged);
}

HistoryController::~HistoryController()
{
    // Ended here, while this object, closeWaitMs with it, is still whole.
    m_link.close();
}

QString HistoryController::defaultDatabaseFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("verlauf.sqlite"));
}

// An open database names its own file. While closed, the file last switched to counts, and before
// the first switch databaseFile does. The history windows use this to try opening the database
// again later.
QString HistoryController::currentFile() const
{
    if (m_local.isOpen())
        return m_local.target().sqliteFile;
    return m_currentFile.isEmpty() ? databaseFile : m_currentFile;
}

void HistoryController::startUp()
{
    // Without the driver no file is opened, yet the link is still started and the settings applied
    // below.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        m_report.error(tr("Der Datenbanktreiber für SQLite fehlt (Paket libqt6sql6-sqlite). "
                          "Messungen werden nicht gespeichert."));
    } else {
        // The database of the server the settings name, as if chosen now.
        useDatabaseFor(m_link.serverTarget());
    }
    // Created here, once the tests have chosen their database file.
    m_link.start(currentFile());
    applySettings(false);
}

void HistoryController::applySettings(bool confirmed)
{
    m_link.applySettings(confirmed);
}

bool HistoryController::askCopyRowsDialog(QWidget* parent, const DatabaseTarget& to,
                                          const QString& from)
{
    QMessageBox box(QMessageBox::Question, tr("Anderer Vereinsserver"),
                    tr("Dieser Rechner hat noch keinen Verlauf für den Vereinsserver %1.\n\n"
                       "Sollen die Athleten und Messungen des bisherigen Servers %2 auf %1 "
                       "kopiert werden?\n\nOhne Kopie beginnt dieser Rechner für %1 mit dem, "
                       "was der Server hat; der Verlauf von %2 bleibt auf diesem Rechner und ist "
                       "wieder da, sobald %2 gewählt wird.")
                        .arg(to.description(), from),
                    QMessageBox::NoButton, parent);
    QPushButton* copy = box.addButton(tr("Kopieren"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(tr("Nicht kopieren"), QMessageBox::RejectRole);
    copy->setAccessibleName(copy->text());
    keep->setAccessibleName(keep->text());
    // "Nicht kopieren" is the default and the reject button, so Enter or Escape copies nothing;
    // only a click on the copy button returns true.
    box.setDefaultButton(keep);
    box.exec();
    return box.clickedButton() == copy;
}

// Finds the file for the server, switches if it is not the one open, then lets the database take
// up work under the server's key. If no file can be determined, the error is reported and the
// database in use stays as it is.
void HistoryController::useDatabaseFor(const std::optional<DatabaseTarget>& server)
{
    const DatabaseFiles files(databaseFile);
    const QString key = server ? MeasurementRecorder::serverKey(*server) : QString();
    QString error;
    QString file = currentFile();
    if (server) {
        const std::optional<QString> own = files.fileFor(key, &error);
        if (!own) {
            m_report.error(error);
            return;
        }
        // Without a server an open database simply stays in use. Only while none is open, as at
        // start, is a file looked up, with the help of the server the settings still name.
        file = *own;
    } else if (!m_local.isOpen()) {
        const std::optional<DatabaseTarget> named = m_link.namedServer();
        file = files.fileWithoutServer(named ? MeasurementRecorder::serverKey(*named) : QString());
    }
    // A closed database is opened even when the file is unchanged, which makes a later call a new
    // attempt after a failed one.
    if (!m_local.isOpen() || file != currentFile())
        switchTo(file, server);
    if (!m_local.isOpen())
        return;
    bool queued = false;
    // Runs even when no switch was needed, since the same file may now work with another server or
    // with none; the key is then empty.
    if (!DatabaseFiles::takeUp(m_local, key, &queued, &error))
        m_report.error(error);
}

void HistoryController::offerCopy(const QString& file, const DatabaseTarget& server)
{
    // From the database in use; at start, from the first one.
    HistoryDatabase first;
    // With nothing open, the first file has to exist and open, otherwise there is nothing to copy
    // from and no question appears.
    if (!m_local.isOpen() &&
        (!QFileInfo::exists(databaseFile) || !first.open(DatabaseTarget::sqlite(databaseFile))))
        return;
    HistoryDatabase& from = m_local.isOpen() ? m_local : first;
    const std::optional<QStringList> servers = DatabaseFiles::serversOf(from);
    const std::optional<bool> rows = DatabaseFiles::holdsRows(from);
    // The question stands last in the condition, so the user is asked only when the source names
    // at least one server and holds rows. A failed lookup counts as nothing to offer.
    if (!servers || servers->isEmpty() || !rows || !*rows ||
        !askCopyRows(server, servers->join(QStringLiteral(", "))))
        return;
    QString error;
    if (!DatabaseFiles::copyRowsTo(from, file, &error))
        m_report.error(error);
}

// Everything needed from the old database is read before it closes: the held measurements are
// flushed, then the waiting changes are counted, so that the count includes what the flush just
// queued, and the server names are kept for the message at the end.
void HistoryController::switchTo(const QString& file, const std::optional<DatabaseTarget>& server)
{
    const bool switching = m_local.isOpen();
    QString from;
    int leftWaiting = 0;
    if (switching) {
        // Measurements held in memory belong to the database of their start.
        m_recorder.flush();
        // A negative length counts as nothing waiting.
        leftWaiting = std::max(0, m_local.uploadQueueLength());
        const std::optional<QStringList> servers = DatabaseFiles::serversOf(m_local);
        from = servers ? servers->join(QStringLiteral(", ")) : QString();
    }
    // A server new to this laptop may get the rows of the one before.
    if (server && !QFileInfo::exists(file))
        offerCopy(file, *server);
    // The copy offer above has to come before this: it reads from the database still open, and its
    // test for a missing file would fail once opening had created that file.
    m_local.close();
    // Set before opening, so that currentFile() names the new file even if open() fails.
    m_currentFile = file;
    if (!m_local.open(DatabaseTarget::sqlite(file)))
        m_report.error(tr("Der Verlauf ist nicht verfügbar; Messungen werden im Speicher "
                          "gehalten.\n\n%1")
                           .arg(m_local.lastError()));
    // The link follows to the new file even after a failed open. At start the work ends here,
    // without the signals and messages of a switch.
    m_link.useLocalFile(file);
    if (!switching)
        return;
    // The athlete at hand was one of the other database's; the new one's
    // comes with its testing day (without a signal before, which would
    // store "nobody" as the new database's athlete at hand).
    m_athlete.reset();
    m_windows.followServerChanges();
    emit databaseSwitched();
    // A receiver of databaseSwitched may already have set the new database's athlete through
    // setAthlete(), which emits both signals itself. They are sent here only if nobody was chosen.
    if (!m_athlete) {
        emit statusChanged();
        emit athleteChanged(false);
    }
    // One waiting change and several have separate texts; with none waiting, or no known server
    // name, nothing is said.
    if (leftWaiting == 1 && !from.isEmpty())
        m_report.message(tr("Eine Änderung für den Vereinsserver %1 wartet weiter auf diesem "
                            "Rechner; sie wird gesendet, sobald %1 wieder gewählt ist.")
                             .arg(from));
    else if (leftWaiting > 1 && !from.isEmpty())
        m_report.message(tr("%1 Änderungen für den Vereinsserver %2 warten weiter auf diesem "
                            "Rechner; sie werden gesendet, sobald %2 wieder gewählt ist.")
                             .arg(leftWaiting)
                             .arg(from));
}

bool HistoryController::keep(MeasurementRecord record, const std::optional<Athlete>& athlete)
{
    return m_commands.keep(std::move(record), athlete);
}

bool HistoryController::flush()
{
    return m_recorder.flush();
}

void HistoryController::upload()
{
    m_link.upload();
}

QString HistoryController::failureMessage(ServerFailure failure, const DatabaseTarget& target,
                                          const QString& detail)
{
    return ServerLink::failureMessage(failure, target, detail);
}

void HistoryController::setAthlete(const std::optional<Athlete>& athlete,
                                   const std::optional<Athlete>& goneElsewhere)
{
    // Nobody counts as the null id. Going from nobody to nobody is therefore no change, and the
    // same id with different data, such as a new name, is an edit; both leave "other" false.
    const bool other = (m_athlete ? m_athlete->id : QUuid()) != (athlete ? athlete->id : QUuid());
    const bool edited = !other && athlete && *athlete != *m_athlete;
    // Stored before the signals, so receivers asking athlete() get the new choice. statusChanged
    // goes out even when nothing differs, athleteChanged only for another or an edited athlete.
    m_athlete = athlete;
    emit statusChanged();
    if (other || edited)
        emit athleteChanged(edited, goneElsewhere);
}

QString HistoryController::athleteText() const
{
    return tr("Athlet: %1").arg(m_athlete ? m_athlete->name : tr("–"));
}

QString HistoryController::waitingText()
{
    return m_link.waitingText();
}

QString HistoryController::waitingToolTip()
{
    return m_link.waitingToolTip();
}

AthleteDialog* HistoryController::athleteDialog()
{
    // Fetch the dialog through here each time: the call also refreshes whether its changes are
    // queued for a server.
    return m_windows.athleteDialog();
}

void HistoryController::chooseAthlete()
{
    // An accepted choice comes back through setAthlete(), a cancelled one leaves the athlete as it
    // was.
    m_windows.chooseAthlete();
}

void HistoryController::followServerChanges()
{
    if (m_athlete) {
        // The chosen athlete may have been renamed, merged or deleted elsewhere.
        if (const std::optional<Athlete> now = m_local.athlete(m_athlete->id)) {
            // An unchanged athlete is not set again, which spares receivers a needless signal.
            if (*now != *m_athlete)
                setAthlete(now);
        } else if (m_local.mergedInto(m_athlete->id)) {
            // Through every merge to the athlete kept; none when deleted.
            const Athlete gone = *m_athlete;
            // No athlete found here becomes the null id, and the choice then falls back to nobody.
            // If the database has neither the athlete nor a merge entry for it, this branch is not
            // reached and the choice stays.
            const QUuid kept = m_local.athleteHere(gone.id).value_or(QUuid());
            setAthlete(kept.isNull() ? std::nullopt : m_local.athlete(kept), gone);
        }
    }
    // Comes after the athlete is settled, because the open windows and the receivers of the signal
    // read again from here on.
    m_windows.followServerChanges();
    emit serverChangesTaken();
}

HistoryWindow* HistoryController::historyWindow()
{
    return m_windows.historyWindow();
}

void HistoryController::showHistory()
{
    // Returns only once the window is closed; an event loop runs meanwhile, so signals and slots
    // of this object can be called before it comes back.
    m_windows.showHistory();
}

void HistoryController::showHistoryOf(const QUuid& athlete, const QUuid& measurement)
{
    m_windows.showHistoryOf(athlete, measurement);
}

bool HistoryController::markInvalid(const QUuid& measurement, bool invalid)
{
    return m_commands.markInvalid(measurement, invalid);
}

bool HistoryController::acceptDoubtful(const QUuid& measurement)
{
    return m_commands.acceptDoubtful(measurement);
}

qint32 HistoryController::uncertaintyLimitUs() const
{
    // Read from the settings on each call, so a changed limit applies from the next question on.
    return m_settings.Messunsicherheit;
}

bool HistoryController::isDoubtfulTry(const MeasurementSummary& summary) const
{
    return IsDoubtfulTry(summary, m_settings.Messunsicherheit);
}

bool HistoryController::giveInvalidReason(const QUuid& measurement)
{
    return m_commands.giveInvalidReason(measurement);
}

bool HistoryController::moveToOtherAthlete(const QUuid& measurement)
{
    return m_commands.moveToOtherAthlete(measurement);
}

bool HistoryController::evaluateAgain(const QUuid& measurement)
{
    return m_commands.evaluateAgain(measurement);
}

void HistoryController::backUp()
{
    m_windows.backUp();
}

void HistoryController::showSetAside()
{
    // The list runs as a modal dialog; when it closes, statusChanged comes back through m_windows
    // so that the waiting text can be refreshed.
    m_windows.showSetAside();
}
