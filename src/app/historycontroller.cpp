#include "historycontroller.h"

#include "appsettings.h"
#include "userreport.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QWidget>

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
    // The corrections are asked for from "Verlauf" or "Testtag": their
    // questions go on top of the window asking.
    auto asking = [this]() -> QWidget* {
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

void HistoryController::startUp()
{
    // Created here, once the tests have chosen their database file.
    m_link.start(databaseFile);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        m_report.error(tr("Der Datenbanktreiber für SQLite fehlt (Paket libqt6sql6-sqlite). "
                          "Messungen werden nicht gespeichert."));
    else if (!m_local.open(DatabaseTarget::sqlite(databaseFile)))
        m_report.error(tr("Der Verlauf ist nicht verfügbar; Messungen werden im Speicher "
                          "gehalten.\n\n%1")
                           .arg(m_local.lastError()));
    applySettings(false);
}

void HistoryController::applySettings(bool sendEarlier)
{
    m_link.applySettings(sendEarlier);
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
    const bool other = (m_athlete ? m_athlete->id : QUuid()) != (athlete ? athlete->id : QUuid());
    const bool edited = !other && athlete && *athlete != *m_athlete;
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
    return m_windows.athleteDialog();
}

void HistoryController::chooseAthlete()
{
    m_windows.chooseAthlete();
}

void HistoryController::followServerChanges()
{
    if (m_athlete) {
        // The chosen athlete may have been renamed, merged or deleted elsewhere.
        if (const std::optional<Athlete> now = m_local.athlete(m_athlete->id)) {
            if (*now != *m_athlete)
                setAthlete(now);
        } else if (m_local.mergedInto(m_athlete->id)) {
            // Through every merge to the athlete kept; none when deleted.
            const Athlete gone = *m_athlete;
            const QUuid kept = m_local.athleteHere(gone.id).value_or(QUuid());
            setAthlete(kept.isNull() ? std::nullopt : m_local.athlete(kept), gone);
        }
    }
    m_windows.followServerChanges();
}

HistoryWindow* HistoryController::historyWindow()
{
    return m_windows.historyWindow();
}

void HistoryController::showHistory()
{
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
    m_windows.showSetAside();
}
