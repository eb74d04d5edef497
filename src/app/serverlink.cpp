/*
 * Sends the laptop's waiting measurements to the club's server and takes over changes from there,
 * through an UploadWorker on a thread of its own. Timers, announcements, settings and uploadSoon()
 * all lead to upload(), which queues one attempt on the worker; uploaded() receives the result and
 * decides on a further attempt, the retry and the messages. Calls to the worker are queued with
 * copied values, so they take effect in the order in which they were posted. Password trouble
 * found by an upload, and collected messages, wait until no measurement runs. Without a worker,
 * before start() or after close(), upload() only reports the status.
 */
#include "serverlink.h"

#include "appsettings.h"
#include "historycontroller.h"
#include "leftbehindthreads.h"
#include "measurementrecorder.h"
#include "passwordfile.h"
#include "setasidetexts.h"
#include "uploadworker.h"
#include "userreport.h"

#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QThread>

// The texts keep HistoryController's translation context, under which
// translations/plenvik_en.ts has their English.

namespace {

// Names libpq's password file when libpq ignores it, else nothing.
QString ignoredPasswordFileNote()
{
    const QString file = IgnoredPasswordFile();
    if (file.isEmpty())
        return QString();
    // The text names %1 twice; one arg() fills both places.
    return HistoryController::tr("\n\nDie Passwortdatei %1 wird nicht gelesen, weil andere "
                                 "Benutzer sie lesen dürfen. Abhilfe: chmod 600 %1")
        .arg(QDir::toNativeSeparators(file));
}

} // namespace

ServerLink::ServerLink(HistoryController& history, AppSettings& settings, UserReport& report)
    : m_history(history), m_settings(settings), m_report(report), m_local(history.local()),
      m_recorder(history.recorder())
{
    // The retry timer fires once and is armed from uploaded(), so its delay counts from the end of
    // an attempt.
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &ServerLink::upload);
    // Without the server's announcements (not heard, or the connection
    // gone), changes of other laptops are asked for now and then.
    m_pollTimer.setSingleShot(true);
    connect(&m_pollTimer, &QTimer::timeout, this, &ServerLink::upload);
}

std::optional<QString> ServerLink::askPasswordDialog(QWidget* parent, const DatabaseTarget& target)
{
    bool ok = false;
    const QString password =
        QInputDialog::getText(parent, HistoryController::tr("Datenbank"),
                              HistoryController::tr("Passwort für %1 (wird nicht gespeichert):")
                                      .arg(target.description()) +
                                  ignoredPasswordFileNote(),
                              QLineEdit::Password, QString(), &ok);
    // ok tells Cancel from an empty entry: "Ok" on an empty field returns an empty password, not
    // nullopt.
    if (!ok)
        return std::nullopt;
    return password;
}

void ServerLink::start(const QString& databaseFile)
{
    // The worker gets no parent, since moveToThread() refuses objects that have one.
    m_worker = new UploadWorker(databaseFile);
    m_uploadThread = new QThread;
    m_worker->moveToThread(m_uploadThread);
    connect(m_uploadThread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Queued, so that uploaded() and upload() run on this object's thread and its fields need no
    // lock.
    connect(m_worker, &UploadWorker::uploaded, this, &ServerLink::uploaded, Qt::QueuedConnection);
    connect(m_worker, &UploadWorker::changesAnnounced, this, &ServerLink::upload,
            Qt::QueuedConnection);
    // Posted before the thread starts: the call waits in the worker's queue and runs ahead of any
    // upload. The interval is copied here, so the worker's thread does not read m_history.
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, interval = m_history.listenCheckMs] {
            worker->setListenCheckInterval(interval);
        },
        Qt::QueuedConnection);
    m_uploadThread->start();
}

void ServerLink::close()
{
    m_retryTimer.stop();
    m_pollTimer.stop();
    // Also ends a second close(), as the pointer is null by then.
    if (!m_uploadThread)
        return;
    // The worker goes with its thread, on that thread, after the attempt
    // in hand. A server that stopped answering on an open connection could
    // hold that attempt for long: the program ends after a short wait all
    // the same, as the measurements wait in the laptop's file.
    m_uploadThread->quit();
    // A negative closeWaitMs must not reach wait(): -1 would convert to the largest unsigned
    // value, which QThread takes as a wait without end. Clamped to 0, it does not wait at all.
    if (m_uploadThread->wait(std::max(0, m_history.closeWaitMs))) {
        delete m_uploadThread;
    } else {
        // Destroying a QThread that still runs aborts the program, so its deletion is tied to
        // finished().
        connect(m_uploadThread, &QThread::finished, m_uploadThread, &QObject::deleteLater);
        LeftBehindThreads::add(m_uploadThread);
    }
    // With both pointers null, later calls to upload(), useLocalFile() or passServerToWorker()
    // return before touching the worker.
    m_uploadThread = nullptr;
    m_worker = nullptr;
}

bool ServerLink::measuring() const
{
    // As long as no busy callback is set, no measurement counts as running.
    return m_history.busy && m_history.busy();
}

std::optional<DatabaseTarget> ServerLink::serverTarget() const
{
    // This respects the switch in the settings; namedServer() gives the server entered there even
    // when the switch is off.
    if (!m_settings.Datenbank.server)
        return std::nullopt;
    return namedServer();
}

std::optional<DatabaseTarget> ServerLink::namedServer() const
{
    const DatabaseSettings& database = m_settings.Datenbank;
    // Either host or database name is enough for a target; only both empty count as no server.
    if (database.host.isEmpty() && database.name.isEmpty())
        return std::nullopt;
    DatabaseTarget target;
    target.kind = DatabaseTarget::Kind::PostgreSQL;
    target.host = database.host;
    target.port = database.port;
    target.databaseName = database.name;
    target.user = database.user;
    // The target is a copy of this moment. After a change of m_password it has to be built again
    // and given to both the recorder and the worker.
    target.password = m_password;
    target.connectTimeoutSeconds = m_history.connectTimeoutSeconds;
    target.answerDeadlineSeconds = m_history.answerDeadlineSeconds;
    return target;
}

void ServerLink::applySettings(bool confirmed)
{
    const std::optional<DatabaseTarget> target = serverTarget();
    const std::optional<DatabaseTarget>& current = m_recorder.server();
    // Only the address and the user count: port 5432 changed to 5433 is another server, while a
    // new password or time limit is not. Going from no server to one, or back, is a change too.
    const bool changed =
        target.has_value() != current.has_value() ||
        (target &&
         (target->host != current->host || target->port != current->port ||
          target->databaseName != current->databaseName || target->user != current->user));
    // The recorder keeps the old server although the settings already name the new one; upload()
    // repeats this call once measuring() is false. The first call at program start is not put off.
    if (changed && m_started && measuring()) {
        // The measurement running belongs to the server of its start: the
        // switch follows once it is kept.
        m_switchPending = true;
        return;
    }
    // Also drops a switch put off earlier when the settings have meanwhile been set back to the
    // current server.
    m_switchPending = false;
    if (changed) {
        // At start the database was chosen already.
        if (m_started)
            m_history.useDatabaseFor(target);
        m_recorder.setServer(target);
        // The question, the refusal, the last cause and the retry delay concerned the server left
        // behind; the next one starts without them.
        m_passwordAsked = false;
        m_passwordRefused = false;
        m_passwordMissing = false;
        m_passwordTrouble = PasswordTrouble::None;
        m_password.clear();
        m_lastCause.clear();
        m_retryDelayMs = 0;
    }
    m_started = true;
    // Confirming the settings after a refused or cancelled password asks again.
    if (confirmed && (m_passwordRefused || m_passwordMissing)) {
        m_passwordAsked = false;
        m_passwordRefused = false;
        m_passwordMissing = false;
    }
    // Both calls go through the worker's queue, so the attempt queued by upload() finds the new
    // server already set.
    passServerToWorker();
    upload();
}

void ServerLink::useLocalFile(const QString& file)
{
    if (!m_worker)
        return;
    // Runs when the worker is back in its event loop, so the file changes between two attempts and
    // not within one.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, file] { worker->setLocalFile(file); }, Qt::QueuedConnection);
}

void ServerLink::passServerToWorker()
{
    if (!m_worker)
        return;
    const std::optional<DatabaseTarget> target = serverTarget();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, target] { worker->setServer(target); }, Qt::QueuedConnection);
}

void ServerLink::uploadSoon()
{
    // Several calls before the event loop turns make one upload: of three in a row, the first sets
    // the flag and the other two find it set. A pending switch counts as well, because it may lead
    // from no server to one, while the recorder still has none.
    if ((m_recorder.server() || m_switchPending) && !m_uploadScheduled) {
        m_uploadScheduled = true;
        QTimer::singleShot(0, this, &ServerLink::upload);
    }
}

void ServerLink::upload()
{
    // Cleared first, so that a change arriving from here on can schedule the next upload.
    m_uploadScheduled = false;
    m_retryTimer.stop();
    // applySettings() clears m_switchPending before it calls upload() again, so the two do not
    // call each other endlessly.
    if (m_switchPending && !measuring()) {
        applySettings(false); // uploads itself
        return;
    }
    if (!m_recorder.server() || !m_worker) {
        emit statusChanged();
        return;
    }
    // Held measurements go into the local queue first.
    m_recorder.flush();
    // Before the attempt is queued, so that a password entered now reaches the worker ahead of it.
    settlePassword();
    // One attempt at a time is with the worker. Requests made meanwhile merge into one flag: three
    // of them lead to one further attempt.
    if (m_uploadRunning) {
        m_uploadAgain = true;
    } else {
        m_uploadRunning = true;
        QMetaObject::invokeMethod(m_worker, &UploadWorker::upload, Qt::QueuedConnection);
    }
    emit statusChanged();
}

void ServerLink::uploaded(const UploadResult& result)
{
    // Reset before the call of upload() below, which would otherwise only note a wish for another
    // attempt.
    m_uploadRunning = false;
    // Empty when the server was switched off during the attempt; the messages below need its name
    // and are then left out.
    const std::optional<DatabaseTarget> target = m_recorder.server();
    if (result.complete) {
        m_passwordTrouble = PasswordTrouble::None;
        m_lastCause.clear();
        if (result.pulled > 0)
            emit serverChangesTaken();
        if (result.restoredServer && target)
            sayOnce(ServerFailure::None,
                    HistoryController::tr(
                        "Der Vereinsserver %1 hat einen älteren Stand als zuletzt gesehen; er "
                        "wurde wohl aus einer Sicherung zurückgespielt. Dieser Rechner hat ihm "
                        "gesendet, was ihm fehlte; Gelöschtes bleibt gelöscht.")
                        .arg(target->description()));
        emit sentCompletely();
        // A complete attempt can still have set changes aside that the server refused, so the
        // cause cleared above is filled again for the tooltip.
        if (result.setAside > 0 && target) {
            m_lastCause = SetAsideTexts::refusal(target->description(), result.refused);
            sayOnce(ServerFailure::ItemRefused, m_lastCause);
        }
    } else if (ServerWantsPassword(result.error)) {
        // The first demand leads to a question; a demand after an entered password means that it
        // was refused. settlePassword() clears a refused password, so the next attempt takes the
        // third branch, where no further question follows and retries do not repeat the box.
        if (!m_passwordAsked) {
            m_passwordTrouble = PasswordTrouble::Wanted;
            m_passwordError = result.error;
        } else if (!m_password.isEmpty()) {
            m_passwordTrouble = PasswordTrouble::Refused;
            m_passwordError = result.error;
        } else if (target) {
            // Asked before in this run: refused then, or not given.
            const ServerFailure failure =
                m_passwordRefused ? ServerFailure::PasswordRefused : ServerFailure::PasswordMissing;
            m_lastCause = failureMessage(failure, *target, QString());
            // A refusal was already reported by settlePassword(); only a password not given is
            // still to be said here.
            if (m_passwordMissing)
                sayOnce(ServerFailure::PasswordMissing, m_lastCause);
        }
    } else if (target) {
        m_lastCause = failureMessage(result.failure, *target, result.error);
        // Passing troubles of the line or the server stay in the tooltip.
        if (result.failure != ServerFailure::Unreachable &&
            result.failure != ServerFailure::Stalled)
            sayOnce(result.failure, m_lastCause);
    }
    // Asked again meanwhile (a change, another laptop's announcement): at
    // once, also while a measurement runs, unless a password must be asked
    // first, which waits for the measurement's end.
    const bool wanted = m_passwordTrouble == PasswordTrouble::Wanted;
    // With a password wanted, upload() is called even if nobody asked for another attempt, since
    // it puts the question and then queues the attempt. During a measurement the trouble stays
    // noted instead.
    const bool again = wanted ? !measuring() : m_uploadAgain;
    m_uploadAgain = false;
    if (again)
        upload();
    else
        settlePassword();
    // If upload() has just queued another attempt, that one's result will set the retry. A
    // complete attempt is followed by a retry too while measurements still wait.
    if (!m_uploadRunning)
        scheduleRetry(!result.complete || m_recorder.waitingForServer() > 0);
    // A poll interval already running is left to run out, not started anew by each result.
    if (result.listening || !target)
        m_pollTimer.stop();
    else if (!m_pollTimer.isActive())
        m_pollTimer.start(m_history.pollWithoutListeningMs);
    emit statusChanged();
    emit uploadFinished();
    // Last: a message box waits for its "Ok", and the retry goes on meanwhile.
    sayPending();
}

void ServerLink::scheduleRetry(bool waiting)
{
    // The delay goes back to 0, so the next trouble starts again with the short first wait.
    if (!waiting || !m_recorder.server()) {
        m_retryDelayMs = 0;
        m_retryTimer.stop();
        return;
    }
    // Seconds at first, then less and less often, at most every few minutes.
    m_retryDelayMs = m_retryDelayMs == 0 ? m_history.firstRetryMs
                                         : std::min(m_history.longestRetryMs, m_retryDelayMs * 2);
    // With firstRetryMs 5000 and longestRetryMs 60000, attempts failing in a row would be 5, 10,
    // 20, 40, 60 and again 60 s apart.
    m_retryTimer.start(m_retryDelayMs);
}

void ServerLink::sayOnce(ServerFailure failure, const QString& text)
{
    // The kind of failure decides, not the text: a second message of the same kind is dropped even
    // if its wording differs.
    if (m_said.contains(int(failure)))
        return;
    m_said.insert(int(failure));
    m_pendingMessages.append({failure, text});
}

void ServerLink::sayPending()
{
    // The messages stay in the list; a later uploaded() calls this again.
    if (measuring())
        return;
    while (!m_pendingMessages.isEmpty()) {
        // Taken off the list before it is shown: a message box runs its own event loop, in which
        // uploaded() can come back here and would otherwise show the same message twice.
        const auto [failure, text] = m_pendingMessages.takeFirst();
        // No failure (a restored server taken care of): told, not an error.
        if (failure == ServerFailure::None)
            m_report.message(text);
        else
            m_report.error(text);
    }
}

QString ServerLink::failureMessage(ServerFailure failure, const DatabaseTarget& target,
                                   const QString& detail)
{
    const QString server = target.description();
    const QString waits = HistoryController::tr("Die Messungen warten auf diesem Rechner.");
    QString text;
    // Cases that end with break get the server's own words appended below, if there are any; those
    // that return give their text as it is.
    switch (failure) {
    case ServerFailure::None:
    case ServerFailure::Unreachable:
        text = HistoryController::tr(
                   "Der Vereinsserver %1 ist nicht erreichbar. %2 Plenvik versucht es "
                   "selbständig wieder.")
                   .arg(server, waits);
        break;
    case ServerFailure::DriverMissing:
        return HistoryController::tr(
                   "Der Datenbanktreiber für PostgreSQL fehlt. Bitte das Paket libqt6sql6-psql "
                   "installieren (sudo apt install libqt6sql6-psql) und Plenvik neu starten. %1")
            .arg(waits);
    case ServerFailure::DatabaseMissing:
        text = HistoryController::tr(
                   "Auf dem Vereinsserver gibt es die Datenbank „%1“ nicht. Bitte unter "
                   "„Optionen → Einstellungen → Datenbank“ den Namen prüfen oder die Datenbank "
                   "auf dem Server anlegen (createdb). %2")
                   .arg(target.databaseName, waits);
        break;
    case ServerFailure::NewerSchema:
        text = HistoryController::tr("Die Datenbank des Vereinsservers %1 stammt von einer neueren "
                                     "Programmversion. Bitte das Programm aktualisieren. %2")
                   .arg(server, waits);
        break;
    case ServerFailure::PasswordMissing:
        // The note about an ignored password file is added because that file may be why no
        // password was sent; it is empty when the file is not ignored.
        text = HistoryController::tr(
                   "Kein Passwort eingegeben: Der Vereinsserver %1 verlangt ein Passwort. %2 "
                   "Nach „Optionen → Einstellungen“ und „Ok“ fragt Plenvik erneut nach dem "
                   "Passwort.")
                   .arg(server, waits) +
               ignoredPasswordFileNote();
        break;
    case ServerFailure::PasswordRefused:
        text = HistoryController::tr(
                   "Der Vereinsserver %1 hat das Passwort abgelehnt. %2 Nach „Optionen → "
                   "Einstellungen“ und „Ok“ fragt Plenvik erneut nach dem Passwort.")
                   .arg(server, waits) +
               ignoredPasswordFileNote();
        break;
    case ServerFailure::PermissionDenied:
        text = HistoryController::tr(
                   "Der Benutzer „%1“ hat auf dem Vereinsserver nicht die nötigen Rechte. Bitte "
                   "auf dem Server die Datenbank diesem Benutzer geben (createdb --owner) oder "
                   "ihm die Rechte erteilen (GRANT). %2")
                   .arg(target.user, waits);
        break;
    case ServerFailure::ItemRefused: {
        SetAsideMeasurement change; // not known more closely
        change.reason = detail;
        return SetAsideTexts::refusal(server, change);
    }
    case ServerFailure::Other:
        text = HistoryController::tr("Der Vereinsserver %1 hat einen Fehler gemeldet. %2")
                   .arg(server, waits);
        break;
    case ServerFailure::Busy:
        // A laptop that vanished inside a transaction: the server ends its
        // connection after a short time, so this passes by itself.
        text = HistoryController::tr(
                   "Ein anderer Rechner hält den Vereinsserver %1 auf: er hat ihn länger als %2 s "
                   "gesperrt. %3 Plenvik versucht es selbständig wieder.")
                   .arg(server)
                   .arg(LockTimeoutSeconds)
                   .arg(waits);
        return text; // the server's own words (a lock timeout) would say nothing more
    case ServerFailure::Stalled:
        // The connection is up, but the server's process for it does not
        // answer (stopped, or stuck): given up by the laptop's deadline.
        return HistoryController::tr(
                   "Der Vereinsserver %1 antwortet nicht: eine Anfrage blieb %2 s ohne Antwort, "
                   "die Verbindung wurde getrennt. %3 Plenvik versucht es selbständig wieder; "
                   "bleibt es so, bitte den Server prüfen.")
            .arg(server)
            .arg(target.answerDeadlineSeconds)
            .arg(waits);
    }
    return detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail;
}

void ServerLink::settlePassword()
{
    // During a measurement the trouble stays noted, and a later upload() or uploaded() takes it
    // up.
    if (m_passwordTrouble == PasswordTrouble::None || measuring())
        return;
    const PasswordTrouble trouble = m_passwordTrouble;
    // Reset before the dialog opens: upload() can run from the dialog's event loop and must not
    // find the same trouble again.
    m_passwordTrouble = PasswordTrouble::None;
    if (!m_recorder.server())
        return;
    if (trouble == PasswordTrouble::Wanted) {
        // askPasswordForHistory() may have put the question in the meantime.
        if (m_passwordAsked)
            return;
        m_passwordAsked = true;
        sayPasswordFileRefused(m_passwordError);
        if (const std::optional<QString> password = m_history.askPassword(*m_recorder.server())) {
            m_password = *password;
            // The recorder and the worker hold copies of the target, so both get one with the new
            // password.
            m_recorder.setServer(serverTarget());
            passServerToWorker();
        } else {
            // Cancelled: said once; "Ok" in the settings asks again.
            m_passwordMissing = true;
            m_lastCause =
                failureMessage(ServerFailure::PasswordMissing, *m_recorder.server(), QString());
            sayOnce(ServerFailure::PasswordMissing, m_lastCause);
            sayPending();
        }
        return;
    }
    // Refused: forgotten, said once; the measurements wait here.
    m_password.clear();
    m_passwordRefused = true;
    // Built again without the password, so that the retries do not keep sending the refused one.
    m_recorder.setServer(serverTarget());
    passServerToWorker();
    m_lastCause =
        failureMessage(ServerFailure::PasswordRefused, *m_recorder.server(), m_passwordError);
    // Goes past sayOnce(), so a second wrong password, entered after confirming the settings, is
    // reported as well.
    m_report.error(m_lastCause);
}

QString ServerLink::waitingText()
{
    if (!m_recorder.server())
        return QString();
    const QString waiting = HistoryController::tr("Wartend: %1").arg(m_recorder.waitingForServer());
    const int setAside = m_local.isOpen() ? m_local.setAsideCount() : 0;
    // With 3 waiting and 2 set aside this reads "Wartend: 3, zurückgestellt: 2"; with none set
    // aside, only the first part.
    return setAside > 0 ? HistoryController::tr("%1, zurückgestellt: %2").arg(waiting).arg(setAside)
                        : waiting;
}

QString ServerLink::waitingToolTip()
{
    if (!m_recorder.server())
        return QString();
    // A complete attempt without refusals clears m_lastCause, which brings back the neutral text.
    QString text = m_lastCause.isEmpty()
                       ? HistoryController::tr("Messungen, die der Vereinsserver noch nicht hat.")
                       : HistoryController::tr("Letzte Ursache: %1").arg(m_lastCause);
    const int setAside = m_local.isOpen() ? m_local.setAsideCount() : 0;
    if (setAside > 0)
        text += QStringLiteral("\n\n") +
                HistoryController::tr(
                    "Zurückgestellt: %1 (vom Server abgelehnt). „Athleten → Zurückgestellte "
                    "Messungen…“ zeigt den Grund und sendet sie erneut.")
                    .arg(setAside);
    return text;
}

void ServerLink::sayPasswordFileRefused(const QString& error)
{
    // libpq sent the file's password: the question alone would not say why.
    const std::optional<DatabaseTarget> target = serverTarget();
    // Other errors, such as a password that was not supplied at all, do not point to a wrong line
    // in the file.
    if (!target || ClassifyServerError(error, QString()) != ServerFailure::PasswordRefused)
        return;
    if (const std::optional<PasswordFileLine> line = PasswordFileLineFor(*target))
        m_report.error(PasswordFileRefusedMessage(*target, *line));
}

bool ServerLink::askPasswordForHistory(const QString& error)
{
    // Shares m_passwordAsked with settlePassword(), so the history and the upload do not both ask.
    // True means that a new password is in place; false, that it was asked for before or that the
    // user cancelled.
    if (m_passwordAsked)
        return false;
    m_passwordAsked = true;
    sayPasswordFileRefused(error);
    // The target is used without a check: the settings must name a server and have it switched on
    // when this is called.
    if (const std::optional<QString> password = m_history.askPassword(*serverTarget())) {
        m_password = *password;
        m_recorder.setServer(serverTarget());
        passServerToWorker();
        upload();
        return true;
    }
    // Nothing is said here; the next attempt that meets the demand reports it through uploaded().
    m_passwordMissing = true;
    return false;
}

void ServerLink::sendSetAsideAgain()
{
    // Forgets that a refusal was told, so a renewed refusal of the changes sent again is reported.
    m_said.remove(int(ServerFailure::ItemRefused));
    upload();
}
