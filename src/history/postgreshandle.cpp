/*
 * Unwraps the libpq connection that Qt's driver hands out inside a QVariant, checking the type
 * name before the cast.
 */
#include "postgreshandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

pg_conn* PostgresHandle(const QSqlDatabase& database)
{
    if (!database.isValid() || !database.isOpen())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // Named after the struct behind libpq's typedef ("pg_conn*" in Qt 6.4).
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    // The variant holds a pointer, so constData() points to that pointer.
    return *static_cast<PGconn* const*>(handle.constData());
}
