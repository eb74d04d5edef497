#include "historyschema.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistorySchema)
};

// Each migration is a list of statements that both database systems
// understand. Never change a published migration: add a new one.
QStringList migration(int version)
{
    switch (version) {
    case 1:
        return {
            QStringLiteral("CREATE TABLE athletes ("
                           " id TEXT PRIMARY KEY,"
                           " name TEXT NOT NULL,"
                           " birth_year INTEGER,"
                           " note TEXT NOT NULL DEFAULT '')"),
            QStringLiteral("CREATE TABLE measurements ("
                           " id TEXT PRIMARY KEY,"
                           " athlete_id TEXT REFERENCES athletes(id) ON DELETE SET NULL,"
                           " kind INTEGER NOT NULL,"
                           " started_utc TEXT NOT NULL,"
                           " computer TEXT NOT NULL,"
                           " prell_serie INTEGER NOT NULL,"
                           " zeit_serie INTEGER NOT NULL,"
                           " contact_time DOUBLE PRECISION NOT NULL,"
                           " flight_time DOUBLE PRECISION NOT NULL,"
                           " height DOUBLE PRECISION NOT NULL,"
                           " eka DOUBLE PRECISION NOT NULL,"
                           // The figures of the history table, kept with the
                           // measurement so that listing needs no jumps.
                           " jump_count INTEGER NOT NULL,"
                           " best_height DOUBLE PRECISION NOT NULL,"
                           " mean_height DOUBLE PRECISION NOT NULL,"
                           " mean_contact_time DOUBLE PRECISION NOT NULL)"),
            QStringLiteral("CREATE INDEX measurements_by_athlete"
                           " ON measurements(athlete_id, started_utc)"),
            QStringLiteral("CREATE TABLE jumps ("
                           " measurement_id TEXT NOT NULL"
                           "  REFERENCES measurements(id) ON DELETE CASCADE,"
                           " number INTEGER NOT NULL,"
                           " contact_time DOUBLE PRECISION NOT NULL,"
                           " flight_time DOUBLE PRECISION NOT NULL,"
                           " height DOUBLE PRECISION NOT NULL,"
                           " PRIMARY KEY (measurement_id, number))"),
        };
    case 2:
        return {
            QStringLiteral("CREATE TABLE raw_changes ("
                           " measurement_id TEXT NOT NULL"
                           "  REFERENCES measurements(id) ON DELETE CASCADE,"
                           " number INTEGER NOT NULL,"
                           " pressed INTEGER NOT NULL,"
                           " time_ns BIGINT NOT NULL,"
                           " uncertainty_ns BIGINT NOT NULL,"
                           " PRIMARY KEY (measurement_id, number))"),
            // Measurements written here that a club server has not received
            // yet (used in the local database only).
            QStringLiteral("CREATE TABLE upload_queue ("
                           " measurement_id TEXT PRIMARY KEY"
                           "  REFERENCES measurements(id) ON DELETE CASCADE)"),
        };
    case 3:
        return {
            // A queued measurement that the server refused (its reason):
            // set aside, not sent again until asked to.
            QStringLiteral("ALTER TABLE upload_queue ADD COLUMN refused TEXT"),
        };
    case 4:
        return {
            // The sync with a club server. The server numbers every change
            // it applies (the revision, from the one-row revision_counter,
            // whose row lock also makes the changes visible in that order);
            // a laptop asks for the changes after the last one it has seen.
            QStringLiteral("ALTER TABLE athletes ADD COLUMN revision BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral(
                "ALTER TABLE measurements ADD COLUMN revision BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral("CREATE INDEX athletes_by_revision ON athletes(revision)"),
            QStringLiteral("CREATE INDEX measurements_by_revision ON measurements(revision)"),
            // Deleted rows, so that a laptop still holding one never brings
            // it back; a merged athlete names the one kept.
            QStringLiteral("CREATE TABLE tombstones ("
                           " id TEXT PRIMARY KEY,"
                           " kind INTEGER NOT NULL,"
                           " merged_into TEXT,"
                           " revision BIGINT NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE INDEX tombstones_by_revision ON tombstones(revision)"),
            QStringLiteral("CREATE TABLE revision_counter (revision BIGINT NOT NULL)"),
            QStringLiteral("INSERT INTO revision_counter (revision) VALUES (0)"),
            // Server: the operations applied, so that one sent again changes nothing.
            QStringLiteral("CREATE TABLE applied_operations ("
                           " id TEXT PRIMARY KEY,"
                           " revision BIGINT NOT NULL)"),
            // Laptop: the changes made here that the server has not applied
            // yet, in order; a refused one is set aside with the reason.
            QStringLiteral("CREATE TABLE outbox ("
                           " id TEXT PRIMARY KEY,"
                           " position BIGINT NOT NULL,"
                           " kind INTEGER NOT NULL,"
                           " subject TEXT NOT NULL,"
                           " payload TEXT NOT NULL DEFAULT '',"
                           " refused TEXT)"),
            QStringLiteral("CREATE INDEX outbox_by_position ON outbox(position)"),
            QStringLiteral("INSERT INTO outbox (id, position, kind, subject, payload, refused)"
                           " SELECT q.measurement_id,"
                           "  ROW_NUMBER() OVER (ORDER BY m.started_utc, q.measurement_id),"
                           "  1, q.measurement_id, '', q.refused"
                           " FROM upload_queue q JOIN measurements m ON m.id = q.measurement_id"),
            QStringLiteral("DROP TABLE upload_queue"),
            // Laptop: the last revision taken over from each server.
            QStringLiteral("CREATE TABLE sync_state ("
                           " server TEXT PRIMARY KEY,"
                           " revision BIGINT NOT NULL)"),
        };
    case 5:
        return {
            // The athlete at hand and the testing day of this laptop, as
            // names and texts (used in the local database only).
            QStringLiteral("CREATE TABLE day_state ("
                           " name TEXT PRIMARY KEY,"
                           " value TEXT NOT NULL)"),
        };
    case 6:
        return {
            // The kind of a single jump (0: free jump, as every older row
            // was) and a drop jump's fall height in cm.
            QStringLiteral(
                "ALTER TABLE measurements ADD COLUMN jump_kind INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral(
                "ALTER TABLE measurements ADD COLUMN fall_height_cm INTEGER NOT NULL DEFAULT 0"),
            // Marked invalid afterwards: kept, left out of bests and means.
            QStringLiteral(
                "ALTER TABLE measurements ADD COLUMN invalid INTEGER NOT NULL DEFAULT 0"),
            // The measurements of one day, for the team's table.
            QStringLiteral("CREATE INDEX measurements_by_time ON measurements(started_utc)"),
        };
    case 7:
        return {
            // Laptop: an operation picked up by a send in progress; a later
            // correction is never folded into it (it may be read already).
            QStringLiteral("ALTER TABLE outbox ADD COLUMN taken INTEGER NOT NULL DEFAULT 0"),
            // Laptop: the operation the server had applied as the last
            // revision taken over; a server that no longer knows it was
            // restored from an older dump.
            QStringLiteral(
                "ALTER TABLE sync_state ADD COLUMN last_operation TEXT NOT NULL DEFAULT ''"),
            // Server: looking up the operation of a revision.
            QStringLiteral(
                "CREATE INDEX applied_operations_by_revision ON applied_operations(revision)"),
        };
    case 8:
        return {
            // Why a measurement was marked invalid, when the user said so
            // (empty: no reason given, or valid).
            QStringLiteral(
                "ALTER TABLE measurements ADD COLUMN invalid_reason TEXT NOT NULL DEFAULT ''"),
        };
    case 9:
        return {
            // How far each timed value may be off (ns; NULL: unknown, kept
            // before this step): a single jump's or contact's own values,
            // the least sure value for listing without jumps, each jump's.
            QStringLiteral("ALTER TABLE measurements ADD COLUMN contact_uncertainty_ns BIGINT"),
            QStringLiteral("ALTER TABLE measurements ADD COLUMN flight_uncertainty_ns BIGINT"),
            QStringLiteral("ALTER TABLE measurements ADD COLUMN worst_uncertainty_ns BIGINT"),
            // A doubtful try the coach counted anyway.
            QStringLiteral(
                "ALTER TABLE measurements ADD COLUMN doubt_accepted INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE jumps ADD COLUMN contact_uncertainty_ns BIGINT"),
            QStringLiteral("ALTER TABLE jumps ADD COLUMN flight_uncertainty_ns BIGINT"),
        };
    case 10:
        return {
            // The timing checks of this laptop's adapters: when, which
            // adapter and reading, and the figures (used in the local
            // database only; not synced).
            QStringLiteral("CREATE TABLE timing_checks ("
                           " id TEXT PRIMARY KEY,"
                           " checked_utc TEXT NOT NULL,"
                           " adapter_serial TEXT NOT NULL,"
                           " chip_type TEXT NOT NULL,"
                           " in_adapter INTEGER NOT NULL,"
                           " rate_hz INTEGER NOT NULL,"
                           " resolution_ns BIGINT NOT NULL,"
                           " commanded INTEGER NOT NULL,"
                           " missed INTEGER NOT NULL,"
                           " extra INTEGER NOT NULL,"
                           " median_delay_ns BIGINT NOT NULL,"
                           " p99_spread_ns BIGINT NOT NULL,"
                           " max_spread_ns BIGINT NOT NULL,"
                           " program_version TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX timing_checks_by_adapter"
                           " ON timing_checks(adapter_serial, checked_utc)"),
        };
    default:
        return {};
    }
}

QString describe(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

bool isPostgres(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

bool hasTable(QSqlDatabase& db, const QString& name)
{
    if (!isPostgres(db))
        return db.tables().contains(name, Qt::CaseInsensitive);
    // Through the connection's search path, as every statement finds it: a
    // club may keep the tables in a schema of their own (named like the user).
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
    query.addBindValue(name);
    return query.exec() && query.next() && query.value(0).toBool();
}

// Two laptops starting on an empty server must not both create the tables:
// the first one migrates while the other waits, then finds them there.
class MigrationLock
{
public:
    explicit MigrationLock(QSqlDatabase& db) : m_db(db)
    {
        if (isPostgres(db)) {
            QSqlQuery query(db);
            m_held = query.exec(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(Key));
            if (!m_held)
                m_error = describe(query.lastError());
        }
    }
    ~MigrationLock()
    {
        if (m_held) {
            QSqlQuery query(m_db);
            query.exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(Key));
        }
    }
    const QString& error() const { return m_error; }

private:
    static constexpr qint64 Key = 0x506c656e76696bLL; // "Plenvik"
    QSqlDatabase& m_db;
    bool m_held = false;
    QString m_error;
};

} // namespace

int ReadSchemaVersion(QSqlDatabase& db, QString* errorMessage)
{
    if (!hasTable(db, QStringLiteral("schema_version")))
        return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version"))) {
        if (errorMessage)
            *errorMessage =
                Texts::tr("Die Version der Verlaufsdatenbank lässt sich nicht lesen: %1")
                    .arg(describe(query.lastError()));
        return -1;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

bool MigrateSchema(QSqlDatabase& db, QString* errorMessage, int target)
{
    const MigrationLock lock(db);
    if (!lock.error().isEmpty()) {
        if (errorMessage)
            *errorMessage = Texts::tr("Die Verlaufsdatenbank lässt sich nicht einrichten: %1")
                                .arg(lock.error());
        return false;
    }
    const int current = ReadSchemaVersion(db, errorMessage);
    if (current < 0)
        return false;
    if (current > HistorySchemaVersion) {
        if (errorMessage)
            *errorMessage =
                Texts::tr("Die Verlaufsdatenbank stammt von einer neueren Programmversion "
                          "(Schema %1, dieses Programm kennt Schema %2). Bitte das Programm "
                          "aktualisieren; die Datenbank bleibt unverändert.")
                    .arg(current)
                    .arg(HistorySchemaVersion);
        return false;
    }
    for (int version = current + 1; version <= target; ++version) {
        if (!db.transaction()) {
            if (errorMessage)
                *errorMessage = Texts::tr("Die Verlaufsdatenbank lässt sich nicht einrichten: %1")
                                    .arg(describe(db.lastError()));
            return false;
        }
        QStringList statements = migration(version);
        if (version == 1)
            statements.prepend(
                QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
        statements.append(QStringLiteral("DELETE FROM schema_version"));
        statements.append(
            QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(version));
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!query.exec(statement)) {
                const QString reason = describe(query.lastError());
                query.finish();
                db.rollback();
                if (errorMessage)
                    *errorMessage =
                        Texts::tr("Die Verlaufsdatenbank lässt sich nicht auf Schema %1 "
                                  "bringen: %2")
                            .arg(version)
                            .arg(reason);
                return false;
            }
        }
        query.finish();
        if (!db.commit()) {
            if (errorMessage)
                *errorMessage = Texts::tr("Die Verlaufsdatenbank lässt sich nicht einrichten: %1")
                                    .arg(describe(db.lastError()));
            db.rollback();
            return false;
        }
    }
    return true;
}
