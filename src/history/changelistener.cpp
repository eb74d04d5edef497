/*
 * Listens on a PostgreSQL connection for announced changes and reports those newer than m_known.
 * follow() subscribes and watches the connection's socket; when data arrives, readable() lets
 * takeAnnouncements() sort the notices and then calls announced or lost. m_notifier is set only
 * while a connection is followed, and stop() clears it together with the connection.
 */
#include "changelistener.h"

#include "historydatabase.h"
#include "postgreshandle.h"
#include "syncserver.h"

#include <QSocketNotifier>
#include <QSqlQuery>

#include <libpq-fe.h>

ChangeListener::~ChangeListener()
{
    // Never inside the notifier's own signal here, and the thread may be
    // ending with no event loop left to delete it later: at once.
    delete m_notifier;
}

void ChangeListener::stop()
{
    if (m_notifier) {
        // Off at once (the socket may close next); deleted later, as this
        // may run inside its own signal.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
    }
    m_notifier = nullptr;
    m_connection = nullptr;
    m_connectionNumber = 0;
}

bool ChangeListener::follow(HistoryDatabase* connection)
{
    if (!connection || !connection->isOpen() ||
        connection->target().kind != DatabaseTarget::Kind::PostgreSQL) {
        stop();
        return false;
    }
    // The same object is not enough: another connection number means that the subscription and the
    // socket belong to an earlier connection and have to be set up anew.
    if (m_notifier && m_connection == connection &&
        m_connectionNumber == connection->connectionNumber())
        return true;
    stop();
    PGconn* handle = PostgresHandle(connection->connection());
    if (!handle)
        return false;
    const HistoryDatabase::CallBound bound(*connection);
    QSqlQuery query(connection->connection());
    if (!query.exec(QStringLiteral("LISTEN ") + QLatin1String(ChangesChannel)) ||
        !query.exec(QStringLiteral("SELECT current_schema()")) || !query.next())
        return false;
    // Kept as UTF-8 bytes to be compared directly with the start of each payload.
    m_schema = query.value(0).toString().toUtf8();
    query.finish();
    m_connection = connection;
    m_connectionNumber = connection->connectionNumber();
    m_notifier = new QSocketNotifier(PQsocket(handle), QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { readable(); });
    return true;
}

bool ChangeListener::takeAnnouncements(bool* broken)
{
    if (broken)
        *broken = false;
    if (!m_notifier)
        return false;
    PGconn* handle = PostgresHandle(m_connection->connection());
    // Reads what has arrived without waiting for more; 0 means trouble with the connection.
    if (!handle || PQconsumeInput(handle) == 0) {
        stop();
        if (broken)
            *broken = true;
        return false;
    }
    const int ownProcess = PQbackendPID(handle);
    bool newer = false;
    // Runs until the queue is empty, even after a newer revision was found, and each notice has to
    // be freed by the caller.
    while (PGnotify* notice = PQnotifies(handle)) {
        // "schema revision"; this laptop's own changes it has already.
        const QByteArray payload(notice->extra);
        // The last blank separates the parts, so a schema name may contain blanks itself: "club a
        // 42" gives "club a" and 42.
        const qsizetype blank = payload.lastIndexOf(' ');
        bool number = false;
        const qint64 revision = payload.mid(blank + 1).toLongLong(&number);
        if (notice->be_pid != ownProcess && qstrcmp(notice->relname, ChangesChannel) == 0 &&
            payload.left(blank) == m_schema && number && revision > m_known)
            newer = true;
        PQfreemem(notice);
    }
    return newer;
}

void ChangeListener::readable()
{
    bool broken = false;
    const bool newer = takeAnnouncements(&broken);
    // By now takeAnnouncements() has called stop(), so a lost handler finds the listener following
    // nothing.
    if (broken) {
        if (lost)
            lost();
    } else if (newer && announced) {
        announced();
    }
}
