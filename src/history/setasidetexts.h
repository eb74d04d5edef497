#pragma once

#include "historydatabase.h"

#include <QCoreApplication>
#include <QString>

// What the club server refused, named for the user: in the list of
// set-aside changes, in the question before one is discarded, and in the
// message that says the server refused it.
class SetAsideTexts
{
    Q_DECLARE_TR_FUNCTIONS(SetAsideTexts)
public:
    // The kind of change, for the list's column "Art": a measurement's
    // kind ("Einzelsprung"), or what was done ("Athlet gespeichert").
    static QString change(const SetAsideMeasurement& item);
    // The change in a few words: "Athlet „Łucja Nowak“", "Messung:
    // Einzelsprung vom 18.12.2026 10:15, Łucja Nowak", "Löschung einer Messung".
    static QString description(const SetAsideMeasurement& item);
    // The server `server` (its description) refused `item` for its reason:
    // what it was, that it waits set aside, and where it is dealt with. An
    // item without id is a change not known more closely.
    static QString refusal(const QString& server, const SetAsideMeasurement& item);
    // The question before `item` is discarded: what goes and what stays.
    static QString discardQuestion(const SetAsideMeasurement& item);

private:
    // "Einzelsprung vom 18.12.2026 10:15, Łucja Nowak" (or "…, ohne Athlet").
    static QString measurement(const SetAsideMeasurement& item);
    static QString kind(MeasurementKind kind);
};
