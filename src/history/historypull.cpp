// Taking over the club server's changes, and how far this laptop has
// taken them over from each server.

#include "historydatabase.h"
#include "historysql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using namespace HistorySql;

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

// A pull's transaction ends after this (and the measurement it is writing),
// so a measurement ending meanwhile waits no longer for the disk.
constexpr qint64 LongestPullTransactionMs = 50;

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

std::optional<QSet<QUuid>> HistoryDatabase::measurementIds()
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id FROM measurements"))) {
        fail(Texts::tr("Die Verlaufsdatenbank lässt sich nicht lesen"), query.lastError());
        return std::nullopt;
    }
    QSet<QUuid> ids;
    while (query.next())
        ids.insert(idFrom(query.value(0)));
    return ids;
}

bool HistoryDatabase::takeServerCopy(const MeasurementRecord& record, qint64 revision,
                                     bool rawChangesHeld, const QString& what)
{
    const QString id = idText(record.id);
    if (rawChangesHeld) {
        // The row changed in place (its raw changes hang on it), the jumps
        // anew: a re-evaluation on the server may have changed them.
        const MeasurementSummary summary = SummaryOf(record);
        QSqlQuery* row = runReusable(
            QStringLiteral("UPDATE measurements SET athlete_id = ?, kind = ?, started_utc = ?,"
                           " computer = ?, prell_serie = ?, zeit_serie = ?, contact_time = ?,"
                           " flight_time = ?, height = ?, eka = ?, jump_count = ?,"
                           " best_height = ?, mean_height = ?, mean_contact_time = ?,"
                           " jump_kind = ?, fall_height_cm = ?, invalid = ?,"
                           " invalid_reason = ?, contact_uncertainty_ns = ?,"
                           " flight_uncertainty_ns = ?, worst_uncertainty_ns = ?,"
                           " doubt_accepted = ?, revision = ? WHERE id = ?"),
            {idValue(record.athleteId),
             int(record.kind),
             timeText(record.startedUtc),
             notNull(record.computer),
             record.prellSerie,
             record.zeitSerie,
             record.contactTime,
             record.flightTime,
             record.height,
             record.eka,
             summary.jumpCount,
             summary.bestHeight,
             summary.meanHeight,
             summary.meanContactTime,
             int(record.jumpKind),
             record.fallHeightCm,
             record.invalid ? 1 : 0,
             notNull(record.invalidReason),
             uncertaintyValue(record.contactUncertaintyNs),
             uncertaintyValue(record.flightUncertaintyNs),
             uncertaintyValue(summary.worstUncertaintyNs),
             record.doubtAccepted ? 1 : 0,
             revision,
             id},
            what);
        if (!row)
            return false;
        const bool updated = row->numRowsAffected() > 0;
        row->finish();
        // Gone here without a tombstone cannot happen within this
        // transaction; were it so, the row is not made up without its raw changes.
        if (!updated)
            return true;
        QSqlQuery* jumps =
            runReusable(QStringLiteral("DELETE FROM jumps WHERE measurement_id = ?"), {id}, what);
        if (!jumps)
            return false;
        jumps->finish();
        return insertJumps(record, what);
    }
    // Replaced whole: the server's row may have moved to another athlete.
    for (const char* statement : {"DELETE FROM jumps WHERE measurement_id = ?",
                                  "DELETE FROM raw_changes WHERE measurement_id = ?",
                                  "DELETE FROM measurements WHERE id = ?"}) {
        QSqlQuery* query = runReusable(QString::fromLatin1(statement), {id}, what);
        if (!query)
            return false;
        query->finish();
    }
    bool inserted = false;
    return insertMeasurement(record, false, &inserted, revision);
}

std::optional<bool> HistoryDatabase::keepsItsOwn(const QUuid& id, const QString& what)
{
    QSqlQuery* query =
        runReusable(QStringLiteral("SELECT (SELECT COUNT(*) FROM outbox WHERE subject = ?) +"
                                   " (SELECT COUNT(*) FROM tombstones WHERE id = ?)"),
                    {idText(id), idText(id)}, what);
    if (!query || !query->next())
        return std::nullopt;
    const bool keeps = query->value(0).toLongLong() > 0;
    query->finish();
    return keeps;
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
    // A measurement that ends meanwhile is written between two of the
    // pull's transactions, not after the whole pull.
    m_givingWay = true;
    const auto noLongerGivingWay = qScopeGuard([this] { m_givingWay = false; });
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
    qsizetype next = 0;
    while (next < changes.measurements.size()) {
        QElapsedTimer held;
        const bool taken = inTransaction(what, [&] {
            held.start();
            // Each athlete resolved once in a transaction: many measurements share one.
            QHash<QUuid, QUuid> owners;
            for (; next < changes.measurements.size() && held.elapsed() < LongestPullTransactionMs;
                 ++next) {
                MeasurementRecord record = changes.measurements[next];
                const std::optional<bool> keep = keepsItsOwn(record.id, what);
                if (!keep)
                    return false;
                if (*keep)
                    continue;
                // Its athlete as this laptop has it: one deleted or merged
                // here whose change the server has not applied yet.
                if (!record.athleteId.isNull()) {
                    auto known = owners.constFind(record.athleteId);
                    if (known == owners.cend()) {
                        const std::optional<QUuid> owner = athleteHere(record.athleteId);
                        if (!owner)
                            return false;
                        known = owners.insert(record.athleteId, *owner);
                    }
                    record.athleteId = *known;
                }
                if (!takeServerCopy(record, revisionOf(record.id),
                                    changes.rawChangesHeld.contains(record.id), what))
                    return false;
            }
            return true;
        });
        if (!taken)
            return false;
    }

    return inTransaction(what, [&] {
        // Sent from here and unchanged since: only the server's revision is new.
        for (const QUuid& id : changes.exactHere) {
            QSqlQuery* row =
                runReusable(QStringLiteral("UPDATE measurements SET revision = ? WHERE id = ?"),
                            {revisionOf(id), idText(id)}, what);
            if (!row)
                return false;
            row->finish();
        }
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
