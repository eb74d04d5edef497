// How the history reaches a database: the target, the connection options
// of a club server (bounded in every step), and what a failure means.

#include "databasetarget.h"

#include "passwordfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <arpa/inet.h>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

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
        (has({"database \"", "Datenbank »"}) && has({"does not exist", "existiert nicht"})))
        return ServerFailure::DatabaseMissing;
    if (sqlState == QLatin1String("42501") || error.contains(QLatin1String("(42501)")) ||
        has({"permission denied", "keine Berechtigung", "Zugriff verweigert"}))
        return ServerFailure::PermissionDenied;
    // Data the server cannot take: bad encoding, a value out of range, a
    // constraint. Only that one measurement is concerned.
    if (sqlState.startsWith(QLatin1String("22")) || sqlState.startsWith(QLatin1String("23")))
        return ServerFailure::ItemRefused;
    // Another connection holds the row this one waits for (lock_timeout).
    if (sqlState == QLatin1String("55P03"))
        return ServerFailure::Busy;
    if (sqlState.isEmpty() || sqlState.startsWith(QLatin1String("08")) ||
        sqlState.startsWith(QLatin1String("57")) || sqlState.startsWith(QLatin1String("53")))
        return ServerFailure::Unreachable;
    return ServerFailure::Other;
}

QString IgnoredPasswordFile()
{
    const QString file = PasswordFilePath();
    struct stat status
    {
    };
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

std::optional<QString> PostgresConnectOptions(const DatabaseTarget& target, QString* error)
{
    // Never a hang: a server that stops answering on an open connection is
    // given up after the keepalives and the user timeout (on TCP), a
    // statement after the statement timeout; the name lookup is bounded
    // here as libpq's connect_timeout does not cover it.
    const int timeout = std::max(1, target.connectTimeoutSeconds);
    QStringList options = {
        QStringLiteral("connect_timeout=%1").arg(timeout),
        QStringLiteral("keepalives=1"),
        QStringLiteral("keepalives_idle=5"),
        QStringLiteral("keepalives_interval=2"),
        QStringLiteral("keepalives_count=3"),
        QStringLiteral("tcp_user_timeout=%1").arg(10000),
        QStringLiteral("application_name=Plenvik"),
        // A laptop that vanishes inside a transaction must not hold the
        // club: the server ends its connection after a short idle time, and
        // a wait for a lock is given up (and said) rather than sat out.
        QStringLiteral("options='-c statement_timeout=%1s -c lock_timeout=%2s"
                       " -c idle_in_transaction_session_timeout=%3s'")
            .arg(std::max(1, target.statementTimeoutSeconds))
            .arg(LockTimeoutSeconds)
            .arg(IdleInTransactionSeconds),
    };
    const bool socketFolder = target.host.isEmpty() || target.host.startsWith(QLatin1Char('/'));
    if (!socketFolder && !isAddress(target.host)) {
        const std::optional<QString> address = boundedLookup(target.host, timeout, error);
        if (!address)
            return std::nullopt;
        // libpq still matches the password file with the name in "host".
        options.append(QStringLiteral("hostaddr=%1").arg(*address));
    }
    return options.join(QLatin1Char(';'));
}

bool DatabaseMissingBehindPassword(const DatabaseTarget& target, QString* serverWords)
{
    // Only when libpq had no password of its own for the database named.
    if (target.kind != DatabaseTarget::Kind::PostgreSQL || PasswordFileLineFor(target))
        return false;
    const std::optional<PasswordFileLine> line = PasswordFileLineFor(target, true);
    if (!line || line->password.isEmpty())
        return false;
    QString error;
    const std::optional<QString> options = PostgresConnectOptions(target, &error);
    if (!options)
        return false;
    const QString name =
        QStringLiteral("plenvik-database-check-") + QUuid::createUuid().toString(QUuid::Id128);
    bool missing = false;
    {
        QSqlDatabase trial = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        trial.setHostName(target.host);
        trial.setPort(target.port);
        trial.setDatabaseName(target.databaseName);
        trial.setUserName(target.user);
        trial.setPassword(line->password);
        trial.setConnectOptions(*options);
        if (!trial.open()) {
            const QSqlError refusal = trial.lastError();
            QString words = refusal.databaseText().trimmed();
            if (words.isEmpty())
                words = refusal.text().trimmed();
            missing = ClassifyServerError(words, refusal.nativeErrorCode()) ==
                      ServerFailure::DatabaseMissing;
            if (missing)
                *serverWords = Texts::tr("Die Verlaufsdatenbank %1 lässt sich nicht öffnen")
                                   .arg(target.description()) +
                               QStringLiteral(": ") + words;
        }
        trial.close();
    }
    QSqlDatabase::removeDatabase(name);
    return missing;
}
