/*
 * Decides which SQLite file holds the data of a club server, strips a copy for use with another
 * server, and switches an open database to the server it is to work with. The choice of file rests
 * on whether a file named after the server exists and on the servers listed in the home file's
 * sync_state. The switch rests on the last server's name in day_state, read and written through
 * DayStore. copyRowsTo clears both records, so takeUp later sees the copy as new to its server and
 * queues its rows. An empty optional means a failed read, while an empty list means that no server
 * is recorded.
 */
#include "databasefiles.h"

#include "daystore.h"
#include "historydatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

// The server the database last worked with ("" for the laptop alone), in
// the laptop's own day_state; missing in databases of older versions.
const QString LastServerKey = QStringLiteral("server");

// A missing file yields an empty list, not a failure, so fileFor hands the home file to the first
// server even before that file exists.
std::optional<QStringList> serversIn(const QString& file, QString* error)
{
    if (!QFileInfo::exists(file))
        return QStringList();
    HistoryDatabase database;
    if (!database.open(DatabaseTarget::sqlite(file))) {
        *error = database.lastError();
        return std::nullopt;
    }
    const std::optional<QStringList> servers = DatabaseFiles::serversOf(database);
    if (!servers)
        *error = database.lastError();
    return servers;
}

} // namespace

// The name must stay the same for a key from run to run, as fileFor and fileWithoutServer find the
// file by it alone. Each run of other characters becomes one underscore: "a:5432/b" gives
// "a_5432_b". "a/b" and "a:b" both give "a_b", and only the hash, taken from the unchanged key,
// tells them apart.
QString DatabaseFiles::ownFileOf(const QString& serverKey) const
{
    // Readable for whoever copies or restores it, unique by the hash.
    QString readable = serverKey;
    readable.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]+")), QStringLiteral("_"));
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(serverKey.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    const QFileInfo home(m_home);
    return home.absoluteDir().filePath(
        QStringLiteral("%1-%2-%3.%4")
            .arg(home.completeBaseName(), readable.left(60), hash, home.suffix()));
}

std::optional<QString> DatabaseFiles::fileFor(const QString& serverKey, QString* error) const
{
    // The own file is looked for first: the home file may list this server too, and would
    // otherwise win.
    const QString own = ownFileOf(serverKey);
    if (QFileInfo::exists(own))
        return own;
    const std::optional<QStringList> homeServers = serversIn(m_home, error);
    if (!homeServers)
        return std::nullopt;
    if (homeServers->isEmpty() || homeServers->contains(serverKey))
        return m_home;
    return own;
}

// Goes by file names and opens no database, so unlike fileFor it cannot fail. A server that works
// in the home file has no file of its own and ends at m_home as well.
QString DatabaseFiles::fileWithoutServer(const QString& namedKey) const
{
    if (!namedKey.isEmpty() && QFileInfo::exists(ownFileOf(namedKey)))
        return ownFileOf(namedKey);
    return m_home;
}

std::optional<QStringList> DatabaseFiles::serversOf(HistoryDatabase& database)
{
    QSqlQuery query(database.connection());
    if (!query.exec(QStringLiteral("SELECT server FROM sync_state ORDER BY server")))
        return std::nullopt;
    QStringList servers;
    while (query.next())
        servers.append(query.value(0).toString());
    return servers;
}

// Athletes without measurements count too: 2 + 0 gives true. Nothing means the counts could not be
// read and must not be taken for an empty database.
std::optional<bool> DatabaseFiles::holdsRows(HistoryDatabase& database)
{
    QSqlQuery query(database.connection());
    if (!query.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM athletes) +"
                                   " (SELECT COUNT(*) FROM measurements)")) ||
        !query.next())
        return std::nullopt;
    return query.value(0).toLongLong() > 0;
}

bool DatabaseFiles::copyRowsTo(HistoryDatabase& from, const QString& file, QString* error)
{
    if (!from.backUpTo(file)) {
        *error = from.lastError();
        return false;
    }
    HistoryDatabase copy;
    bool stripped = copy.open(DatabaseTarget::sqlite(file));
    QSqlQuery query(copy.connection());
    // The rows stay; what the old server's file knew of that server goes,
    // so the new server is sent every row, as new.
    for (const char* statement :
         {"DELETE FROM sync_state", "DELETE FROM outbox", "DELETE FROM tombstones",
          "UPDATE athletes SET revision = 0", "UPDATE measurements SET revision = 0",
          "DELETE FROM day_state WHERE name = 'server'"}) {
        // Stops at the first failure, also that of open(), so that query.lastError() below still
        // belongs to the statement that failed.
        if (!stripped)
            break;
        stripped = query.exec(QString::fromLatin1(statement));
    }
    if (!stripped) {
        *error = copy.lastError().isEmpty()
                     ? Texts::tr("Die Kopie %1 lässt sich nicht einrichten: %2")
                           .arg(QDir::toNativeSeparators(file), query.lastError().text())
                     : copy.lastError();
        // The message is built before this, while the errors still stand. A half-stripped file
        // left under a server's own name would be taken by fileFor as that server's, as it checks
        // only that the file exists.
        query.finish();
        copy.close();
        QFile::remove(file);
        return false;
    }
    return true;
}

bool DatabaseFiles::takeUp(HistoryDatabase& database, const QString& serverKey, bool* queued,
                           QString* error)
{
    *queued = false;
    const std::optional<QMap<QString, QString>> day = DayStore::read(database.connection(), error);
    // Asked only once day_state was read, so the one check below covers both failures, and the
    // message DayStore::read has set is kept.
    const std::optional<QStringList> servers = day ? serversOf(database) : std::nullopt;
    if (!servers) {
        if (day)
            *error = Texts::tr("Der Stand des Abgleichs lässt sich nicht lesen.");
        return false;
    }
    QString last;
    if (day->contains(LastServerKey))
        last = day->value(LastServerKey);
    else if (servers->contains(serverKey))
        last = serverKey; // kept by an older version, which worked with this server
    // From "A" to "A" nothing is queued. From "A" to the laptop alone only the empty name is
    // written below; a later return to "A" then differs again and queues all rows.
    if (last == serverKey)
        return true;
    if (!serverKey.isEmpty()) {
        // Everything held here: the server takes only what it lacks. The
        // row of sync_state makes this database the server's.
        if ((!servers->contains(serverKey) && !database.setSyncedRevision(serverKey, -1)) ||
            !database.queueAllForUpload()) {
            *error = database.lastError();
            return false;
        }
        *queued = true;
    }
    // Written last: if queueing fails, the old name stays and the next call tries again.
    return DayStore::write(database.connection(), {{LastServerKey, serverKey}}, error);
}
