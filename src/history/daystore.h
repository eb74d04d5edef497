#pragma once

#include <QMap>
#include <QString>

#include <optional>

class QSqlDatabase;

// This laptop's state between runs that is not a setting: the athlete at
// hand and the testing day, as names and texts in the table day_state.
namespace DayStore {

// Everything kept; nothing (and a German message) when it cannot be read.
std::optional<QMap<QString, QString>> read(QSqlDatabase& db, QString* error = nullptr);
// Sets the given names to their values in one transaction; the others stay.
bool write(QSqlDatabase& db, const QMap<QString, QString>& values, QString* error = nullptr);

} // namespace DayStore
