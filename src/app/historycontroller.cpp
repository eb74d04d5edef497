#include "historycontroller.h"

#include "appsettings.h"
#include "athletedialog.h"
#include "historywindow.h"
#include "userreport.h"

#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>

namespace {

// libpq's words when the server wants a password it did not get.
bool wantsPassword(const QString& error)
{
    return error.contains(QStringLiteral("no password supplied")) ||
           error.contains(QStringLiteral("password authentication failed"));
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
            tr("Passwort für %1 (wird nicht gespeichert):").arg(target.description()),
            QLineEdit::Password, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return password;
    };
}

HistoryController::~HistoryController() = default;

QString HistoryController::defaultDatabaseFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("verlauf.sqlite"));
}

void HistoryController::startUp()
{
    if (!m_local.open(DatabaseTarget::sqlite(databaseFile)))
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
    }
    upload();
}

bool HistoryController::keep(MeasurementRecord record)
{
    if (m_athlete)
        record.athleteId = m_athlete->id;
    record.prellSerie = m_settings.PrellSerie;
    record.zeitSerie = m_settings.ZeitSerie;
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
    if (!m_recorder.server()) {
        emit statusChanged();
        return;
    }
    m_recorder.flush();
    if (!m_recorder.upload() && wantsPassword(m_recorder.lastError()) && !m_passwordAsked) {
        m_passwordAsked = true;
        const std::optional<QString> password = askPassword(*m_recorder.server());
        if (password) {
            m_password = *password;
            m_recorder.setServer(serverTarget());
            m_recorder.upload();
        }
    }
    emit statusChanged();
}

void HistoryController::setAthlete(const std::optional<Athlete>& athlete)
{
    m_athlete = athlete;
    emit statusChanged();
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
            // The server learns of it now when it answers, else with the next measurement.
            if (HistoryDatabase* server = m_recorder.openServer())
                server->saveAthlete(a);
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
    if (m_recorder.server()) {
        // The club's history when the server answers, with this laptop's latest in it.
        upload();
        if (HistoryDatabase* server = m_recorder.openServer())
            window->setDatabases(
                server, &m_local,
                tr("Verlauf des Vereinsservers %1").arg(m_recorder.server()->description()));
        else
            window->setDatabases(&m_local, &m_local,
                                 tr("Server nicht erreichbar – Verlauf dieses Rechners"));
    } else {
        window->setDatabases(&m_local, &m_local, tr("Verlauf dieses Rechners"));
    }
    window->reload(m_athlete ? m_athlete->id : QUuid());
    window->exec();
}
