#pragma once

#include <QString>

class QSqlDatabase;

// The history's tables, the same on SQLite and PostgreSQL, built by
// numbered migrations. The table schema_version holds the number of the
// last migration applied; a newer program applies the ones missing, and an
// older program refuses a database that is newer than it knows.
inline constexpr int HistorySchemaVersion = 10;

// The schema version of an open database: 0 when it has no history tables yet.
// -1 and a German message when the version cannot be read.
int ReadSchemaVersion(QSqlDatabase& db, QString* errorMessage);

// Brings an open database up to `target` (normally the newest) in one
// transaction per migration. Refuses, with a German message and nothing
// changed, a database whose version is above what this program knows.
bool MigrateSchema(QSqlDatabase& db, QString* errorMessage, int target = HistorySchemaVersion);
