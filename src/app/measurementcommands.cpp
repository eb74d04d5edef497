/*
 * Stores finished measurements and corrects stored ones. A correction reads the record where it
 * needs to, puts its question through m_history, writes to m_local, then emits corrected and
 * starts an upload; a cancelled question or a failed write returns false before the signal and the
 * upload. keep writes through m_recorder instead and emits statusChanged whatever the outcome. The
 * static functions at the end are the dialogs behind those questions; they touch no data and only
 * hand back the answer.
 */
#include "measurementcommands.h"

#include "appsettings.h"
#include "historycontroller.h"
#include "measurementrecorder.h"
#include "reevaluation.h"
#include "serverlink.h"
#include "userreport.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

// The texts keep HistoryController's translation context, under which
// translations/plenvik_en.ts has their English.

namespace {

// A reason is a few words for the tooltip, not a report.
constexpr int MaxInvalidReasonLength = 200;

} // namespace

// history.local() and history.recorder() are called right here, so the history must already have
// both when it creates this object, and they must outlive it because only references are kept.
MeasurementCommands::MeasurementCommands(HistoryController& history, ServerLink& server,
                                         AppSettings& settings, UserReport& report)
    : m_history(history), m_server(server), m_settings(settings), m_report(report),
      m_local(history.local()), m_recorder(history.recorder())
{
}

// The record comes by value, so the athlete and the settings can be filled in without changing the
// caller's copy. A null athlete id stands for a measurement without an athlete.
bool MeasurementCommands::keep(MeasurementRecord record, const std::optional<Athlete>& athlete)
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
    m_server.uploadSoon();
    // Reached after a failed write too, so the upload request and the signal do not depend on it;
    // only the return value tells the caller whether the measurement was stored.
    emit statusChanged();
    return written;
}

bool MeasurementCommands::markInvalid(const QUuid& measurement, bool invalid)
{
    // The last argument says whether the recorder has a server at this moment. It is read anew for
    // each write instead of being remembered, so a change of that setting counts from the next
    // correction on.
    if (!m_local.setInvalid(measurement, invalid, m_recorder.server().has_value())) {
        m_report.error(m_local.lastError());
        return false;
    }
    // After the write and before the upload: whoever reads the measurement again on this signal
    // finds the corrected row and does not wait for the server.
    emit corrected(measurement);
    // Every laptop gets the correction through the server.
    m_server.upload();
    return true;
}

// Works like markInvalid but in one direction only: the acceptance is set here and never taken
// back.
bool MeasurementCommands::acceptDoubtful(const QUuid& measurement)
{
    if (!m_local.setDoubtAccepted(measurement, true, m_recorder.server().has_value())) {
        m_report.error(m_local.lastError());
        return false;
    }
    emit corrected(measurement);
    m_server.upload();
    return true;
}

bool MeasurementCommands::giveInvalidReason(const QUuid& measurement)
{
    const std::optional<MeasurementRecord> record = m_local.measurement(measurement);
    if (!record) {
        m_report.error(m_local.lastError());
        return false;
    }
    // Made valid again meanwhile (in another window, or on another laptop).
    if (!record->invalid) {
        m_report.message(
            HistoryController::tr("Der Versuch ist nicht mehr als ungültig markiert."));
        return false;
    }
    // The stored reason is handed over as the starting text. No value means cancelled, whereas an
    // empty string is an answer and removes a reason given earlier.
    const std::optional<QString> reason = m_history.askInvalidReason(record->invalidReason);
    // Compared without outer blanks, so "Sturz " against a stored "Sturz" counts as unchanged and
    // causes neither a write nor an upload.
    if (!reason || reason->trimmed() == record->invalidReason)
        return false;
    if (!m_local.setInvalidReason(measurement, *reason, m_recorder.server().has_value())) {
        m_report.error(m_local.lastError());
        return false;
    }
    emit corrected(measurement);
    // Every laptop gets the correction through the server.
    m_server.upload();
    return true;
}

bool MeasurementCommands::moveToOtherAthlete(const QUuid& measurement)
{
    const std::optional<MeasurementRecord> record = m_local.measurement(measurement);
    const std::optional<QList<Athlete>> athletes = m_local.athletes();
    // Both reads must succeed before anything is asked; the athletes are needed for the choice and
    // the record for its present owner.
    if (!record || !athletes) {
        m_report.error(m_local.lastError());
        return false;
    }
    const std::optional<QUuid> chosen = m_history.chooseOtherAthlete(*athletes, record->athleteId);
    // Confirming the athlete it already belongs to is treated like cancelling, so no correction is
    // sent for it.
    if (!chosen || *chosen == record->athleteId)
        return false;
    if (!m_local.moveToAthlete(measurement, *chosen, m_recorder.server().has_value())) {
        m_report.error(m_local.lastError());
        return false;
    }
    emit corrected(measurement);
    // Every laptop gets the correction through the server.
    m_server.upload();
    return true;
}

bool MeasurementCommands::evaluateAgain(const QUuid& measurement)
{
    const std::optional<MeasurementRecord> record = m_local.measurement(measurement);
    if (!record) {
        m_report.error(m_local.lastError());
        return false;
    }
    // Contact measurements are turned away even if they have raw changes; the other kinds need at
    // least one raw change to be evaluated from.
    if (record->kind == MeasurementKind::Contact || record->rawChanges.isEmpty()) {
        m_report.message(
            HistoryController::tr("Für diese Messung sind keine Rohdaten gespeichert, die sich neu "
                                  "auswerten ließen."));
        return false;
    }
    // busy is a replaceable function and may be empty; calling an empty one would throw, so
    // without one nothing counts as running.
    if (m_history.busy && m_history.busy()) {
        m_report.message(HistoryController::tr(
            "Während einer Messung lässt sich nichts neu auswerten. Erst Stop "
            "drücken."));
        return false;
    }
    const std::optional<int> debounce = m_history.askDebounce(record->prellSerie);
    if (!debounce)
        return false;
    // The result is a separate record, and the stored one stays untouched until replaceEvaluation
    // below. That way a debounce time that gives no result, or a "No" to the question, costs
    // nothing.
    const std::optional<MeasurementRecord> again = EvaluatedAgain(*record, *debounce);
    if (!again) {
        m_report.message(
            HistoryController::tr("Mit %1 ms Prellzeit lässt sich die Messung nicht auswerten: Die "
                                  "gespeicherten Rohdaten enden mit der Landung, die die Messung "
                                  "beendet hat, und enthalten für diese Prellzeit keine Landung.")
                .arg(*debounce));
        return false;
    }
    // Both counts come from SummaryOf, so the question compares old and new jumps counted by the
    // same rule.
    const int oldJumps = SummaryOf(*record).jumpCount;
    const int newJumps = SummaryOf(*again).jumpCount;
    if (!m_history.confirmEvaluation(oldJumps, newJumps, *debounce))
        return false;
    if (!m_local.replaceEvaluation(*again, m_recorder.server().has_value())) {
        m_report.error(m_local.lastError());
        return false;
    }
    emit corrected(measurement);
    // Every laptop gets the correction through the server.
    m_server.upload();
    return true;
}

std::optional<QUuid> MeasurementCommands::askOtherAthlete(QWidget* parent,
                                                          const QList<Athlete>& athletes,
                                                          const QUuid& current)
{
    QStringList names;
    int currentRow = 0;
    for (const Athlete& athlete : athletes) {
        // The size before appending is the row this athlete is about to get: with A, B, C and B as
        // current, one name is in the list when B is reached, giving row 1. If the current id is
        // not among them, row 0 stays preselected.
        if (athlete.id == current)
            currentRow = int(names.size());
        names << athlete.name;
    }
    // Must come before the dialog, since names[currentRow] would reach into an empty list.
    if (names.isEmpty())
        return std::nullopt;
    QInputDialog dialog(parent);
    dialog.setWindowTitle(HistoryController::tr("Anderem Athleten zuordnen"));
    dialog.setLabelText(HistoryController::tr("Die Messung gehört zu:"));
    dialog.setComboBoxItems(names);
    // Keeps the answer to one of the listed names, so the lookup at the end finds a row instead of
    // returning -1.
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(names[currentRow]);
    // Wide enough for its title, which a window manager would shorten.
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 160);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return athletes[names.indexOf(dialog.textValue())].id;
}

std::optional<QString> MeasurementCommands::askInvalidReason(QWidget* parent,
                                                             const QString& current)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("DialogGrundUngueltig"));
    dialog.setWindowTitle(HistoryController::tr("Grund für ungültig"));
    dialog.setAccessibleName(dialog.windowTitle());
    dialog.setLabelText(HistoryController::tr("Grund (freiwillig):"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(current);
    // QInputDialog offers no access to its text box, so it is looked up as a child; the length
    // limit can only be set there.
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        edit->setObjectName(QStringLiteral("EditGrundUngueltig"));
        edit->setAccessibleName(HistoryController::tr("Grund"));
        edit->setMaxLength(MaxInvalidReasonLength);
    }
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Only blanks become an empty string, which the caller can still tell from cancelling.
    return dialog.textValue().trimmed();
}

std::optional<int> MeasurementCommands::askDebounce(QWidget* parent, int currentMs, int settingsMs)
{
    // The flag is needed because 0 ms is a permitted answer, so the number alone could not show
    // that the dialog was cancelled.
    bool ok = false;
    // Starts from the measurement's own debounce time, or from the settings if that is 0: with 0
    // and 30 the box opens at 30 while the text still says 0. The range is 0 to 1000 ms in steps
    // of 1.
    const int ms = QInputDialog::getInt(
        parent, HistoryController::tr("Neu auswerten"),
        HistoryController::tr("Prellzeit für die neue Auswertung [ms] (bisher %1 ms):")
            .arg(currentMs),
        currentMs > 0 ? currentMs : settingsMs, 0, 1000, 1, &ok);
    if (!ok)
        return std::nullopt;
    return ms;
}

bool MeasurementCommands::confirmEvaluation(QWidget* parent, int oldJumps, int newJumps,
                                            int debounceMs)
{
    // "No" is the default button, so Enter alone does not replace the evaluation. The arguments
    // fill %1, %2 and %3 in turn, which is why the debounce time stands between the counts: 5, 7
    // and 40 give 5 jumps so far and 7 with 40 ms.
    return QMessageBox::question(
               parent, HistoryController::tr("Neu auswerten"),
               HistoryController::tr(
                   "Bisher %1 Sprünge, mit %2 ms Prellzeit %3 Sprünge. Die neue Auswertung "
                   "übernehmen? Die Rohdaten bleiben erhalten.")
                   .arg(oldJumps)
                   .arg(debounceMs)
                   .arg(newJumps),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
