/*
 * Builds the texts shown for a set-aside change, from a word or two naming its kind up to the
 * whole refusal message. The functions keep no state: a text follows from the item passed in, the
 * installed translation and, for a start time, the computer's locale and time zone. refusal() and
 * discardQuestion() put their sentences around description(), which names a measurement through
 * measurement() and kind(). The switches have no default label, so an operation or kind without a
 * case falls through to the code after them.
 */
#include "setasidetexts.h"

#include <QLocale>

QString SetAsideTexts::kind(MeasurementKind kind)
{
    switch (kind) {
    case MeasurementKind::SingleJump:
        return tr("Einzelsprung");
    case MeasurementKind::Contact:
        return tr("Kontakt");
    case MeasurementKind::Series:
        return tr("Serie");
    }
    return QString();
}

// A new measurement is named by its own kind, so the user reads "Serie" rather than that something
// was added; the other operations are named by what was done.
QString SetAsideTexts::change(const SetAsideMeasurement& item)
{
    switch (item.operation) {
    case OperationKind::NewMeasurement:
        return kind(item.kind);
    case OperationKind::SaveAthlete:
        return tr("Athlet gespeichert"); // new or edited
    case OperationKind::AddAthlete:
        return tr("Athlet angelegt");
    case OperationKind::DeleteMeasurement:
        return tr("Messung gelöscht");
    case OperationKind::DeleteAthlete:
        return tr("Athlet gelöscht");
    case OperationKind::MergeAthletes:
        return tr("Athleten zusammengeführt");
    case OperationKind::UpdateMeasurement:
        return tr("Messung korrigiert");
    }
    return QString();
}

QString SetAsideTexts::measurement(const SetAsideMeasurement& item)
{
    // Stored in UTC but shown in local time: 09:15 UTC reads 10:15 on a computer one hour ahead.
    // The pattern is fixed, so the order of day, month and year does not follow the locale.
    const QString when =
        QLocale().toString(item.startedUtc.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm"));
    const QString who = item.athleteName.isEmpty() ? tr("ohne Athlet") : item.athleteName;
    // One arg() call with three values fills the markers in a single pass. In chained calls, a
    // "%2" inside an athlete's name would be taken for a marker.
    return tr("%1 vom %2, %3").arg(kind(item.kind), when, who);
}

QString SetAsideTexts::description(const SetAsideMeasurement& item)
{
    // Deleted here since, a measurement has no date or kind left to name.
    const bool measured = item.startedUtc.isValid();
    switch (item.operation) {
    case OperationKind::NewMeasurement:
        return measured ? tr("Messung: %1").arg(measurement(item)) : tr("Eine Messung");
    case OperationKind::UpdateMeasurement:
        return measured ? tr("Korrektur der Messung: %1").arg(measurement(item))
                        : tr("Korrektur einer Messung");
    case OperationKind::SaveAthlete:
    case OperationKind::AddAthlete:
        return tr("Athlet „%1“").arg(item.athleteName);
    case OperationKind::DeleteMeasurement:
        return tr("Löschung einer Messung");
    case OperationKind::DeleteAthlete:
        return tr("Löschung eines Athleten");
    case OperationKind::MergeAthletes:
        return tr("Zusammenführung in den Athleten „%1“").arg(item.athleteName);
    }
    return QString();
}

QString SetAsideTexts::refusal(const QString& server, const SetAsideMeasurement& item)
{
    const QString goesOn = tr("Sie ist zurückgestellt; die anderen Änderungen werden weiter "
                              "gesendet. „Athleten → Zurückgestellte Messungen…“ zeigt sie mit "
                              "dem Grund, sendet sie erneut oder verwirft sie.");
    // Checked before the operation is looked at: without an id only the reason is used, so the
    // rest of the item need not be filled in.
    if (item.id.isNull())
        return tr("Der Vereinsserver %1 hat eine Änderung abgelehnt: %2").arg(server, item.reason) +
               QStringLiteral("\n\n") + goesOn;
    QString head;
    switch (item.operation) {
    case OperationKind::NewMeasurement:
        // Without a valid start time measurement() would leave a gap where the date belongs, so
        // the shorter sentence leaves the bracket out.
        head = item.startedUtc.isValid()
                   ? tr("Der Vereinsserver %1 hat eine Messung abgelehnt (%2): %3")
                         .arg(server, measurement(item), item.reason)
                   : tr("Der Vereinsserver %1 hat eine Messung abgelehnt: %2")
                         .arg(server, item.reason);
        break;
    case OperationKind::UpdateMeasurement:
        head = tr("Der Vereinsserver %1 hat eine Korrektur abgelehnt (%2): %3")
                   .arg(server, description(item), item.reason);
        break;
    // Returns here instead of filling `head`, because its extra sentence has to follow the common
    // ending, not precede it.
    case OperationKind::SaveAthlete:
    case OperationKind::AddAthlete:
        // A later edit of the athlete goes in its place (the newest row).
        return tr("Der Vereinsserver %1 hat den Athleten „%2“ abgelehnt: %3")
                   .arg(server, item.athleteName, item.reason) +
               QStringLiteral("\n\n") + goesOn + QLatin1Char(' ') +
               tr("Wird der Athlet geändert (etwa sein Name), geht die neue Fassung an ihrer "
                  "Stelle.");
    case OperationKind::DeleteMeasurement:
    case OperationKind::DeleteAthlete:
        head = tr("Der Vereinsserver %1 hat eine Löschung abgelehnt (%2): %3")
                   .arg(server, description(item), item.reason);
        break;
    case OperationKind::MergeAthletes:
        head = tr("Der Vereinsserver %1 hat eine Zusammenführung abgelehnt (%2): %3")
                   .arg(server, description(item), item.reason);
        break;
    }
    return head + QStringLiteral("\n\n") + goesOn;
}

QString SetAsideTexts::discardQuestion(const SetAsideMeasurement& item)
{
    // The description stands in the middle of the question, between blank lines, so it must read
    // on its own without a sentence around it.
    return tr("Diese zurückgestellte Änderung verwerfen?\n\n%1\n\nAuf diesem Rechner bleibt sie, "
              "wie sie ist; der Vereinsserver bekommt sie nie.")
        .arg(description(item));
}
