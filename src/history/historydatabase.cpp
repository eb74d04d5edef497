#include "historydatabase.h"

#include "historyschema.h"
#include "historysql.h"

#include <QAtomicInteger>
#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace HistorySql;

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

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

// The address of `host` within `seconds`, looked up on a thread of its own:
// a name server that never answers must not hold the caller longer than
// the connect timeout. The lookup left behind ends by itself.
std::optional<QString> boundedLookup(const QString& host, int seconds, QString* error)
{
    struct Lookup
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        int status = 0;
        QString address;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, name = host.toUtf8()] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int status = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
        QString address;
        // IPv4 first: a club's network rarely routes IPv6 to the server.
        for (int family : {AF_INET, AF_INET6}) {
            for (addrinfo* entry = found; status == 0 && entry && address.isEmpty();
                 entry = entry->ai_next) {
                if (entry->ai_family != family)
                    continue;
                char text[INET6_ADDRSTRLEN] = {};
                const void* raw =
                    family == AF_INET
                        ? static_cast<const void*>(
                              &reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr)
                        : static_cast<const void*>(
                              &reinterpret_cast<sockaddr_in6*>(entry->ai_addr)->sin6_addr);
                if (::inet_ntop(family, raw, text, sizeof text))
                    address = QString::fromLatin1(text);
            }
        }
        if (found)
            ::freeaddrinfo(found);
        const std::lock_guard lock(lookup->mutex);
        lookup->status = status;
        lookup->address = address;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_for(lock, std::chrono::seconds(seconds),
                               [&] { return lookup->finished; })) {
        *error = Texts::tr("Der Name %1 lässt sich nicht auflösen: keine Antwort innerhalb von "
                           "%2 Sekunden")
                     .arg(host)
                     .arg(seconds);
        return std::nullopt;
    }
    if (lookup->status != 0 || lookup->address.isEmpty()) {
        *error = Texts::tr("Der Name %1 lässt sich nicht auflösen: %2")
                     .arg(host, QString::fromLocal8Bit(::gai_strerror(lookup->status)));
        return std::nullopt;
    }
    return lookup->address;
}

bool isAddress(const QString& host)
{
    unsigned char buffer[sizeof(in6_addr)];
    const QByteArray text = host.toLatin1();
    return ::inet_pton(AF_INET, text.constData(), buffer) == 1 ||
           ::inet_pton(AF_INET6, text.constData(), buffer) == 1;
}

} // namespace

ServerFailure ClassifyServerError(const QString& error, const QString& sqlState)
{
    // The server's words come in its language: English, or German on a
    // club server set up in German; libpq's own words are English.
    auto has = [&](std::initializer_list<const char*> words) {
        for (const char* word : words)
            if (error.contains(QLatin1String(word), Qt::CaseInsensitive))
                return true;
        return false;
    };
    if (has({"no password supplied"}))
        return ServerFailure::PasswordMissing;
    if (has({"password authentication failed", "Passwort-Authentifizierung"}))
        return ServerFailure::PasswordRefused;
    if (sqlState == QLatin1String("3D000") ||
        (has({"database \"", "Datenbank »"}) &&
         has({"does not exist", "existiert nicht"})))
        return ServerFailure::DatabaseMissing;
    if (sqlState == QLatin1String("42501") || error.contains(QLatin1String("(42501)")) ||
        has({"permission denied", "keine Berechtigung", "Zugriff verweigert"}))
        return ServerFailure::PermissionDenied;
    // Data the server cannot take: bad encoding, a value out of range, a
    // constraint. Only that one measurement is concerned.
    if (sqlState.startsWith(QLatin1String("22")) || sqlState.startsWith(QLatin1String("23")))
        return ServerFailure::ItemRefused;
    if (sqlState.isEmpty() || sqlState.startsWith(QLatin1String("08")) ||
        sqlState.startsWith(QLatin1String("57")) || sqlState.startsWith(QLatin1String("53")))
        return ServerFailure::Unreachable;
    return ServerFailure::Other;
}

QString IgnoredPasswordFile()
{
    QString file = qEnvironmentVariable("PGPASSFILE");
    if (file.isEmpty())
        file = QDir::home().filePath(QStringLiteral(".pgpass"));
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return QString();
    // libpq's own rule: group or others may read or write it.
    return (status.st_mode & (S_IRWXG | S_IRWXO)) != 0 ? file : QString();
}

bool ServerWantsPassword(const QString& error)
{
    // libpq's own words are English; the refusal comes in the server's
    // language: English, or German on a club server set up in German.
    return error.contains(QLatin1String("no password supplied")) ||
           error.contains(QLatin1String("password authentication failed")) ||
           error.contains(QLatin1String("Passwort-Authentifizierung"));
}

DatabaseTarget DatabaseTarget::sqlite(const QString& file)
{
    DatabaseTarget target;
    target.kind = Kind::SQLite;
    target.sqliteFile = file;
    return target;
}

QString DatabaseTarget::description() const
{
    if (kind == Kind::SQLite)
        return QDir::toNativeSeparators(sqliteFile);
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(databaseName);
}

HistoryDatabase::HistoryDatabase()
{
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

void HistoryDatabase::close()
{
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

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
    return false;
}

bool HistoryDatabase::answers()
{
    if (!isOpen())
        return false;
    QSqlQuery probe(m_db);
    return probe.exec(QStringLiteral("SELECT 1")) && probe.next();
}

bool HistoryDatabase::insertNumberedRows(
    const QString& head, const QString& measurementId, qsizetype count,
    const std::array<const char*, 3>& arrayTypes,
    const std::function<std::array<QVariant, 3>(qsizetype)>& rowValues, const QString& what)
{
    if (count == 0)
        return true;
    if (m_target.kind == DatabaseTarget::Kind::SQLite) {
        // SQLite has no round trips to save, and looks up bound parameters
        // by a linear search: one prepared row, executed for each.
        QSqlQuery query(m_db);
        query.prepare(multiRowInsert(head, 5, 1));
        for (qsizetype row = 0; row < count; ++row) {
            query.addBindValue(measurementId);
            query.addBindValue(int(row + 1));
            for (const QVariant& value : rowValues(row))
                query.addBindValue(value);
            if (!execute(query, what))
                return false;
        }
        return true;
    }
    // PostgreSQL: every row in one statement and one round trip, each
    // column bound as one array (numbers only; doubles written so that
    // they read back exactly), numbered by its position.
    std::array<QString, 3> arrays;
    for (qsizetype row = 0; row < count; ++row) {
        const std::array<QVariant, 3> values = rowValues(row);
        for (int column = 0; column < 3; ++column) {
            arrays[column] += row == 0 ? QLatin1Char('{') : QLatin1Char(',');
            const QVariant& value = values[column];
            arrays[column] += value.typeId() == QMetaType::Double
                                  ? QString::number(value.toDouble(), 'g', 17)
                                  : QString::number(value.toLongLong());
        }
    }
    QSqlQuery query(m_db);
    query.prepare(head + QStringLiteral(" SELECT ?, t.n, t.a, t.b, t.c FROM unnest(CAST(? AS %1[]),"
                                        " CAST(? AS %2[]), CAST(? AS %3[])) WITH ORDINALITY"
                                        " AS t(a, b, c, n)")
                             .arg(QLatin1String(arrayTypes[0]), QLatin1String(arrayTypes[1]),
                                  QLatin1String(arrayTypes[2])));
    query.addBindValue(measurementId);
    for (QString& array : arrays)
        query.addBindValue(array + QLatin1Char('}'));
    return execute(query, what);
}

bool HistoryDatabase::execute(QSqlQuery& query, const QString& what)
{
    if (query.exec())
        return true;
    return fail(what, query.lastError());
}

bool HistoryDatabase::open(const DatabaseTarget& target)
{
    close();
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
        if (!QDir().mkpath(file.absolutePath())) {
            m_lastError =
                Texts::tr("Der Ordner %1 für die Verlaufsdatenbank lässt sich nicht anlegen.")
                    .arg(QDir::toNativeSeparators(file.absolutePath()));
            close();
            return false;
        }
        m_db.setDatabaseName(file.absoluteFilePath());
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    } else {
        m_db.setHostName(target.host);
        m_db.setPort(target.port);
        m_db.setDatabaseName(target.databaseName);
        m_db.setUserName(target.user);
        if (!target.password.isEmpty())
            m_db.setPassword(target.password);
        // Never a hang: a server that stops answering on an open
        // connection is given up after the keepalives and the user timeout
        // (on TCP), a statement after the statement timeout; the name lookup
        // is bounded below as libpq's connect_timeout does not cover it.
        const int timeout = std::max(1, target.connectTimeoutSeconds);
        QStringList options = {
            QStringLiteral("connect_timeout=%1").arg(timeout),
            QStringLiteral("keepalives=1"),
            QStringLiteral("keepalives_idle=5"),
            QStringLiteral("keepalives_interval=2"),
            QStringLiteral("keepalives_count=3"),
            QStringLiteral("tcp_user_timeout=%1").arg(10000),
            QStringLiteral("application_name=Plenvik"),
            QStringLiteral("options='-c statement_timeout=%1s'")
                .arg(std::max(1, target.statementTimeoutSeconds)),
        };
        const bool socketFolder = target.host.isEmpty() || target.host.startsWith(QLatin1Char('/'));
        if (!socketFolder && !isAddress(target.host)) {
            QString error;
            const std::optional<QString> address = boundedLookup(target.host, timeout, &error);
            if (!address) {
                m_lastError = Texts::tr("Die Verlaufsdatenbank %1 lässt sich nicht öffnen: %2")
                                  .arg(target.description(), error);
                m_lastFailure = ServerFailure::Unreachable;
                close();
                return false;
            }
            // libpq still matches the password file with the name in "host".
            options.append(QStringLiteral("hostaddr=%1").arg(*address));
        }
        m_db.setConnectOptions(options.join(QLatin1Char(';')));
    }
    if (!m_db.open()) {
        fail(
            Texts::tr("Die Verlaufsdatenbank %1 lässt sich nicht öffnen").arg(target.description()),
            m_db.lastError());
        close();
        return false;
    }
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
                pragma.finish();
                close();
                return false;
            }
        }
    }
    QString error;
    if (!MigrateSchema(m_db, &error)) {
        m_lastError = error;
        if (!sqlite)
            m_lastFailure = ReadSchemaVersion(m_db, nullptr) > HistorySchemaVersion
                                ? ServerFailure::NewerSchema
                                : ClassifyServerError(error, QString());
        close();
        return false;
    }
    return true;
}

bool HistoryDatabase::insertMeasurement(const MeasurementRecord& record, bool queueForUpload,
                                        bool* inserted, qint64 revision)
{
    const MeasurementSummary summary = SummaryOf(record);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "INSERT INTO measurements (id, athlete_id, kind, started_utc, computer, prell_serie,"
        " zeit_serie, contact_time, flight_time, height, eka, jump_count, best_height,"
        " mean_height, mean_contact_time, jump_kind, fall_height_cm, invalid, revision)"
        " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"
        " ON CONFLICT (id) DO NOTHING"));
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
    query.addBindValue(revision);
    if (!execute(query, Texts::tr("Die Messung lässt sich nicht speichern")))
        return false;
    *inserted = query.numRowsAffected() > 0;
    if (!*inserted)
        return true;

    const QString id = idText(record.id);
    const bool jumpsWritten = insertNumberedRows(
        QStringLiteral("INSERT INTO jumps (measurement_id, number, contact_time, flight_time,"
                       " height)"),
        id, record.jumps.size(), {"double precision", "double precision", "double precision"},
        [&](qsizetype index) -> std::array<QVariant, 3> {
            const JumpRecord& jump = record.jumps[index];
            return {jump.contactTime, jump.flightTime, jump.height};
        },
        Texts::tr("Die Sprünge der Messung lassen sich nicht speichern"));
    if (!jumpsWritten)
        return false;
    const bool changesWritten = insertNumberedRows(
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
    if (queueForUpload)
        return enqueue({QUuid::createUuid(), OperationKind::NewMeasurement, record.id, {}});
    return true;
}

bool HistoryDatabase::writeMeasurement(const MeasurementRecord& record, bool queueForUpload)
{
    m_lastError.clear();
    if (!isOpen()) {
        m_lastError = Texts::tr("Die Verlaufsdatenbank ist nicht geöffnet.");
        return false;
    }
    if (!m_db.transaction())
        return fail(Texts::tr("Die Messung lässt sich nicht speichern"), m_db.lastError());
    bool inserted = false;
    if (!insertMeasurement(record, queueForUpload, &inserted) || !m_db.commit()) {
        const QString error = m_lastError.isEmpty()
                                  ? Texts::tr("Die Messung lässt sich nicht speichern: %1")
                                        .arg(m_db.lastError().text())
                                  : m_lastError;
        m_db.rollback();
        m_lastError = error;
        return false;
    }
    return true;
}

std::optional<MeasurementRecord> HistoryDatabase::measurement(const QUuid& id)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + measurementRowColumns() +
                  QStringLiteral(" FROM measurements WHERE id = ?"));
    query.addBindValue(idText(id));
    if (!execute(query, Texts::tr("Die Messung lässt sich nicht lesen")))
        return std::nullopt;
    if (!query.next()) {
        m_lastError = Texts::tr("Die Messung ist nicht mehr in der Datenbank.");
        return std::nullopt;
    }
    MeasurementRecord record;
    record.id = id;
    readMeasurementRow(query, 0, record);
    query.finish();

    QSqlQuery jumps(m_db);
    jumps.setForwardOnly(true);
    jumps.prepare(QStringLiteral("SELECT contact_time, flight_time, height FROM jumps"
                                 " WHERE measurement_id = ? ORDER BY number"));
    jumps.addBindValue(idText(id));
    if (!execute(jumps, Texts::tr("Die Sprünge der Messung lassen sich nicht lesen")))
        return std::nullopt;
    while (jumps.next())
        record.jumps.append(
            {jumps.value(0).toDouble(), jumps.value(1).toDouble(), jumps.value(2).toDouble()});

    QSqlQuery changes(m_db);
    changes.setForwardOnly(true);
    changes.prepare(QStringLiteral("SELECT pressed, time_ns, uncertainty_ns FROM raw_changes"
                                   " WHERE measurement_id = ? ORDER BY number"));
    changes.addBindValue(idText(id));
    if (!execute(changes, Texts::tr("Die Rohdaten der Messung lassen sich nicht lesen")))
        return std::nullopt;
    while (changes.next())
        record.rawChanges.append({changes.value(0).toInt() != 0, changes.value(1).toLongLong(),
                                  changes.value(2).toLongLong()});
    return record;
}

namespace {

// EKA, kind, fall height, validity and flight time from `first` on.
void readJumpDetails(const QSqlQuery& query, int first, MeasurementSummary& summary)
{
    const bool single = summary.kind == MeasurementKind::SingleJump;
    summary.eka = single ? query.value(first).toDouble() : 0;
    summary.flightTime = single ? query.value(first + 4).toDouble() : 0;
    summary.jumpKind = JumpKindFromNumber(query.value(first + 1).toInt());
    summary.fallHeightCm = query.value(first + 2).toInt();
    summary.invalid = query.value(first + 3).toInt() != 0;
}

} // namespace

std::optional<QList<MeasurementSummary>> HistoryDatabase::summaries(const QUuid& athleteId)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    const QString columns = QStringLiteral(
        "SELECT id, kind, started_utc, jump_count, best_height, mean_height, mean_contact_time,"
        " eka, jump_kind, fall_height_cm, invalid, flight_time FROM measurements");
    if (athleteId.isNull()) {
        query.prepare(columns +
                      QStringLiteral(" WHERE athlete_id IS NULL ORDER BY started_utc, id"));
    } else {
        query.prepare(columns + QStringLiteral(" WHERE athlete_id = ? ORDER BY started_utc, id"));
        query.addBindValue(idText(athleteId));
    }
    if (!execute(query, Texts::tr("Die Messungen lassen sich nicht lesen")))
        return std::nullopt;
    QList<MeasurementSummary> result;
    while (query.next()) {
        MeasurementSummary summary;
        summary.id = idFrom(query.value(0));
        summary.athleteId = athleteId;
        summary.kind = MeasurementKind(query.value(1).toInt());
        summary.startedUtc = timeFrom(query.value(2));
        summary.jumpCount = query.value(3).toInt();
        summary.bestHeight = query.value(4).toDouble();
        summary.meanHeight = query.value(5).toDouble();
        summary.meanContactTime = query.value(6).toDouble();
        readJumpDetails(query, 7, summary);
        result.append(summary);
    }
    return result;
}

bool HistoryDatabase::addAthleteIfMissing(const Athlete& athlete)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO athletes (id, name, birth_year, note)"
                                 " VALUES (?,?,?,?) ON CONFLICT (id) DO NOTHING"));
    query.addBindValue(idText(athlete.id));
    query.addBindValue(notNull(athlete.name));
    query.addBindValue(athlete.birthYear ? QVariant(*athlete.birthYear)
                                         : QVariant(QMetaType::fromType<int>()));
    query.addBindValue(notNull(athlete.note));
    return execute(query, Texts::tr("Der Athlet lässt sich nicht speichern"));
}

namespace {

Athlete athleteFrom(const QSqlQuery& query)
{
    Athlete athlete;
    athlete.id = idFrom(query.value(0));
    athlete.name = query.value(1).toString();
    if (!query.value(2).isNull())
        athlete.birthYear = query.value(2).toInt();
    athlete.note = query.value(3).toString();
    return athlete;
}

} // namespace

std::optional<Athlete> HistoryDatabase::athlete(const QUuid& id)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT id, name, birth_year, note FROM athletes WHERE id = ?"));
    query.addBindValue(idText(id));
    if (!execute(query, Texts::tr("Der Athlet lässt sich nicht lesen")))
        return std::nullopt;
    if (!query.next()) {
        m_lastError = Texts::tr("Der Athlet ist nicht in der Datenbank.");
        return std::nullopt;
    }
    return athleteFrom(query);
}

std::optional<QList<Athlete>> HistoryDatabase::athletes()
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, name, birth_year, note FROM athletes"));
    if (!execute(query, Texts::tr("Die Athleten lassen sich nicht lesen")))
        return std::nullopt;
    QList<Athlete> result;
    while (query.next())
        result.append(athleteFrom(query));
    // Sorted here, so that both systems order names alike: German rules,
    // case-blind, "Ä" beside "A", whatever the system's locale.
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(result.begin(), result.end(), [&](const Athlete& a, const Athlete& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return result;
}

bool HistoryDatabase::backUpTo(const QString& file)
{
    m_lastError.clear();
    if (!isOpen() || m_target.kind != DatabaseTarget::Kind::SQLite) {
        m_lastError = Texts::tr("Die Verlaufsdatenbank ist nicht geöffnet.");
        return false;
    }
    const QFileInfo target(file);
    const QString temporary =
        target.absoluteDir().filePath(QStringLiteral(".%1.%2.tmp")
                                          .arg(target.fileName())
                                          .arg(QCoreApplication::applicationPid()));
    QFile::remove(temporary);
    const QString what = Texts::tr("Die Sicherung %1 lässt sich nicht schreiben")
                             .arg(QDir::toNativeSeparators(target.absoluteFilePath()));
    // One read transaction: the copy is the database as of one moment, with
    // everything committed from the write-ahead log, in a single file.
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("VACUUM INTO ?"));
    query.addBindValue(temporary);
    if (!execute(query, what)) {
        QFile::remove(temporary);
        return false;
    }
    query.finish();
    QFile copy(temporary);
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
        m_lastError = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool HistoryDatabase::updateOneMeasurement(const QUuid& id, const QString& assignment,
                                           const QVariant& value, bool queueForUpload,
                                           const QString& what)
{
    return inTransaction(what, [&] {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("UPDATE measurements SET %1 = ? WHERE id = ?").arg(assignment));
        query.addBindValue(value);
        query.addBindValue(idText(id));
        if (!execute(query, what))
            return false;
        if (query.numRowsAffected() == 0) {
            m_lastError = Texts::tr("Die Messung ist nicht mehr in der Datenbank.");
            return false;
        }
        return !queueForUpload || queueMeasurementUpdate(id);
    });
}

bool HistoryDatabase::setInvalid(const QUuid& id, bool invalid, bool queueForUpload)
{
    return updateOneMeasurement(id, QStringLiteral("invalid"), invalid ? 1 : 0, queueForUpload,
                                Texts::tr("Die Messung lässt sich nicht als ungültig markieren"));
}

bool HistoryDatabase::moveToAthlete(const QUuid& id, const QUuid& athleteId, bool queueForUpload)
{
    return updateOneMeasurement(
        id, QStringLiteral("athlete_id"), idValue(athleteId), queueForUpload,
        Texts::tr("Die Messung lässt sich keinem anderen Athleten zuordnen"));
}

bool HistoryDatabase::replaceEvaluation(const MeasurementRecord& evaluation, bool queueForUpload)
{
    m_lastError.clear();
    const QString what = Texts::tr("Die neue Auswertung lässt sich nicht speichern");
    if (!m_db.transaction())
        return fail(what, m_db.lastError());
    const MeasurementSummary summary = SummaryOf(evaluation);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "UPDATE measurements SET prell_serie = ?, contact_time = ?, flight_time = ?, height = ?,"
        " eka = ?, jump_count = ?, best_height = ?, mean_height = ?, mean_contact_time = ?"
        " WHERE id = ?"));
    query.addBindValue(evaluation.prellSerie);
    query.addBindValue(evaluation.contactTime);
    query.addBindValue(evaluation.flightTime);
    query.addBindValue(evaluation.height);
    query.addBindValue(evaluation.eka);
    query.addBindValue(summary.jumpCount);
    query.addBindValue(summary.bestHeight);
    query.addBindValue(summary.meanHeight);
    query.addBindValue(summary.meanContactTime);
    query.addBindValue(idText(evaluation.id));
    QSqlQuery jumps(m_db);
    jumps.prepare(QStringLiteral("DELETE FROM jumps WHERE measurement_id = ?"));
    jumps.addBindValue(idText(evaluation.id));
    bool written = execute(query, what);
    if (written && query.numRowsAffected() == 0) {
        m_lastError = Texts::tr("Die Messung ist nicht mehr in der Datenbank.");
        written = false;
    }
    // The raw changes stay as measured; only the jumps computed from them change.
    written = written && execute(jumps, what) &&
              insertNumberedRows(
                  QStringLiteral("INSERT INTO jumps (measurement_id, number, contact_time,"
                                 " flight_time, height)"),
                  idText(evaluation.id), evaluation.jumps.size(),
                  {"double precision", "double precision", "double precision"},
                  [&](qsizetype index) -> std::array<QVariant, 3> {
                      const JumpRecord& jump = evaluation.jumps[index];
                      return {jump.contactTime, jump.flightTime, jump.height};
                  },
                  what) &&
              (!queueForUpload || queueMeasurementUpdate(evaluation.id));
    if (!written || !m_db.commit()) {
        const QString error = m_lastError.isEmpty()
                                  ? what + QStringLiteral(": ") + m_db.lastError().text()
                                  : m_lastError;
        m_db.rollback();
        m_lastError = error;
        return false;
    }
    return true;
}

std::optional<QList<MeasurementSummary>> HistoryDatabase::summariesOn(const QDate& day)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT id, kind, started_utc, jump_count, best_height, mean_height, mean_contact_time,"
        " eka, jump_kind, fall_height_cm, invalid, flight_time, athlete_id FROM measurements"
        " WHERE started_utc >= ? AND started_utc < ? ORDER BY started_utc, id"));
    // The day as this computer's clock has it; the stamps are kept in UTC.
    query.addBindValue(timeText(day.startOfDay()));
    query.addBindValue(timeText(day.addDays(1).startOfDay()));
    if (!execute(query, Texts::tr("Die Messungen lassen sich nicht lesen")))
        return std::nullopt;
    QList<MeasurementSummary> result;
    while (query.next()) {
        MeasurementSummary summary;
        summary.id = idFrom(query.value(0));
        summary.kind = MeasurementKind(query.value(1).toInt());
        summary.startedUtc = timeFrom(query.value(2));
        summary.jumpCount = query.value(3).toInt();
        summary.bestHeight = query.value(4).toDouble();
        summary.meanHeight = query.value(5).toDouble();
        summary.meanContactTime = query.value(6).toDouble();
        readJumpDetails(query, 7, summary);
        summary.athleteId = idFrom(query.value(12));
        result.append(summary);
    }
    return result;
}
