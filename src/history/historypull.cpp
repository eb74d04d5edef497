// Taking over the club server's changes, and how far this laptop has
// taken them over from each server.

#include "historydatabase.h"
#include "historysql.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using namespace HistorySql;

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

} // namespace

std::optional<qint64> HistoryDatabase::syncedRevision(const QString& server)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT revision FROM sync_state WHERE server = ?"));
    query.addBindValue(server);
    if (!execute(query, Texts::tr("Der Stand des Abgleichs lässt sich nicht lesen")))
        return std::nullopt;
    return query.next() ? query.value(0).toLongLong() : -1;
}

bool HistoryDatabase::newestTakenOver(qint64 revision, QUuid* id)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT id FROM measurements WHERE revision > 0"
                                 " AND revision <= ? ORDER BY revision DESC LIMIT 1"));
    query.addBindValue(revision);
    if (!execute(query, Texts::tr("Der Stand des Abgleichs lässt sich nicht lesen")))
        return false;
    *id = query.next() ? QUuid(query.value(0).toString()) : QUuid();
    return true;
}

std::optional<QString> HistoryDatabase::syncedOperation(const QString& server)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT last_operation FROM sync_state WHERE server = ?"));
    query.addBindValue(server);
    if (!execute(query, Texts::tr("Der Stand des Abgleichs lässt sich nicht lesen")))
        return std::nullopt;
    return query.next() ? query.value(0).toString() : QString();
}

bool HistoryDatabase::setSyncedRevision(const QString& server, qint64 revision,
                                        const QString& lastOperation)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO sync_state (server, revision, last_operation)"
                                 " VALUES (?,?,?) ON CONFLICT (server) DO UPDATE SET"
                                 " revision = excluded.revision,"
                                 " last_operation = excluded.last_operation"));
    query.addBindValue(server);
    query.addBindValue(revision);
    query.addBindValue(notNull(lastOperation));
    return execute(query, Texts::tr("Der Stand des Abgleichs lässt sich nicht speichern"));
}

bool HistoryDatabase::readLocalState(QSet<QString>* waiting, QHash<QString, QUuid>* tombstones)
{
    const QString what =
        Texts::tr("Die Änderungen des Vereinsservers lassen sich nicht übernehmen");
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT subject FROM outbox")))
        return fail(what, query.lastError());
    waiting->clear();
    while (query.next())
        waiting->insert(query.value(0).toString());
    if (!query.exec(QStringLiteral("SELECT id, merged_into FROM tombstones")))
        return fail(what, query.lastError());
    tombstones->clear();
    while (query.next())
        tombstones->insert(query.value(0).toString(), idFrom(query.value(1)));
    return true;
}

bool HistoryDatabase::applyServerChanges(const ServerChanges& changes, const QString& server)
{
    const QString what =
        Texts::tr("Die Änderungen des Vereinsservers lassen sich nicht übernehmen");
    // Rows with a change waiting here stay as they are here until the
    // server has confirmed it; the pull after that brings the server's row.
    QSet<QString> waiting;
    QHash<QString, QUuid> goneHere;
    auto revisionOf = [&](const QUuid& id) { return changes.revisions.value(id, changes.upTo); };

    const bool athletesTaken = inTransaction(what, [&] {
        if (!readLocalState(&waiting, &goneHere))
            return false;
        for (const Athlete& athlete : changes.athletes) {
            const QString id = idText(athlete.id);
            if (waiting.contains(id))
                continue;
            // Deleted here, and the deletion confirmed, yet alive on the
            // server: the server kept it (a merge that crossed one into it).
            if (goneHere.contains(id)) {
                QSqlQuery undo(m_db);
                undo.prepare(QStringLiteral("DELETE FROM tombstones WHERE id = ?"));
                undo.addBindValue(id);
                if (!execute(undo, what))
                    return false;
            }
            QSqlQuery query(m_db);
            query.prepare(QStringLiteral(
                "INSERT INTO athletes (id, name, birth_year, note, revision) VALUES (?,?,?,?,?)"
                " ON CONFLICT (id) DO UPDATE SET name = excluded.name,"
                " birth_year = excluded.birth_year, note = excluded.note,"
                " revision = excluded.revision"));
            query.addBindValue(id);
            query.addBindValue(notNull(athlete.name));
            query.addBindValue(birthYearValue(athlete));
            query.addBindValue(notNull(athlete.note));
            query.addBindValue(revisionOf(athlete.id));
            if (!execute(query, what))
                return false;
        }
        return true;
    });
    if (!athletesTaken)
        return false;

    // Measurements in short transactions: one that ends while a long pull
    // runs is written between two of them, not held back by the pull.
    constexpr qsizetype PerTransaction = 64;
    for (qsizetype first = 0; first < changes.measurements.size(); first += PerTransaction) {
        const bool taken = inTransaction(what, [&] {
            if (!readLocalState(&waiting, &goneHere))
                return false;
            const qsizetype end = std::min(changes.measurements.size(), first + PerTransaction);
            for (qsizetype index = first; index < end; ++index) {
                MeasurementRecord record = changes.measurements[index];
                const QString id = idText(record.id);
                if (waiting.contains(id) || goneHere.contains(id))
                    continue;
                // Its athlete as this laptop has it: one deleted or merged
                // here whose change the server has not applied yet.
                if (!record.athleteId.isNull()) {
                    const std::optional<QUuid> owner = athleteHere(record.athleteId);
                    if (!owner)
                        return false;
                    record.athleteId = *owner;
                }
                // Replaced whole: the server's row may have moved to another athlete.
                for (const char* statement : {"DELETE FROM jumps WHERE measurement_id = ?",
                                              "DELETE FROM raw_changes WHERE measurement_id = ?",
                                              "DELETE FROM measurements WHERE id = ?"}) {
                    QSqlQuery query(m_db);
                    query.prepare(QString::fromLatin1(statement));
                    query.addBindValue(id);
                    if (!execute(query, what))
                        return false;
                }
                bool inserted = false;
                if (!insertMeasurement(record, false, &inserted, revisionOf(record.id)))
                    return false;
            }
            return true;
        });
        if (!taken)
            return false;
    }

    return inTransaction(what, [&] {
        // Deletions always: no change waiting here brings a deleted row back.
        for (const Tombstone& tombstone : changes.tombstones) {
            if (tombstone.kind == TombstoneKind::Measurement) {
                if (!removeMeasurementRows(tombstone.id))
                    return false;
            } else {
                // Its measurements here go to the one kept (as this laptop
                // has it), or stay without athlete.
                std::optional<QUuid> kept = QUuid();
                if (!tombstone.mergedInto.isNull() && tombstone.mergedInto != tombstone.id)
                    kept = athleteHere(tombstone.mergedInto);
                if (!kept)
                    return false;
                if (*kept == tombstone.id)
                    kept = QUuid(); // merged in a circle: broken data
                QSqlQuery move(m_db);
                move.prepare(
                    QStringLiteral("UPDATE measurements SET athlete_id = ? WHERE athlete_id = ?"));
                move.addBindValue(idValue(*kept));
                move.addBindValue(idText(tombstone.id));
                QSqlQuery remove(m_db);
                remove.prepare(QStringLiteral("DELETE FROM athletes WHERE id = ?"));
                remove.addBindValue(idText(tombstone.id));
                if (!execute(move, what) || !execute(remove, what))
                    return false;
            }
            if (!addTombstone(tombstone, changes.upTo))
                return false;
        }
        return setSyncedRevision(server, changes.upTo, changes.lastOperation);
    });
}
