#include "historycontroller.h"

#include "appsettings.h"
#include "athletedialog.h"
#include "historywindow.h"
#include "uploadworker.h"
#include "userreport.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTimer>

HistoryController::HistoryController(AppSettings& settings, UserReport& report, QWidget* window)
    : QObject(window), databaseFile(defaultDatabaseFile()), m_settings(settings), m_report(report),
      m_window(window), m_recorder(m_local)
{
    askPassword = [this](const DatabaseTarget& target) -> std::optional<QString> {
        bool ok = false;
        const QString password = QInputDialog::getText(
            m_window, tr("Datenbank"),
            tr("Passwort für %1 (wird nicht gespeichert):").arg(target.description()),
            QLineEdit::Password, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return password;
    };
}

HistoryController::~HistoryController()
{
    // The worker goes with its thread, on that thread, after the attempt
    // in hand (at most the connect timeout).
    m_uploadThread.quit();
    m_uploadThread.wait();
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
    m_worker->moveToThread(&m_uploadThread);
    connect(&m_uploadThread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &UploadWorker::uploaded, this, &HistoryController::uploaded,
            Qt::QueuedConnection);
    m_uploadThread.start();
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
        m_passwordTrouble = PasswordTrouble::None;
        m_password.clear();
        m_serverView.close();
    }
    // Confirming the settings after a refused password asks again.
    if (sendEarlier && m_passwordRefused) {
        m_passwordAsked = false;
        m_passwordRefused = false;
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

void HistoryController::uploaded(bool complete, const QString& error)
{
    m_uploadRunning = false;
    if (complete) {
        m_passwordTrouble = PasswordTrouble::None;
        if (m_reloadHistoryAfterUpload && m_historyWindow && m_historyWindow->isVisible() &&
            m_serverView.isOpen())
            m_historyWindow->reload(m_historyWindow->shownAthlete());
        m_reloadHistoryAfterUpload = false;
    } else if (ServerWantsPassword(error)) {
        if (!m_passwordAsked) {
            m_passwordTrouble = PasswordTrouble::Wanted;
        } else if (!m_password.isEmpty()) {
            m_passwordTrouble = PasswordTrouble::Refused;
            m_passwordError = error;
        }
    }
    const bool again = m_uploadAgain || m_passwordTrouble == PasswordTrouble::Wanted;
    m_uploadAgain = false;
    if (again && !(busy && busy()))
        upload();
    else
        settlePassword();
    emit statusChanged();
    emit uploadFinished();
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
        }
        return;
    }
    // Refused: forgotten, said once; the measurements wait here.
    m_password.clear();
    m_passwordRefused = true;
    m_recorder.setServer(serverTarget());
    passServerToWorker();
    m_report.error(tr("Der Vereinsserver %1 hat das Passwort abgelehnt. Die Messungen warten auf "
                      "diesem Rechner.\n\nNach „Optionen → Einstellungen“ und „Ok“ fragt Plenvik "
                      "erneut nach dem Passwort.\n\n%2")
                       .arg(m_recorder.server()->description(), m_passwordError));
}

void HistoryController::setAthlete(const std::optional<Athlete>& athlete)
{
    const bool other = (m_athlete ? m_athlete->id : QUuid()) != (athlete ? athlete->id : QUuid());
    m_athlete = athlete;
    emit statusChanged();
    if (other)
        emit athleteChanged();
}

QString HistoryController::athleteText() const
{
    return tr("Athlet: %1").arg(m_athlete ? m_athlete->name : tr("–"));
}

QString HistoryController::waitingText()
{
    if (!m_recorder.server())
        return QString();
    return tr("Wartend: %1").arg(m_recorder.waitingForServer());
}

AthleteDialog* HistoryController::athleteDialog()
{
    if (!m_athleteDialog) {
        m_athleteDialog = new AthleteDialog(m_local, m_window);
        connect(m_athleteDialog, &AthleteDialog::athleteSaved, this, [this](const Athlete& a) {
            // The server learns of it now while connected, else with the next measurement.
            if (m_worker)
                QMetaObject::invokeMethod(
                    m_worker, [worker = m_worker, a] { worker->sendAthlete(a); },
                    Qt::QueuedConnection);
            if (m_athlete && m_athlete->id == a.id)
                setAthlete(a);
        });
    }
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
    if (dialog->exec() == QDialog::Accepted)
        setAthlete(dialog->chosen());
}

HistoryWindow* HistoryController::historyWindow()
{
    if (!m_historyWindow) {
        m_historyWindow = new HistoryWindow(m_window);
        connect(m_historyWindow, &HistoryWindow::loadSeries, this, &HistoryController::loadSeries);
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
    if (const std::optional<DatabaseTarget> target = serverTarget()) {
        // The club's history when the server answers; what still waits here
        // is sent meanwhile, and the window shows it once it has arrived.
        m_reloadHistoryAfterUpload = m_recorder.waitingForServer() > 0;
        upload();
        if (openServerView())
            window->setDatabases(&m_serverView, &m_local,
                                 tr("Verlauf des Vereinsservers %1").arg(target->description()));
        else
            window->setDatabases(&m_local, &m_local,
                                 tr("Server nicht erreichbar – Verlauf dieses Rechners"));
    } else {
        window->setDatabases(&m_local, &m_local, tr("Verlauf dieses Rechners"));
    }
    window->reload(m_athlete ? m_athlete->id : QUuid());
    window->exec();
    m_reloadHistoryAfterUpload = false;
    m_serverView.close();
}

bool HistoryController::openServerView()
{
    // Opened afresh each time: the server may have restarted meanwhile. The
    // user asked for the history, so waiting for the server here is expected.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool open = m_serverView.open(*serverTarget());
    QApplication::restoreOverrideCursor();
    if (!open && ServerWantsPassword(m_serverView.lastError()) && !m_passwordAsked) {
        m_passwordAsked = true;
        if (const std::optional<QString> password = askPassword(*serverTarget())) {
            m_password = *password;
            m_recorder.setServer(serverTarget());
            passServerToWorker();
            upload();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            open = m_serverView.open(*serverTarget());
            QApplication::restoreOverrideCursor();
        }
    }
    return open;
}
