#pragma once

class QSqlDatabase;
struct pg_conn;

// libpq's connection behind an open connection of Qt's PostgreSQL driver
// (null for any other): its socket bounds the calls, and it carries the
// server's notifications.
pg_conn* PostgresHandle(const QSqlDatabase& database);
