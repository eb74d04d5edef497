#pragma once

#include <QString>

#include <optional>

// Where a history database lives: a SQLite file, or a PostgreSQL server.
struct DatabaseTarget
{
    enum class Kind
    {
        SQLite,
        PostgreSQL,
    };
    Kind kind = Kind::SQLite;
    QString sqliteFile; // SQLite: the file
    QString host;       // PostgreSQL: a host name, or a folder holding the server's socket
    int port = 5432;
    QString databaseName;
    QString user;
    QString password; // empty: libpq's password file or no password
    int connectTimeoutSeconds = 3;
    // A statement that takes longer is cancelled by the server.
    int statementTimeoutSeconds = 15;
    // A call that gets no answer for this long is given up by the laptop
    // (HistoryDatabase::CallBound): longer than the statement timeout, so
    // a server that still works cancels its own statement first.
    int answerDeadlineSeconds = 20;

    static DatabaseTarget sqlite(const QString& file);
    // A readable description for messages, without the password.
    QString description() const;
};

// True when opening a server failed because libpq had no password for it,
// or because the server refused the one given (`error` as in lastError()).
bool ServerWantsPassword(const QString& error);

// Why a server could not be used, as far as the program can tell.
enum class ServerFailure
{
    None,
    Unreachable,      // no answer, or the connection broke: try again later
    DriverMissing,    // Qt's QPSQL driver is not installed
    DatabaseMissing,  // the server has no database of that name
    NewerSchema,      // the server's tables come from a newer program
    PasswordMissing,  // the server wants a password and none was given
    PasswordRefused,  // the server refused the password
    PermissionDenied, // the user may not connect, create or write
    ItemRefused,      // the server refused one measurement (its data)
    Other,            // any other error the server reported
    Busy,             // another laptop's connection held the server too long: try again later
    Stalled,          // a call got no answer within its deadline: the connection was cut
};

// The kind of failure of a server error (`error` as in lastError(),
// `sqlState` the five-character code when the server sent one).
ServerFailure ClassifyServerError(const QString& error, const QString& sqlState);

// libpq's password file (PGPASSFILE or ~/.pgpass) when it exists but is
// ignored by libpq because others may read it; empty otherwise.
QString IgnoredPasswordFile();

// PostgreSQL authenticates a connection before it looks up its database:
// with a mistyped database name, a server whose pg_hba.conf line covers
// every database asks for a password, and libpq's password file, whose line
// names the right database, has none for the wrong one. When libpq had no
// password for `target` but the file has a line for its host, port and user
// under another database, that password is tried once on the database
// `target` names. True (with the server's words in `serverWords`) when the
// server then says that this database does not exist; false for any other
// outcome.
bool DatabaseMissingBehindPassword(const DatabaseTarget& target, QString* serverWords);

// How long a server connection waits for a row another connection holds, and
// how long the server keeps a connection that sits idle inside a transaction.
inline constexpr int LockTimeoutSeconds = 5;
inline constexpr int IdleInTransactionSeconds = 15;

// The QPSQL connection options for `target`: timeouts, keepalives and the
// address of its host looked up within the connect timeout. Nothing (and
// `error`) when the name cannot be resolved in time.
std::optional<QString> PostgresConnectOptions(const DatabaseTarget& target, QString* error);
