/*
 * Keeps one Qt SQL connection to a SQLite file or a PostgreSQL server and stores measurements,
 * athletes and backups through it. open() picks the driver, sets the connection up and brings the
 * schema up to date; close() takes it down again, also after a failed open(). Writes prepare their
 * SQL, mostly through reusable(), and run it with execute(), which either restarts the server's
 * answer deadline or hands the error to fail(). writeMeasurement() shows the full path: begin,
 * settle the athlete, insert the row with its jumps and raw changes, then commit or roll back. The
 * open target, the kept statements, the deadline ticket and the last error are shared state, so
 * the order of calls matters.
 */
#include "historydatabase.h"

#include "callwatchdog.h"
#include "historyschema.h"
#include "historysql.h"
#include "postgreshandle.h"
#include "writegate.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <libpq-fe.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace HistorySql;

namespace {

struct Texts
{
    // Gives tr() the translation context "HistoryDatabase". Translation files look texts up by
    // that name, so changing it would lose the translations.
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

// Builds an INSERT with one group of placeholders per row: 3 columns and 2 rows give `head`
// followed by " VALUES (?,?,?),(?,?,?)". Values are bound row after row. `columns` must be at
// least 1, because the chop that drops the last comma would otherwise remove the opening bracket.
QString multiRowInsert(const QString& head, int columns, int rows)
{
    QString values = QStringLiteral("(") + QStringLiteral("?,").repeated(columns);
    values.chop(1);
    values += QLatin1Char(')');
    QString sql = head + QStringLiteral(" VALUES ");
    for (int row = 0; row < rows; ++row) {
        if (row > 0)
            sql += QLatin1Char(',');
        sql += values;
    }
    return sql;
}

} // namespace

HistoryDatabase::HistoryDatabase()
{
    // Qt keeps connections in a registry by name, and adding one under a taken name replaces the
    // older one. The counter gives each object a name of its own; relaxed order is enough because
    // only the number has to be unique.
    static QAtomicInteger<int> counter;
    m_connectionName = QStringLiteral("plenvik-history-%1").arg(counter.fetchAndAddRelaxed(1));
}

HistoryDatabase::~HistoryDatabase()
{
    close();
}

bool HistoryDatabase::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

// Can be called on a connection that was never opened or only partly set up, as open() does at its
// start and after failures. It does not clear the error fields itself, so a message stored by
// open() can still be read afterwards.
void HistoryDatabase::close()
{
    disarmDeadline();   // before the socket goes
    m_reusable.clear(); // before the connection they belong to
    // Must come before m_gate is cleared and the connection is closed, since the rollback still
    // needs them.
    if (m_db.isValid() && m_holdsGate)
        rollbackWrite();
    m_gate = nullptr;
    if (m_db.isValid()) {
        m_db.close();
        // removeDatabase() expects that no QSqlDatabase object refers to the connection any more,
        // so the member is emptied first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

// Stores message, SQL state and kind of a failure, and returns false so that callers can return
// its result directly. The database's own text is preferred; without any detail the message is
// `what` alone, with no colon. Only PostgreSQL errors are classified.
bool HistoryDatabase::fail(const QString& what, const QSqlError& error)
{
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.text().trimmed();
    m_lastError = detail.isEmpty() ? what : what + QStringLiteral(": ") + detail;
    m_lastSqlState = error.nativeErrorCode();
    m_lastFailure = m_target.kind == DatabaseTarget::Kind::PostgreSQL
                        ? ClassifyServerError(m_lastError, m_lastSqlState)
                        : ServerFailure::Other;
    // The ticket must still be held here: after disarmDeadline() it is 0 and the failure would be
    // reported as an ordinary broken connection. Callers therefore report an error before they
    // close.
    if (m_deadlineTicket != 0 && CallWatchdog::instance().fired(m_deadlineTicket)) {
        // Cut by the deadline: libpq's words would only say the connection broke.
        m_lastError = Texts::tr("%1: Der Vereinsserver hat %2 s lang nicht geantwortet; die "
                                "Verbindung wurde getrennt.")
                          .arg(what)
                          .arg(m_target.answerDeadlineSeconds);
        m_lastFailure = ServerFailure::Stalled;
    }
    return false;
}

bool HistoryDatabase::answers()
{
    if (!isOpen())
        return false;
    // Declared before the query, so it is destroyed after it, and the deadline also covers the
    // query's cleanup.
    const CallBound bound(*this);
    // Run directly, not through execute(), so a probe that fails leaves the stored error as it is.
    // The caller can still read the failure that made it ask.
    QSqlQuery probe(m_db);
    return probe.exec(QStringLiteral("SELECT 1")) && probe.next();
}

HistoryDatabase::CallBound::CallBound(HistoryDatabase& database) : m_database(database)
{
    // Bounds may be nested, and only the outermost one arms and disarms: with two alive the count
    // goes 1, 2, 1, 0, and the deadline ends at 0. The bound holds a reference, so the database
    // object must outlive it.
    if (++m_database.m_callBounds == 1)
        m_database.armDeadline();
}

HistoryDatabase::CallBound::~CallBound()
{
    if (--m_database.m_callBounds == 0)
        m_database.disarmDeadline();
}

// Starts the wait only when none is running, a CallBound is alive and a server connection is open.
// In other cases it does nothing, so callers need not check first.
void HistoryDatabase::armDeadline()
{
    if (m_deadlineTicket != 0 || m_callBounds == 0 || !isOpen() ||
        m_target.kind != DatabaseTarget::Kind::PostgreSQL)
        return;
    PGconn* connection = PostgresHandle(m_db);
    // -1 stands for no socket, either because there is no libpq handle or because libpq reports
    // none; nothing can be watched then.
    const int socket = connection ? PQsocket(connection) : -1;
    if (socket < 0)
        return;
    m_deadlineTicket = CallWatchdog::instance().arm(
        socket, CallWatchdog::Clock::now() + std::chrono::seconds(m_target.answerDeadlineSeconds));
}

void HistoryDatabase::disarmDeadline()
{
    if (m_deadlineTicket == 0)
        return;
    CallWatchdog::instance().disarm(m_deadlineTicket);
    // 0 means that no deadline is armed. Resetting it makes a second call harmless and lets
    // armDeadline() start a new one.
    m_deadlineTicket = 0;
}

// Gives the running ticket the full time again from now on. With a deadline of 20 s, two answers
// that take 15 s each both pass, though together they take 30 s.
void HistoryDatabase::answerCame()
{
    if (m_deadlineTicket != 0)
        CallWatchdog::instance().rearm(m_deadlineTicket,
                                       CallWatchdog::Clock::now() +
                                           std::chrono::seconds(m_target.answerDeadlineSeconds));
}

// `head` must name the measurement id first, the number second and then the N columns in the order
// of `arrayTypes` and `rowValues`. Both branches number rows from 1 in the order given.
// `rowValues` may give only doubles, integers or null, because the PostgreSQL branch converts
// anything else to an integer.
template <std::size_t N>
bool HistoryDatabase::insertNumberedRows(
    const QString& head, const QString& measurementId, qsizetype count,
    const std::array<const char*, N>& arrayTypes,
    const std::function<std::array<QVariant, N>(qsizetype)>& rowValues, const QString& what)
{
    // The array literals below get their opening brace with row 0, so without rows they would be
    // only "}", which PostgreSQL rejects.
    if (count == 0)
        return true;
    if (m_target.kind == DatabaseTarget::Kind::SQLite) {
        // SQLite has no round trips to save, and looks up bound parameters
        // by a linear search: one prepared row, executed for each.
        QSqlQuery* query = reusable(multiRowInsert(head, int(N) + 2, 1), what);
        if (!query)
            return false;
        for (qsizetype row = 0; row < count; ++row) {
            // After an exec(), addBindValue() starts at the first placeholder again, so each pass
            // has to bind the full set.
            query->addBindValue(measurementId);
            query->addBindValue(int(row + 1));
            for (const QVariant& value : rowValues(row))
                query->addBindValue(value);
            if (!execute(*query, what))
                return false;
        }
        // Resets the statement but keeps it prepared for the next measurement.
        query->finish();
        return true;
    }
    // PostgreSQL: every row in one statement and one round trip, each
    // column bound as one array (numbers only; doubles written so that
    // they read back exactly), numbered by its position.
    std::array<QString, N> arrays;
    for (qsizetype row = 0; row < count; ++row) {
        const std::array<QVariant, N> values = rowValues(row);
        for (std::size_t column = 0; column < N; ++column) {
            // Row 0 opens the array and later rows add a comma: the values 0.5 and null become
            // "{0.5,NULL". The closing brace is added when the array is bound.
            arrays[column] += row == 0 ? QLatin1Char('{') : QLatin1Char(',');
            const QVariant& value = values[column];
            // An unquoted NULL in an array literal is an SQL NULL. Seventeen significant digits
            // are enough to restore any double exactly.
            arrays[column] += value.isNull() ? QStringLiteral("NULL")
                              : value.typeId() == QMetaType::Double
                                  ? QString::number(value.toDouble(), 'g', 17)
                                  : QString::number(value.toLongLong());
        }
    }
    // For the three columns of raw changes, the pieces become "SELECT ?, t.n, t.c0, t.c1, t.c2
    // FROM unnest(three casts) WITH ORDINALITY AS t(c0, c1, c2, n)". The ordinality column comes
    // last and counts from 1, matching the SQLite branch. mid(2) drops the leading comma and
    // blank.
    QString unnested;
    QString columns;
    for (std::size_t column = 0; column < N; ++column) {
        unnested += QStringLiteral(", CAST(? AS %1[])").arg(QLatin1String(arrayTypes[column]));
        columns += QStringLiteral(", t.c%1").arg(column);
    }
    QString names;
    for (std::size_t column = 0; column < N; ++column)
        names += QStringLiteral("c%1, ").arg(column);
    // The text depends on `head` and the types but not on the number of rows, so one prepared
    // statement serves measurements of any length.
    QSqlQuery* query = reusable(head + QStringLiteral(" SELECT ?, t.n%1 FROM unnest(%2)"
                                                      " WITH ORDINALITY AS t(%3n)")
                                           .arg(columns, unnested.mid(2), names),
                                what);
    if (!query)
        return false;
    query->addBindValue(measurementId);
    for (QString& array : arrays)
        query->addBindValue(array + QLatin1Char('}'));
    const bool written = execute(*query, what);
    // Runs after a failure too; execute() has already stored the error by then.
    query->finish();
    return written;
}

bool HistoryDatabase::insertJumps(const MeasurementRecord& record, const QString& what)
{
    // The column list, the array types and the values in the lambda are matched by position only.
    // A new column has to go into all three at the same place, and the 5 has to grow with them.
    return insertNumberedRows<5>(
        QStringLiteral("INSERT INTO jumps (measurement_id, number, contact_time, flight_time,"
                       " height, contact_uncertainty_ns, flight_uncertainty_ns)"),
        idText(record.id), record.jumps.size(),
        {"double precision", "double precision", "double precision", "bigint", "bigint"},
        [&](qsizetype index) -> std::array<QVariant, 5> {
            const JumpRecord& jump = record.jumps[index];
            return {jump.contactTime, jump.flightTime, jump.height,
                    uncertaintyValue(jump.contactUncertaintyNs),
                    uncertaintyValue(jump.flightUncertaintyNs)};
        },
        what);
}

bool HistoryDatabase::execute(QSqlQuery& query, const QString& what)
{
    if (query.exec()) {
        answerCame();
        return true;
    }
    return fail(what, query.lastError());
}

// Looks the statement up by its full SQL text and prepares it on first use. The map owns the
// query; the pointer stays valid until close() clears the map, so callers must not keep it longer.
QSqlQuery* HistoryDatabase::reusable(const QString& sql, const QString& what)
{
    std::unique_ptr<QSqlQuery>& kept = m_reusable[sql];
    if (!kept) {
        auto query = std::make_unique<QSqlQuery>(m_db);
        if (!query->prepare(sql)) {
            // Removes the empty entry that the lookup above created. `kept` refers into that entry
            // and must not be used after this.
            m_reusable.erase(sql);
            fail(what, query->lastError());
            return nullptr;
        }
        kept = std::move(query);
    }
    return kept.get();
}

// Binds `values` in the order of the placeholders. The returned query stands before its first row,
// so the caller has to call next() before reading.
QSqlQuery* HistoryDatabase::runReusable(const QString& sql, const QVariantList& values,
                                        const QString& what)
{
    QSqlQuery* query = reusable(sql, what);
    if (!query)
        return nullptr;
    for (const QVariant& value : values)
        query->addBindValue(value);
    return execute(*query, what) ? query : nullptr;
}

bool HistoryDatabase::open(const DatabaseTarget& target)
{
    close();
    // Set before anything can fail, because fail() and armDeadline() read the target's kind and
    // deadline.
    m_target = target;
    m_lastError.clear();
    m_lastSqlState.clear();
    m_lastFailure = ServerFailure::None;
    const bool sqlite = target.kind == DatabaseTarget::Kind::SQLite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        m_lastError = Texts::tr("Der Datenbanktreiber %1 fehlt (Paket %2).")
                          .arg(driver, sqlite ? QStringLiteral("libqt6sql6-sqlite")
                                              : QStringLiteral("libqt6sql6-psql"));
        m_lastFailure = ServerFailure::DriverMissing;
        return false;
    }
    m_db = QSqlDatabase::addDatabase(driver, m_connectionName);
    if (sqlite) {
        const QFileInfo file(target.sqliteFile);
        // SQLite creates a missing file but not a missing folder.
        if (!QDir().mkpath(file.absolutePath())) {
            m_lastError =
                Texts::tr("Der Ordner %1 für die Verlaufsdatenbank lässt sich nicht anlegen.")
                    .arg(QDir::toNativeSeparators(file.absolutePath()));
            close();
            return false;
        }
        m_db.setDatabaseName(file.absoluteFilePath());
        // Uses the same absolute path as the database name, so gate and connection mean the same
        // file. For a server, m_gate stays null.
        m_gate = &WriteGate::ofFile(file.absoluteFilePath());
        // A statement that meets a lock of another connection waits up to 2000 ms before it fails
        // as busy.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    } else {
        m_db.setHostName(target.host);
        m_db.setPort(target.port);
        m_db.setDatabaseName(target.databaseName);
        m_db.setUserName(target.user);
        if (!target.password.isEmpty())
            m_db.setPassword(target.password);
        QString error;
        // Without usable options no connection is tried. There is no SQL error to pass to fail()
        // in that case, so message and kind are set by hand.
        const std::optional<QString> options = PostgresConnectOptions(target, &error);
        if (!options) {
            m_lastError = Texts::tr("Die Verlaufsdatenbank %1 lässt sich nicht öffnen: %2")
                              .arg(target.description(), error);
            m_lastFailure = ServerFailure::Unreachable;
            close();
            return false;
        }
        m_db.setConnectOptions(*options);
    }
    if (!m_db.open()) {
        // Has to read lastError() before close(), which replaces m_db by an empty object.
        fail(
            Texts::tr("Die Verlaufsdatenbank %1 lässt sich nicht öffnen").arg(target.description()),
            m_db.lastError());
        close();
        return false;
    }
    // Connecting is bounded by the connect timeout; from here on, calls are.
    ++m_connectionNumber;
    // A CallBound created before this connection existed could not arm anything, as isOpen() was
    // false. Its wait starts here and already covers the schema migration.
    armDeadline();
    // synchronous and foreign_keys belong to the connection, not to the file, so they are set at
    // each open. SQLite ignores a change of foreign_keys inside a transaction, which is one reason
    // to do this before the migration.
    if (sqlite) {
        QSqlQuery pragma(m_db);
        // The write-ahead log keeps a committed measurement through a crash;
        // FULL makes each commit reach the disk before the program goes on.
        for (const char* statement :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
            if (!pragma.exec(QString::fromLatin1(statement))) {
                fail(Texts::tr("Die Verlaufsdatenbank %1 lässt sich nicht einrichten")
                         .arg(target.description()),
                     pragma.lastError());
                // The query object lives on until the end of this block, so it releases its
                // statement while the connection still exists.
                pragma.finish();
                close();
                return false;
            }
        }
    }
    QString error;
    if (!MigrateSchema(m_db, &error)) {
        m_lastError = error;
        // After a cut by the watchdog, the migration's own text would only describe a lost
        // connection. fail() is called with an empty error because its deadline branch replaces
        // the message and sets Stalled.
        if (m_deadlineTicket != 0 && CallWatchdog::instance().fired(m_deadlineTicket))
            fail(Texts::tr("Die Verlaufsdatenbank %1 lässt sich nicht öffnen")
                     .arg(target.description()),
                 QSqlError());
        else if (!sqlite)
            m_lastFailure = ReadSchemaVersion(m_db, nullptr) > HistorySchemaVersion
                                ? ServerFailure::NewerSchema
                                : ClassifyServerError(error, QString());
        close();
        return false;
    }
    return true;
}

// Expects a transaction that the caller has begun and will end, since a failure halfway leaves the
// earlier rows for the rollback. An id that is already there gives true with `*inserted` false,
// and its jumps, raw changes and outbox stay untouched.
bool HistoryDatabase::insertMeasurement(const MeasurementRecord& record, bool queueForUpload,
                                        bool* inserted, qint64 revision)
{
    const MeasurementSummary summary = SummaryOf(record);
    const QString what = Texts::tr("Die Messung lässt sich nicht speichern");
    QSqlQuery* reused = reusable(
        QStringLiteral(
            "INSERT INTO measurements (id, athlete_id, kind, started_utc, computer, prell_serie,"
            " zeit_serie, contact_time, flight_time, height, eka, jump_count, best_height,"
            " mean_height, mean_contact_time, jump_kind, fall_height_cm, invalid, invalid_reason,"
            " contact_uncertainty_ns, flight_uncertainty_ns, worst_uncertainty_ns,"
            " doubt_accepted, revision) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
            " ON CONFLICT (id) DO NOTHING"),
        what);
    if (!reused)
        return false;
    // The 24 values are bound by position, so their order must be that of the column list above. A
    // new column needs its name, a placeholder and a bind at the same place.
    QSqlQuery& query = *reused;
    query.addBindValue(idText(record.id));
    query.addBindValue(idValue(record.athleteId));
    query.addBindValue(int(record.kind));
    query.addBindValue(timeText(record.startedUtc));
    query.addBindValue(notNull(record.computer));
    query.addBindValue(record.prellSerie);
    query.addBindValue(record.zeitSerie);
    query.addBindValue(record.contactTime);
    query.addBindValue(record.flightTime);
    query.addBindValue(record.height);
    query.addBindValue(record.eka);
    query.addBindValue(summary.jumpCount);
    query.addBindValue(summary.bestHeight);
    query.addBindValue(summary.meanHeight);
    query.addBindValue(summary.meanContactTime);
    query.addBindValue(int(record.jumpKind));
    query.addBindValue(record.fallHeightCm);
    query.addBindValue(record.invalid ? 1 : 0);
    query.addBindValue(notNull(record.invalidReason));
    query.addBindValue(uncertaintyValue(record.contactUncertaintyNs));
    query.addBindValue(uncertaintyValue(record.flightUncertaintyNs));
    query.addBindValue(uncertaintyValue(summary.worstUncertaintyNs));
    query.addBindValue(record.doubtAccepted ? 1 : 0);
    // Stays at the default 0 for measurements written by writeMeasurement(), which passes no
    // revision.
    query.addBindValue(revision);
    if (!execute(query, what))
        return false;
    *inserted = query.numRowsAffected() > 0;
    query.finish();
    if (!*inserted)
        return true;

    const QString id = idText(record.id);
    if (!insertJumps(record, Texts::tr("Die Sprünge der Messung lassen sich nicht speichern")))
        return false;
    // The number stored with each raw change keeps the order of the list, counted from 1.
    const bool changesWritten = insertNumberedRows<3>(
        QStringLiteral("INSERT INTO raw_changes (measurement_id, number, pressed, time_ns,"
                       " uncertainty_ns)"),
        id, record.rawChanges.size(), {"integer", "bigint", "bigint"},
        [&](qsizetype index) -> std::array<QVariant, 3> {
            const RawChange& change = record.rawChanges[index];
            return {change.pressed ? 1 : 0, change.timeNs, change.uncertaintyNs};
        },
        Texts::tr("Die Rohdaten der Messung lassen sich nicht speichern"));
    if (!changesWritten)
        return false;
    // Reached only when the row is new, so writing a measurement twice does not queue it twice. A
    // failure here fails the whole write, and the caller's rollback takes the rows back as well.
    if (queueForUpload)
        return enqueue(NewOperation(OperationKind::NewMeasurement, record.id));
    return true;
}

bool HistoryDatabase::writeMeasurement(const MeasurementRecord& record, bool queueForUpload)
{
    // Cleared so that the failure branch below can tell whether a step left a message of its own.
    m_lastError.clear();
    if (!isOpen()) {
        m_lastError = Texts::tr("Die Verlaufsdatenbank ist nicht geöffnet.");
        return false;
    }
    if (!begin(Texts::tr("Die Messung lässt sich nicht speichern")))
        return false;
    bool inserted = false;
    // A copy, because the athlete may have to be replaced while the caller's record stays as it
    // is.
    MeasurementRecord placed = record;
    // Three outcomes: an id is the athlete to use, a null id means without athlete, and no value
    // means that it could not be read, which stops the write. If A was merged into B, a
    // measurement taken for A is stored for B.
    std::optional<QUuid> owner = QUuid();
    // Asked after begin(), so that the athlete found here still holds when the row is written.
    if (!record.athleteId.isNull())
        owner = athleteHere(record.athleteId);
    if (owner)
        placed.athleteId = *owner;
    // Evaluated from left to right: nothing is inserted without a readable owner, and nothing is
    // committed after a failed insert.
    if (!owner || !insertMeasurement(placed, queueForUpload, &inserted) || !commitWrite()) {
        // Taken before the rollback, which may change both error texts, and put back after it, so
        // the caller learns the first cause.
        const QString error = m_lastError.isEmpty()
                                  ? Texts::tr("Die Messung lässt sich nicht speichern: %1")
                                        .arg(m_db.lastError().text())
                                  : m_lastError;
        rollbackWrite();
        m_lastError = error;
        return false;
    }
    return true;
}

// Returns true whether the athlete was added or was already there. It opens no transaction itself:
// the single statement stands alone or joins the one the caller has begun.
bool HistoryDatabase::addAthleteIfMissing(const Athlete& athlete)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO athletes (id, name, birth_year, note)"
                                 " VALUES (?,?,?,?) ON CONFLICT (id) DO NOTHING"));
    query.addBindValue(idText(athlete.id));
    query.addBindValue(notNull(athlete.name));
    // A QVariant that has the type int but no value is bound as SQL NULL, which keeps an unknown
    // birth year apart from the number 0.
    query.addBindValue(athlete.birthYear ? QVariant(*athlete.birthYear)
                                         : QVariant(QMetaType::fromType<int>()));
    query.addBindValue(notNull(athlete.note));
    return execute(query, Texts::tr("Der Athlet lässt sich nicht speichern"));
}

// Must be called outside a transaction, because SQLite refuses VACUUM within one. Each failure
// after the copy has started removes the temporary file and leaves an older backup in place.
bool HistoryDatabase::backUpTo(const QString& file)
{
    m_lastError.clear();
    if (!isOpen() || m_target.kind != DatabaseTarget::Kind::SQLite) {
        m_lastError = Texts::tr("Die Verlaufsdatenbank ist nicht geöffnet.");
        return false;
    }
    const QFileInfo target(file);
    // Lies in the target's own folder, since rename() cannot move a file between file systems. The
    // process id keeps two running programs apart: "a.db" in process 4711 gives ".a.db.4711.tmp".
    const QString temporary =
        target.absoluteDir().filePath(QStringLiteral(".%1.%2.tmp")
                                          .arg(target.fileName())
                                          .arg(QCoreApplication::applicationPid()));
    // VACUUM INTO fails when its target is a file with content, so a leftover of the same name has
    // to go first.
    QFile::remove(temporary);
    const QString what = Texts::tr("Die Sicherung %1 lässt sich nicht schreiben")
                             .arg(QDir::toNativeSeparators(target.absoluteFilePath()));
    // One read transaction: the copy is the database as of one moment, with
    // everything committed from the write-ahead log, in a single file.
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("VACUUM INTO ?"));
    // Bound as a value, so quotes in the path need no escaping.
    query.addBindValue(temporary);
    if (!execute(query, what)) {
        QFile::remove(temporary);
        return false;
    }
    query.finish();
    QFile copy(temporary);
    // The data must be on the disk before the rename. Otherwise a power cut could leave the
    // backup's name on an incomplete file, with the older backup already replaced.
    if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0) {
        m_lastError = what + QStringLiteral(": ") + copy.errorString();
        copy.close();
        QFile::remove(temporary);
        return false;
    }
    copy.close();
    // rename() puts the whole copy in place at once, over an older backup.
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        // Reads errno before QFile::remove(), which may overwrite it.
        m_lastError = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    return true;
}
