#include "historywindows.h"

#include "athletedialog.h"
#include "historycontroller.h"
#include "historywindow.h"
#include "measurementrecorder.h"
#include "serverhistorysource.h"
#include "serverlink.h"
#include "setasidedialog.h"
#include "userreport.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include <utility>

// The texts keep HistoryController's translation context, under which
// translations/plenvik_en.ts has their English.

HistoryWindows::HistoryWindows(HistoryController& history, ServerLink& server, UserReport& report,
                               QWidget* window)
    : m_history(history), m_server(server), m_report(report), m_window(window),
      m_local(history.local()), m_recorder(history.recorder())
{
}

QString HistoryWindows::askBackupFile(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, HistoryController::tr("Messungen sichern"),
                                        suggested,
                                        HistoryController::tr("Verlaufsdatenbank (*.sqlite)"));
}

AthleteDialog* HistoryWindows::athleteDialog()
{
    if (!m_athleteDialog) {
        m_athleteDialog = new AthleteDialog(m_local, m_window);
        // Each change waits in the outbox and goes to the server at once.
        connect(m_athleteDialog, &AthleteDialog::athleteSaved, this, [this](const Athlete& a) {
            if (m_history.athlete() && m_history.athlete()->id == a.id)
                m_history.setAthlete(a);
            m_server.upload();
        });
        connect(m_athleteDialog, &AthleteDialog::athleteDeleted, this, [this](const QUuid& id) {
            if (m_history.athlete() && m_history.athlete()->id == id)
                m_history.setAthlete(std::nullopt);
            m_server.upload();
        });
        connect(m_athleteDialog, &AthleteDialog::athletesMerged, this,
                [this](const QUuid& away, const Athlete& kept) {
                    // The one kept may have taken a birth year or note.
                    if (m_history.athlete() &&
                        (m_history.athlete()->id == away || m_history.athlete()->id == kept.id))
                        m_history.setAthlete(kept);
                    m_server.upload();
                });
    }
    m_athleteDialog->queueForServer = m_recorder.server().has_value();
    return m_athleteDialog;
}

void HistoryWindows::chooseAthlete()
{
    if (!m_local.isOpen() && !m_local.open(DatabaseTarget::sqlite(m_history.currentFile()))) {
        m_report.error(m_local.lastError());
        return;
    }
    AthleteDialog* dialog = athleteDialog();
    if (!dialog->reload(m_history.athlete() ? m_history.athlete()->id : QUuid()))
        return;
    // The server's changes are fetched meanwhile; the list follows them.
    m_server.upload();
    if (dialog->exec() == QDialog::Accepted)
        m_history.setAthlete(dialog->chosen());
}

void HistoryWindows::followServerChanges()
{
    if (m_athleteDialog && m_athleteDialog->isVisible())
        m_athleteDialog->reload(m_athleteDialog->selectedId());
    // "Verlauf" reads the server's rows (or the laptop's) again; reading
    // the server waits in an event loop of its own, so after this answer.
    if (m_historyWindow && m_historyWindow->isVisible())
        QTimer::singleShot(0, m_historyWindow, [this] {
            if (!(m_serverView && m_serverView->waiting()))
                m_historyWindow->reloadFollowing();
        });
}

void HistoryWindows::sentCompletely()
{
    if (m_reloadHistoryAfterUpload && m_historyWindow && m_historyWindow->isVisible() &&
        m_serverView)
        // After the sending thread's answer: reading the server waits in an
        // event loop of its own.
        QTimer::singleShot(0, m_historyWindow, [this] {
            if (m_serverView && !m_serverView->waiting() && m_historyWindow->isVisible())
                m_historyWindow->reload(m_historyWindow->shownAthlete());
        });
    m_reloadHistoryAfterUpload = false;
}

HistoryWindow* HistoryWindows::historyWindow()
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
            m_server.upload();
            return true;
        };
        connect(m_historyWindow, &HistoryWindow::loadSeries, &m_history,
                &HistoryController::loadSeries);
        connect(m_historyWindow, &HistoryWindow::invalidRequested, &m_history,
                &HistoryController::markInvalid);
        connect(m_historyWindow, &HistoryWindow::moveRequested, &m_history,
                &HistoryController::moveToOtherAthlete);
        connect(m_historyWindow, &HistoryWindow::reevaluateRequested, &m_history,
                &HistoryController::evaluateAgain);
        connect(&m_history, &HistoryController::measurementCorrected, m_historyWindow,
                [this](const QUuid& id) { m_historyWindow->reloadKeeping(id); });
    }
    return m_historyWindow;
}

void HistoryWindows::showHistory()
{
    if (!m_local.isOpen() && !m_local.open(DatabaseTarget::sqlite(m_history.currentFile()))) {
        m_report.error(m_local.lastError());
        return;
    }
    HistoryWindow* window = historyWindow();
    window->uncertaintyLimitUs = m_history.uncertaintyLimitUs();
    const std::optional<QPair<QUuid, QUuid>> focus = std::exchange(m_historyFocus, std::nullopt);
    const QUuid shown = focus                 ? focus->first
                        : m_history.athlete() ? m_history.athlete()->id
                                              : QUuid();
    if (focus)
        window->chooseOnReload(focus->second);
    const std::optional<DatabaseTarget> target = m_server.serverTarget();
    if (!target) {
        window->setDatabases(&m_local, &m_local, HistoryController::tr("Verlauf dieses Rechners"));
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
    m_server.upload();
    window->setDatabases(nullptr, &m_local,
                         HistoryController::tr("Verlauf des Vereinsservers %1 wird gelesen …")
                             .arg(target->description()));
    window->reload(shown);
    window->open();
    ServerHistorySource* source = nullptr;
    const bool open = openServerView(source);
    if (window->isVisible()) {
        if (open)
            window->setDatabases(
                source, &m_local,
                HistoryController::tr("Verlauf des Vereinsservers %1").arg(target->description()));
        else
            window->setDatabases(
                &m_local, &m_local,
                HistoryController::tr("Server nicht erreichbar – Verlauf dieses Rechners"));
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

void HistoryWindows::showHistoryOf(const QUuid& athlete, const QUuid& measurement)
{
    m_historyFocus = qMakePair(athlete, measurement);
    showHistory();
}

bool HistoryWindows::openServerView(ServerHistorySource*& source)
{
    // Opened afresh each time: the server may have restarted meanwhile.
    auto connectSource = [this] {
        auto* source = new ServerHistorySource(*m_server.serverTarget());
        connect(source, &ServerHistorySource::waitingChanged, m_historyWindow,
                &HistoryWindow::setWaiting);
        connect(m_historyWindow, &QDialog::finished, source, &ServerHistorySource::cancel);
        return source;
    };
    source = connectSource();
    m_serverView = source;
    bool open = source->open();
    if (!open && !source->cancelled() && ServerWantsPassword(source->lastError()) &&
        m_server.askPasswordForHistory(source->lastError())) {
        delete source;
        source = connectSource();
        m_serverView = source;
        open = m_historyWindow->isVisible() && source->open();
    }
    return open;
}

void HistoryWindows::backUp()
{
    if (!m_local.isOpen() && !m_local.open(DatabaseTarget::sqlite(m_history.currentFile()))) {
        m_report.error(m_local.lastError());
        return;
    }
    const QString suggested =
        QDir::home().filePath(QStringLiteral("plenvik-messungen-%1.sqlite")
                                  .arg(QDate::currentDate().toString(Qt::ISODate)));
    QString file = m_history.chooseBackupFile(suggested);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".sqlite");
    // Written measurements only: those held in memory go in first.
    m_recorder.flush();
    if (QFileInfo(file).absoluteFilePath() ==
        QFileInfo(m_history.currentFile()).absoluteFilePath()) {
        m_report.error(
            HistoryController::tr("Die Sicherung kann nicht die Verlaufsdatenbank selbst ersetzen. "
                                  "Bitte einen anderen Namen oder Ordner wählen."));
        return;
    }
    if (!m_local.backUpTo(file)) {
        m_report.error(m_local.lastError());
        return;
    }
    m_report.message(HistoryController::tr("Die Messungen sind gesichert in %1.")
                         .arg(QDir::toNativeSeparators(file)));
}

void HistoryWindows::showSetAside()
{
    if (!m_local.isOpen() && !m_local.open(DatabaseTarget::sqlite(m_history.currentFile()))) {
        m_report.error(m_local.lastError());
        return;
    }
    SetAsideDialog dialog(m_local, m_window);
    connect(&dialog, &SetAsideDialog::sentAgain, &m_server, &ServerLink::sendSetAsideAgain);
    connect(&dialog, &SetAsideDialog::discarded, this, &HistoryWindows::statusChanged);
    // The sending thread works while the list is open: what it sent, or set
    // aside anew, shows at once.
    connect(&m_server, &ServerLink::uploadFinished, &dialog, &SetAsideDialog::reload);
    if (!dialog.reload()) {
        m_report.error(m_local.lastError());
        return;
    }
    dialog.exec();
    emit statusChanged();
}
