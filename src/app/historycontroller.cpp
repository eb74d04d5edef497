#include "historycontroller.h"

#include "appsettings.h"
#include "athletedialog.h"
#include "historywindow.h"
#include "leftbehindthreads.h"
#include "reevaluation.h"
#include "serverhistorysource.h"
#include "setasidedialog.h"
#include "uploadworker.h"
#include "userreport.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace {

// Names libpq's password file when libpq ignores it, else nothing.
QString ignoredPasswordFileNote()
{
    const QString file = IgnoredPasswordFile();
    if (file.isEmpty())
        return QString();
    return HistoryController::tr("\n\nDie Passwortdatei %1 wird nicht gelesen, weil andere "
                                 "Benutzer sie lesen dürfen. Abhilfe: chmod 600 %1")
        .arg(QDir::toNativeSeparators(file));
}

} // namespace

HistoryController::HistoryController(AppSettings& settings, UserReport& report, QWidget* window)
    : QObject(window), databaseFile(defaultDatabaseFile()), m_settings(settings), m_report(report),
      m_window(window), m_recorder(m_local)
{
    askPassword = [this](const DatabaseTarget& target) -> std::optional<QString> {
        bool ok = false;
        const QString password = QInputDialog::getText(
            m_window, tr("Datenbank"),
            tr("Passwort für %1 (wird nicht gespeichert):").arg(target.description()) +
                ignoredPasswordFileNote(),
            QLineEdit::Password, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return password;
    };
    chooseBackupFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(m_window, tr("Messungen sichern"), suggested,
                                            tr("Verlaufsdatenbank (*.sqlite)"));
    };
    // The corrections are asked for from "Verlauf" or "Testtag": their
    // questions go on top of the window asking.
    auto asking = [this]() -> QWidget* {
        QWidget* active = QApplication::activeWindow();
        return active ? active : m_window;
    };
    chooseOtherAthlete = [asking](const QList<Athlete>& athletes,
                                  const QUuid& current) -> std::optional<QUuid> {
        QStringList names;
        int currentRow = 0;
        for (const Athlete& athlete : athletes) {
            if (athlete.id == current)
                currentRow = int(names.size());
            names << athlete.name;
        }
        if (names.isEmpty())
            return std::nullopt;
        QInputDialog dialog(asking());
        dialog.setWindowTitle(tr("Anderem Athleten zuordnen"));
        dialog.setLabelText(tr("Die Messung gehört zu:"));
        dialog.setComboBoxItems(names);
        dialog.setComboBoxEditable(false);
        dialog.setTextValue(names[currentRow]);
        // Wide enough for its title, which a window manager would shorten.
        dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 160);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return athletes[names.indexOf(dialog.textValue())].id;
    };
    askDebounce = [this, asking](int currentMs) -> std::optional<int> {
        bool ok = false;
        const int ms = QInputDialog::getInt(
            asking(), tr("Neu auswerten"),
            tr("Prellzeit für die neue Auswertung [ms] (bisher %1 ms):").arg(currentMs),
            currentMs > 0 ? currentMs : m_settings.PrellSerie, 0, 1000, 1, &ok);
        if (!ok)
            return std::nullopt;
        return ms;
    };
    confirmEvaluation = [asking](int oldJumps, int newJumps, int debounceMs) {
        return QMessageBox::question(
                   asking(), tr("Neu auswerten"),
                   tr("Bisher %1 Sprünge, mit %2 ms Prellzeit %3 Sprünge. Die neue Auswertung "
                      "übernehmen? Die Rohdaten bleiben erhalten.")
                       .arg(oldJumps)
                       .arg(debounceMs)
                       .arg(newJumps),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &HistoryController::upload);
}

HistoryController::~HistoryController()
{
    m_retryTimer.stop();
    if (!m_uploadThread)
        return;
    // The worker goes with its thread, on that thread, after the attempt
    // in hand. A server that stopped answering on an open connection could
    // hold that attempt for long: the program ends after a short wait all
    // the same, as the measurements wait in the laptop's file.
    m_uploadThread->quit();
    if (m_uploadThread->wait(std::max(0, closeWaitMs))) {
        delete m_uploadThread;
    } else {
        connect(m_uploadThread, &QThread::finished, m_uploadThread, &QObject::deleteLater);
        LeftBehindThreads::add(m_uploadThread);
    }
}

QString HistoryController::defaultDatabaseFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("verlauf.sqlite"));
}

void HistoryController::startUp()
{
    // Created here, once the tests have chosen their database file.
    m_worker = new UploadWorker(databaseFile);
    m_uploadThread = new QThread;
    m_worker->moveToThread(m_uploadThread);
    connect(m_uploadThread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &UploadWorker::uploaded, this, &HistoryController::uploaded,
            Qt::QueuedConnection);
    m_uploadThread->start();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        m_report.error(tr("Der Datenbanktreiber für SQLite fehlt (Paket libqt6sql6-sqlite). "
                          "Messungen werden nicht gespeichert."));
    else if (!m_local.open(DatabaseTarget::sqlite(databaseFile)))
        m_report.error(tr("Der Verlauf ist nicht verfügbar; Messungen werden im Speicher "
                          "gehalten.\n\n%1")
                           .arg(m_local.lastError()));
    applySettings(false);
}

std::optional<DatabaseTarget> HistoryController::serverTarget() const
{
    const DatabaseSettings& database = m_settings.Datenbank;
    if (!database.server)
        return std::nullopt;
    DatabaseTarget target;
    target.kind = DatabaseTarget::Kind::PostgreSQL;
    target.host = database.host;
    target.port = database.port;
    target.databaseName = database.name;
    target.user = database.user;
    target.password = m_password;
    target.connectTimeoutSeconds = connectTimeoutSeconds;
    return target;
}

void HistoryController::applySettings(bool sendEarlier)
{
    const std::optional<DatabaseTarget> target = serverTarget();
    const std::optional<DatabaseTarget>& current = m_recorder.server();
    const bool changed =
        target.has_value() != current.has_value() ||
        (target &&
         (target->host != current->host || target->port != current->port ||
          target->databaseName != current->databaseName || target->user != current->user));
    if (changed) {
        m_recorder.setServer(target);
        // Everything kept so far goes to a newly chosen server as well.
        if (sendEarlier && target && m_local.isOpen())
            m_local.queueAllForUpload();
        m_passwordAsked = false;
        m_passwordRefused = false;
        m_passwordMissing = false;
        m_passwordTrouble = PasswordTrouble::None;
        m_password.clear();
        m_lastCause.clear();
        m_retryDelayMs = 0;
    }
    // Confirming the settings after a refused or cancelled password asks again.
    if (sendEarlier && (m_passwordRefused || m_passwordMissing)) {
        m_passwordAsked = false;
        m_passwordRefused = false;
        m_passwordMissing = false;
    }
    passServerToWorker();
    upload();
}

void HistoryController::passServerToWorker()
{
    if (!m_worker)
        return;
    const std::optional<DatabaseTarget> target = serverTarget();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, target] { worker->setServer(target); }, Qt::QueuedConnection);
}

bool HistoryController::keep(MeasurementRecord record, const std::optional<Athlete>& athlete)
{
    record.athleteId = athlete ? athlete->id : QUuid();
    // A series brings the settings of its Start; the others are timed now.
    if (record.kind != MeasurementKind::Series) {
        record.prellSerie = m_settings.PrellSerie;
        record.zeitSerie = m_settings.ZeitSerie;
    }
    const bool written = m_recorder.record(record);
    if (!written)
        m_report.error(m_recorder.lastError());
    // The server is asked once the results are on the screen.
    if (m_recorder.server() && !m_uploadScheduled) {
        m_uploadScheduled = true;
        QTimer::singleShot(0, this, &HistoryController::upload);
    }
    emit statusChanged();
    return written;
}

bool HistoryController::flush()
{
    return m_recorder.flush();
}

void HistoryController::upload()
{
    m_uploadScheduled = false;
    m_retryTimer.stop();
    if (!m_recorder.server() || !m_worker) {
        emit statusChanged();
        return;
    }
    // Held measurements go into the local queue first.
    m_recorder.flush();
    settlePassword();
    if (m_uploadRunning) {
        m_uploadAgain = true;
    } else {
        m_uploadRunning = true;
        QMetaObject::invokeMethod(m_worker, &UploadWorker::upload, Qt::QueuedConnection);
    }
    emit statusChanged();
}

void HistoryController::uploaded(const UploadResult& result)
{
    m_uploadRunning = false;
    const std::optional<DatabaseTarget> target = m_recorder.server();
    if (result.complete) {
        m_passwordTrouble = PasswordTrouble::None;
        m_lastCause.clear();
        if (result.pulled > 0)
            followServerChanges();
        if (result.restoredServer && target)
            sayOnce(ServerFailure::None,
                    tr("Der Vereinsserver %1 hat einen älteren Stand als zuletzt gesehen; er "
                       "wurde wohl aus einer Sicherung zurückgespielt. Dieser Rechner hat ihm "
                       "gesendet, was ihm fehlte; Gelöschtes bleibt gelöscht.")
                        .arg(target->description()));
        if (m_reloadHistoryAfterUpload && m_historyWindow && m_historyWindow->isVisible() &&
            m_serverView)
            // After this slot: reading the server waits in an event loop of its own.
            QTimer::singleShot(0, m_historyWindow, [this] {
                if (m_serverView && !m_serverView->waiting() && m_historyWindow->isVisible())
                    m_historyWindow->reload(m_historyWindow->shownAthlete());
            });
        m_reloadHistoryAfterUpload = false;
        if (result.setAside > 0 && target) {
            m_lastCause = failureMessage(ServerFailure::ItemRefused, *target, result.error);
            sayOnce(ServerFailure::ItemRefused, m_lastCause);
        }
    } else if (ServerWantsPassword(result.error)) {
        if (!m_passwordAsked) {
            m_passwordTrouble = PasswordTrouble::Wanted;
        } else if (!m_password.isEmpty()) {
            m_passwordTrouble = PasswordTrouble::Refused;
            m_passwordError = result.error;
        } else if (target) {
            // Asked before in this run: refused then, or not given.
            const ServerFailure failure = m_passwordRefused ? ServerFailure::PasswordRefused
                                                            : ServerFailure::PasswordMissing;
            m_lastCause = failureMessage(failure, *target, QString());
            if (m_passwordMissing)
                sayOnce(ServerFailure::PasswordMissing, m_lastCause);
        }
    } else if (target) {
        m_lastCause = failureMessage(result.failure, *target, result.error);
        if (result.failure != ServerFailure::Unreachable)
            sayOnce(result.failure, m_lastCause);
    }
    const bool again = m_uploadAgain || m_passwordTrouble == PasswordTrouble::Wanted;
    m_uploadAgain = false;
    if (again && !(busy && busy()))
        upload();
    else
        settlePassword();
    sayPending();
    if (!m_uploadRunning)
        scheduleRetry(!result.complete || m_recorder.waitingForServer() > 0);
    emit statusChanged();
    emit uploadFinished();
}

void HistoryController::scheduleRetry(bool waiting)
{
    if (!waiting || !m_recorder.server()) {
        m_retryDelayMs = 0;
        m_retryTimer.stop();
        return;
    }
    // Seconds at first, then less and less often, at most every few minutes.
    m_retryDelayMs = m_retryDelayMs == 0 ? firstRetryMs
                                         : std::min(longestRetryMs, m_retryDelayMs * 2);
    m_retryTimer.start(m_retryDelayMs);
}

void HistoryController::sayOnce(ServerFailure failure, const QString& text)
{
    if (m_said.contains(int(failure)))
        return;
    m_said.insert(int(failure));
    m_pendingMessages.append({failure, text});
}

void HistoryController::sayPending()
{
    if (busy && busy())
        return;
    while (!m_pendingMessages.isEmpty()) {
        const auto [failure, text] = m_pendingMessages.takeFirst();
        // No failure (a restored server taken care of): told, not an error.
        if (failure == ServerFailure::None)
            m_report.message(text);
        else
            m_report.error(text);
    }
}

QString HistoryController::failureMessage(ServerFailure failure, const DatabaseTarget& target,
                                          const QString& detail)
{
    const QString server = target.description();
    const QString waits = tr("Die Messungen warten auf diesem Rechner.");
    QString text;
    switch (failure) {
    case ServerFailure::None:
    case ServerFailure::Unreachable:
        text = tr("Der Vereinsserver %1 ist nicht erreichbar. %2 Plenvik versucht es "
                  "selbständig wieder.")
                   .arg(server, waits);
        break;
    case ServerFailure::DriverMissing:
        return tr("Der Datenbanktreiber für PostgreSQL fehlt. Bitte das Paket libqt6sql6-psql "
                  "installieren (sudo apt install libqt6sql6-psql) und Plenvik neu starten. %1")
            .arg(waits);
    case ServerFailure::DatabaseMissing:
        text = tr("Auf dem Vereinsserver gibt es die Datenbank „%1“ nicht. Bitte unter "
                  "„Optionen → Einstellungen → Datenbank“ den Namen prüfen oder die Datenbank "
                  "auf dem Server anlegen (createdb). %2")
                   .arg(target.databaseName, waits);
        break;
    case ServerFailure::NewerSchema:
        text = tr("Die Datenbank des Vereinsservers %1 stammt von einer neueren "
                  "Programmversion. Bitte das Programm aktualisieren. %2")
                   .arg(server, waits);
        break;
    case ServerFailure::PasswordMissing:
        text = tr("Kein Passwort eingegeben: Der Vereinsserver %1 verlangt ein Passwort. %2 "
                  "Nach „Optionen → Einstellungen“ und „Ok“ fragt Plenvik erneut nach dem "
                  "Passwort.")
                   .arg(server, waits) +
               ignoredPasswordFileNote();
        break;
    case ServerFailure::PasswordRefused:
        text = tr("Der Vereinsserver %1 hat das Passwort abgelehnt. %2 Nach „Optionen → "
                  "Einstellungen“ und „Ok“ fragt Plenvik erneut nach dem Passwort.")
                   .arg(server, waits) +
               ignoredPasswordFileNote();
        break;
    case ServerFailure::PermissionDenied:
        text = tr("Der Benutzer „%1“ hat auf dem Vereinsserver nicht die nötigen Rechte. Bitte "
                  "auf dem Server die Datenbank diesem Benutzer geben (createdb --owner) oder "
                  "ihm die Rechte erteilen (GRANT). %2")
                   .arg(target.user, waits);
        break;
    case ServerFailure::ItemRefused:
        return tr("Der Vereinsserver %1 hat eine Messung abgelehnt: %2\n\nSie ist "
                  "zurückgestellt; die anderen Messungen werden weiter gesendet. „Athleten → "
                  "Zurückgestellte Messungen…“ zeigt sie mit dem Grund und sendet sie erneut.")
            .arg(server, detail);
    case ServerFailure::Other:
        text = tr("Der Vereinsserver %1 hat einen Fehler gemeldet. %2").arg(server, waits);
        break;
    }
    return detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail;
}

void HistoryController::settlePassword()
{
    if (m_passwordTrouble == PasswordTrouble::None || (busy && busy()))
        return;
    const PasswordTrouble trouble = m_passwordTrouble;
    m_passwordTrouble = PasswordTrouble::None;
    if (!m_recorder.server())
        return;
    if (trouble == PasswordTrouble::Wanted) {
        if (m_passwordAsked)
            return;
        m_passwordAsked = true;
        if (const std::optional<QString> password = askPassword(*m_recorder.server())) {
            m_password = *password;
            m_recorder.setServer(serverTarget());
            passServerToWorker();
        } else {
            // Cancelled: said once; "Ok" in the settings asks again.
            m_passwordMissing = true;
            m_lastCause = failureMessage(ServerFailure::PasswordMissing, *m_recorder.server(),
                                         QString());
            sayOnce(ServerFailure::PasswordMissing, m_lastCause);
            sayPending();
        }
        return;
    }
    // Refused: forgotten, said once; the measurements wait here.
    m_password.clear();
    m_passwordRefused = true;
    m_recorder.setServer(serverTarget());
    passServerToWorker();
    m_lastCause =
        failureMessage(ServerFailure::PasswordRefused, *m_recorder.server(), m_passwordError);
    m_report.error(m_lastCause);
}

void HistoryController::setAthlete(const std::optional<Athlete>& athlete)
{
    const bool other = (m_athlete ? m_athlete->id : QUuid()) != (athlete ? athlete->id : QUuid());
    const bool edited = !other && athlete && *athlete != *m_athlete;
    m_athlete = athlete;
    emit statusChanged();
    if (other || edited)
        emit athleteChanged(edited);
}

QString HistoryController::athleteText() const
{
    return tr("Athlet: %1").arg(m_athlete ? m_athlete->name : tr("–"));
}

QString HistoryController::waitingText()
{
    if (!m_recorder.server())
        return QString();
    const QString waiting = tr("Wartend: %1").arg(m_recorder.waitingForServer());
    const int setAside = m_local.isOpen() ? m_local.setAsideCount() : 0;
    return setAside > 0 ? tr("%1, zurückgestellt: %2").arg(waiting).arg(setAside) : waiting;
}

QString HistoryController::waitingToolTip()
{
    if (!m_recorder.server())
        return QString();
    QString text = m_lastCause.isEmpty() ? tr("Messungen, die der Vereinsserver noch nicht hat.")
                                         : tr("Letzte Ursache: %1").arg(m_lastCause);
    const int setAside = m_local.isOpen() ? m_local.setAsideCount() : 0;
    if (setAside > 0)
        text += QStringLiteral("\n\n") +
                tr("Zurückgestellt: %1 (vom Server abgelehnt). „Athleten → Zurückgestellte "
                   "Messungen…“ zeigt den Grund und sendet sie erneut.")
                    .arg(setAside);
    return text;
}

AthleteDialog* HistoryController::athleteDialog()
{
    if (!m_athleteDialog) {
        m_athleteDialog = new AthleteDialog(m_local, m_window);
        // Each change waits in the outbox and goes to the server at once.
        connect(m_athleteDialog, &AthleteDialog::athleteSaved, this, [this](const Athlete& a) {
            if (m_athlete && m_athlete->id == a.id)
                setAthlete(a);
            upload();
        });
        connect(m_athleteDialog, &AthleteDialog::athleteDeleted, this, [this](const QUuid& id) {
            if (m_athlete && m_athlete->id == id)
                setAthlete(std::nullopt);
            upload();
        });
        connect(m_athleteDialog, &AthleteDialog::athletesMerged, this,
                [this](const QUuid& away, const Athlete& kept) {
                    if (m_athlete && m_athlete->id == away)
                        setAthlete(kept);
                    upload();
                });
    }
    m_athleteDialog->queueForServer = m_recorder.server().has_value();
    return m_athleteDialog;
}

void HistoryController::chooseAthlete()
{
    if (!m_local.isOpen() && !m_local.open(DatabaseTarget::sqlite(databaseFile))) {
        m_report.error(m_local.lastError());
        return;
    }
    AthleteDialog* dialog = athleteDialog();
    if (!dialog->reload(m_athlete ? m_athlete->id : QUuid()))
        return;
    // The server's changes are fetched meanwhile; the list follows them.
    upload();
    if (dialog->exec() == QDialog::Accepted)
        setAthlete(dialog->chosen());
}

void HistoryController::followServerChanges()
{
    if (m_athlete) {
        // The chosen athlete may have been renamed, merged or deleted elsewhere.
        if (const std::optional<Athlete> now = m_local.athlete(m_athlete->id)) {
            if (*now != *m_athlete)
                setAthlete(now);
        } else if (const std::optional<QUuid> kept = m_local.mergedInto(m_athlete->id)) {
            setAthlete(kept->isNull() ? std::nullopt : m_local.athlete(*kept));
        }
    }
    if (m_athleteDialog && m_athleteDialog->isVisible())
        m_athleteDialog->reload(m_athleteDialog->selectedId());
}

HistoryWindow* HistoryController::historyWindow()
{
    if (!m_historyWindow) {
        m_historyWindow = new HistoryWindow(m_window);
        // A deletion is an operation of the outbox: the laptop's copy goes
        // at once, the server's when it has taken the operation.
        m_historyWindow->deleteMeasurement = [this](const QUuid& id, QString* error) {
            if (!m_local.deleteMeasurement(id, m_recorder.server().has_value())) {
                *error = m_local.lastError();
                return false;
            }
            m_reloadHistoryAfterUpload = true;
            upload();
            return true;
        };
        connect(m_historyWindow, &HistoryWindow::loadSeries, this, &HistoryController::loadSeries);
        connect(m_historyWindow, &HistoryWindow::invalidRequested, this,
                &HistoryController::markInvalid);
        connect(m_historyWindow, &HistoryWindow::moveRequested, this,
                &HistoryController::moveToOtherAthlete);
        connect(m_historyWindow, &HistoryWindow::reevaluateRequested, this,
                &HistoryController::evaluateAgain);
        connect(this, &HistoryController::measurementCorrected, m_historyWindow,
                [this](const QUuid& id) { m_historyWindow->reloadKeeping(id); });
    }
    return m_historyWindow;
}

void HistoryController::showHistory()
{
    if (!m_local.isOpen() && !m_local.open(DatabaseTarget::sqlite(databaseFile))) {
        m_report.error(m_local.lastError());
        return;
    }
    HistoryWindow* window = historyWindow();
    const std::optional<QPair<QUuid, QUuid>> focus = std::exchange(m_historyFocus, std::nullopt);
    const QUuid shown = focus ? focus->first : m_athlete ? m_athlete->id : QUuid();
    if (focus)
        window->chooseOnReload(focus->second);
    const std::optional<DatabaseTarget> target = serverTarget();
    if (!target) {
        window->setDatabases(&m_local, &m_local, tr("Verlauf dieses Rechners"));
        window->reload(shown);
        window->exec();
        return;
    }
    // The club's history when the server answers; what still waits here
    // is sent meanwhile, and the window shows it once it has arrived. The
    // window is up and "Schließen" works while the server is asked.
    // The server's own rows are shown, so only what this laptop still
    // sends changes them: then the window reads them again.
    m_reloadHistoryAfterUpload = m_recorder.waitingForServer() > 0;
    upload();
    window->setDatabases(nullptr, &m_local,
                         tr("Verlauf des Vereinsservers %1 wird gelesen …").arg(target->description()));
    window->reload(shown);
    window->open();
    ServerHistorySource* source = nullptr;
    const bool open = openServerView(source);
    if (window->isVisible()) {
        if (open)
            window->setDatabases(source, &m_local,
                                 tr("Verlauf des Vereinsservers %1").arg(target->description()));
        else
            window->setDatabases(&m_local, &m_local,
                                 tr("Server nicht erreichbar – Verlauf dieses Rechners"));
        window->reload(shown);
    }
    if (window->isVisible()) {
        QEventLoop loop;
        connect(window, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    m_reloadHistoryAfterUpload = false;
    window->setDatabases(nullptr, &m_local, QString());
    m_serverView = nullptr;
    delete source;
}

void HistoryController::showHistoryOf(const QUuid& athlete, const QUuid& measurement)
{
    m_historyFocus = qMakePair(athlete, measurement);
    showHistory();
}

bool HistoryController::markInvalid(const QUuid& measurement, bool invalid)
{
    if (!m_local.setInvalid(measurement, invalid, m_recorder.server().has_value())) {
        m_report.error(m_local.lastError());
        return false;
    }
    emit measurementCorrected(measurement);
    // Every laptop gets the correction through the server.
    upload();
    return true;
}

bool HistoryController::moveToOtherAthlete(const QUuid& measurement)
{
    const std::optional<MeasurementRecord> record = m_local.measurement(measurement);
    const std::optional<QList<Athlete>> athletes = m_local.athletes();
    if (!record || !athletes) {
        m_report.error(m_local.lastError());
        return false;
    }
    const std::optional<QUuid> chosen = chooseOtherAthlete(*athletes, record->athleteId);
    if (!chosen || *chosen == record->athleteId)
        return false;
    if (!m_local.moveToAthlete(measurement, *chosen, m_recorder.server().has_value())) {
        m_report.error(m_local.lastError());
        return false;
    }
    emit measurementCorrected(measurement);
    // Every laptop gets the correction through the server.
    upload();
    return true;
}

bool HistoryController::evaluateAgain(const QUuid& measurement)
{
    const std::optional<MeasurementRecord> record = m_local.measurement(measurement);
    if (!record) {
        m_report.error(m_local.lastError());
        return false;
    }
    if (record->kind == MeasurementKind::Contact || record->rawChanges.isEmpty()) {
        m_report.message(tr("Für diese Messung sind keine Rohdaten gespeichert, die sich neu "
                            "auswerten ließen."));
        return false;
    }
    if (busy && busy()) {
        m_report.message(tr("Während einer Messung lässt sich nichts neu auswerten. Erst Stop "
                            "drücken."));
        return false;
    }
    const std::optional<int> debounce = askDebounce(record->prellSerie);
    if (!debounce)
        return false;
    const std::optional<MeasurementRecord> again = EvaluatedAgain(*record, *debounce);
    if (!again) {
        m_report.message(tr("Mit %1 ms Prellzeit lässt sich die Messung nicht auswerten: Die "
                            "gespeicherten Rohdaten enden mit der Landung, die die Messung "
                            "beendet hat, und enthalten für diese Prellzeit keine Landung.")
                             .arg(*debounce));
        return false;
    }
    const int oldJumps = SummaryOf(*record).jumpCount;
    const int newJumps = SummaryOf(*again).jumpCount;
    if (!confirmEvaluation(oldJumps, newJumps, *debounce))
        return false;
    if (!m_local.replaceEvaluation(*again, m_recorder.server().has_value())) {
        m_report.error(m_local.lastError());
        return false;
    }
    emit measurementCorrected(measurement);
    // Every laptop gets the correction through the server.
    upload();
    return true;
}

bool HistoryController::openServerView(ServerHistorySource*& source)
{
    // Opened afresh each time: the server may have restarted meanwhile.
    auto connectSource = [this] {
        auto* source = new ServerHistorySource(*serverTarget());
        connect(source, &ServerHistorySource::waitingChanged, m_historyWindow,
                &HistoryWindow::setWaiting);
        connect(m_historyWindow, &QDialog::finished, source, &ServerHistorySource::cancel);
        return source;
    };
    source = connectSource();
    m_serverView = source;
    bool open = source->open();
    if (!open && !source->cancelled() && ServerWantsPassword(source->lastError()) &&
        !m_passwordAsked) {
        m_passwordAsked = true;
        if (const std::optional<QString> password = askPassword(*serverTarget())) {
            m_password = *password;
            m_recorder.setServer(serverTarget());
            passServerToWorker();
            upload();
            delete source;
            source = connectSource();
            m_serverView = source;
            open = m_historyWindow->isVisible() && source->open();
        } else {
            m_passwordMissing = true;
        }
    }
    return open;
}

void HistoryController::backUp()
{
    if (!m_local.isOpen() && !m_local.open(DatabaseTarget::sqlite(databaseFile))) {
        m_report.error(m_local.lastError());
        return;
    }
    const QString suggested =
        QDir::home().filePath(QStringLiteral("plenvik-messungen-%1.sqlite")
                                  .arg(QDate::currentDate().toString(Qt::ISODate)));
    QString file = chooseBackupFile(suggested);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".sqlite");
    // Written measurements only: those held in memory go in first.
    m_recorder.flush();
    if (QFileInfo(file).absoluteFilePath() == QFileInfo(databaseFile).absoluteFilePath()) {
        m_report.error(tr("Die Sicherung kann nicht die Verlaufsdatenbank selbst ersetzen. "
                          "Bitte einen anderen Namen oder Ordner wählen."));
        return;
    }
    if (!m_local.backUpTo(file)) {
        m_report.error(m_local.lastError());
        return;
    }
    m_report.message(tr("Die Messungen sind gesichert in %1.").arg(QDir::toNativeSeparators(file)));
}

void HistoryController::showSetAside()
{
    if (!m_local.isOpen() && !m_local.open(DatabaseTarget::sqlite(databaseFile))) {
        m_report.error(m_local.lastError());
        return;
    }
    SetAsideDialog dialog(m_local, m_window);
    connect(&dialog, &SetAsideDialog::sentAgain, this, [this] {
        m_said.remove(int(ServerFailure::ItemRefused));
        upload();
    });
    if (!dialog.reload()) {
        m_report.error(m_local.lastError());
        return;
    }
    dialog.exec();
    emit statusChanged();
}
