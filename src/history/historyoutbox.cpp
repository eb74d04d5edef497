// The outbox: the changes made on this laptop that the club server has not
// applied yet, in order, each with an id of its own; and the ones the
// server refused, set aside with the reason.

#include "historydatabase.h"
#include "historysql.h"
#include "writegate.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using namespace HistorySql;

namespace {

// Runs the transactions of the local database and keeps the outbox table that changes wait in
// until they are sent. A write goes from inTransaction() through begin() and its own work to
// finishWrite(); on SQLite a gate shared through m_gate is held from begin() until the commit or
// rollback. enqueue() appends in order of position, takeOperations() marks and returns what is to
// be sent, and removeOperations() deletes entries by their ids. The taken mark keeps later
// corrections from being merged into an entry a send may already have read. Entries with a refusal
// stay in the table but are left out of sending.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

// The kind decides the content: measurement ids for a deleted athlete, field names for a
// correction, the whole athlete for the kinds that carry one. A correction of two fields becomes
// {"fields":["invalid","athlete"]}. readPayload() must understand each form, including entries
// already stored in the table.
QString payloadOf(const SyncOperation& operation)
{
    if (operation.kind == OperationKind::DeleteAthlete) {
        QJsonArray measurements;
        for (const QUuid& id : operation.measurements)
            measurements.append(idText(id));
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("measurements"), measurements}})
                .toJson(QJsonDocument::Compact));
    }
    if (operation.kind == OperationKind::UpdateMeasurement) {
        // No field names means the whole row. The empty payload keeps that meaning, since
        // readPayload() then leaves the list empty. QStringLiteral("") is empty but not null, so
        // it is bound as text and not as SQL NULL.
        if (operation.fields.isEmpty())
            return QStringLiteral("");
        return QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("fields"),
                                       QJsonArray::fromStringList(operation.fields)}})
                .toJson(QJsonDocument::Compact));
    }
    // The remaining kinds need nothing beyond the subject, which has a column of its own.
    if (operation.kind != OperationKind::SaveAthlete &&
        operation.kind != OperationKind::MergeAthletes &&
        operation.kind != OperationKind::AddAthlete)
        return QStringLiteral("");
    QJsonObject athlete{{QStringLiteral("id"), idText(operation.athlete.id)},
                        {QStringLiteral("name"), operation.athlete.name},
                        {QStringLiteral("note"), operation.athlete.note}};
    // An unknown birth year is left out of the object, so it cannot be mistaken for a real number
    // such as 0.
    if (operation.athlete.birthYear)
        athlete.insert(QStringLiteral("birthYear"), *operation.athlete.birthYear);
    return QString::fromUtf8(QJsonDocument(athlete).toJson(QJsonDocument::Compact));
}

// Reads what payloadOf() wrote into `operation`.
void readPayload(const QString& payload, SyncOperation& operation)
{
    if (payload.isEmpty())
        return;
    if (operation.kind == OperationKind::DeleteAthlete) {
        const QJsonArray measurements = QJsonDocument::fromJson(payload.toUtf8())
                                            .object()
                                            .value(QStringLiteral("measurements"))
                                            .toArray();
        // Ids are appended, not replaced, so the operation passed in must start with an empty
        // list. The same holds for the fields below.
        for (const QJsonValue& id : measurements)
            operation.measurements.append(QUuid::fromString(id.toString()));
        return;
    }
    if (operation.kind == OperationKind::UpdateMeasurement) {
        const QJsonArray fields = QJsonDocument::fromJson(payload.toUtf8())
                                      .object()
                                      .value(QStringLiteral("fields"))
                                      .toArray();
        for (const QJsonValue& field : fields)
            operation.fields.append(field.toString());
        return;
    }
    operation.athlete = athleteFromPayload(payload);
}

} // namespace

bool HistoryDatabase::begin(const QString& what)
{
    // Other databases use the driver's plain transaction and never enter the gate, so m_holdsGate
    // stays false for them.
    if (m_target.kind != DatabaseTarget::Kind::SQLite)
        return m_db.transaction() || fail(what, m_db.lastError());
    // The flag keeps one object from entering the gate twice, which the single leave() in
    // releaseGate() would not balance.
    if (m_gate && !m_holdsGate) {
        // When the gate is not entered in time, no transaction has been opened and nothing is
        // held, so the caller just returns without finishWrite().
        if (!m_gate->enter(m_givingWay, GateTimeoutMs)) {
            m_lastError = what + QStringLiteral(": ") +
                          Texts::tr("Die Verlaufsdatenbank ist länger als %1 s belegt.")
                              .arg(GateTimeoutMs / 1000);
            m_lastFailure = ServerFailure::Other;
            return false;
        }
        m_holdsGate = true;
    }
    // BEGIN IMMEDIATE waits (for the busy timeout) for the write lock; a
    // deferred BEGIN would read a snapshot that another connection may
    // outdate before this one writes.
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    // After a failed begin() nobody calls finishWrite(), so the gate must be given back here or
    // other writers would keep waiting for it.
    fail(what, query.lastError());
    releaseGate();
    return false;
}

// Does nothing when the gate is not held, so commit and rollback can call it for each kind of
// database.
void HistoryDatabase::releaseGate()
{
    if (m_holdsGate) {
        m_holdsGate = false;
        m_gate->leave();
    }
}

// A failed commit keeps the gate, because the transaction may still be open. The caller must then
// call rollbackWrite(), as finishWrite() does.
bool HistoryDatabase::commitWrite()
{
    if (!m_db.commit())
        return false;
    releaseGate();
    return true;
}

// The gate opens only after the rollback has ended the transaction, so the next writer does not
// run into its lock.
void HistoryDatabase::rollbackWrite()
{
    m_db.rollback();
    releaseGate();
}

// The work returns false to undo everything and should leave its reason in m_lastError. Calls
// cannot be nested, since SQLite refuses a BEGIN inside an open transaction; helpers such as
// enqueue() therefore open none and rely on their caller's.
bool HistoryDatabase::inTransaction(const QString& what, const std::function<bool()>& work)
{
    m_lastError.clear();
    if (!isOpen()) {
        m_lastError = Texts::tr("Die Verlaufsdatenbank ist nicht geöffnet.");
        return false;
    }
    if (!begin(what))
        return false;
    return finishWrite(work(), what);
}

bool HistoryDatabase::finishWrite(bool written, const QString& what)
{
    if (!written || !commitWrite()) {
        // The message is saved before the rollback, which may replace the connection's last error.
        // An empty m_lastError is the usual case when the commit itself failed, and then the
        // driver's text is used.
        const QString error = m_lastError.isEmpty()
                                  ? what + QStringLiteral(": ") + m_db.lastError().text()
                                  : m_lastError;
        rollbackWrite();
        m_lastError = error;
        return false;
    }
    return true;
}

bool HistoryDatabase::enqueue(const SyncOperation& operation)
{
    QSqlQuery query(m_db);
    // MAX over an empty table still gives one row, with NULL, so the first entry gets position 1;
    // after positions 3, 4 and 7 the next is 8. The bound values are id, kind, subject and
    // payload, as the position is computed between the first two.
    query.prepare(QStringLiteral("INSERT INTO outbox (id, position, kind, subject, payload)"
                                 " SELECT ?, COALESCE(MAX(position), 0) + 1, ?, ?, ? FROM outbox"));
    query.addBindValue(idText(operation.id));
    query.addBindValue(int(operation.kind));
    query.addBindValue(idText(operation.subject));
    query.addBindValue(payloadOf(operation));
    return execute(query, Texts::tr("Die Änderung lässt sich nicht zum Senden vormerken"));
}

// Has three outcomes: a new entry when nothing suitable waits, no change when the new measurement
// itself still waits, or a waiting correction extended by the field. If "invalid" waits and
// "athlete" comes, one entry lists both. Refused and taken entries are passed over.
bool HistoryDatabase::queueMeasurementUpdate(const QUuid& id, const QString& field)
{
    const QString what = Texts::tr("Die Änderung lässt sich nicht zum Senden vormerken");
    // Not into one a send has picked up: it may have read the row already.
    QSqlQuery waiting(m_db);
    waiting.prepare(QStringLiteral("SELECT id, kind, payload FROM outbox WHERE subject = ?"
                                   " AND kind IN (?, ?) AND refused IS NULL AND taken = 0"
                                   " ORDER BY position"));
    waiting.addBindValue(idText(id));
    waiting.addBindValue(int(OperationKind::NewMeasurement));
    waiting.addBindValue(int(OperationKind::UpdateMeasurement));
    if (!execute(waiting, what))
        return false;
    if (!waiting.next()) {
        SyncOperation update = NewOperation(OperationKind::UpdateMeasurement, id);
        if (!field.isEmpty())
            update.fields = QStringList{field};
        return enqueue(update);
    }
    // The new measurement sends the whole corrected row anyway.
    if (OperationKind(waiting.value(1).toInt()) == OperationKind::NewMeasurement)
        return true;
    SyncOperation update = NewOperation(OperationKind::UpdateMeasurement, id);
    // The fresh id from NewOperation() is replaced by that of the waiting entry, so the UPDATE
    // below hits that entry.
    update.id = idFrom(waiting.value(0));
    readPayload(waiting.value(2).toString(), update);
    waiting.finish();
    // A correction waiting already: this one joins it (the whole row when
    // either names none).
    if (update.fields.isEmpty())
        return true;
    // Clearing the list widens the correction to the whole row. A field already listed is not
    // added again.
    if (field.isEmpty())
        update.fields.clear();
    else if (!update.fields.contains(field))
        update.fields.append(field);
    // Only the payload changes. The entry keeps its id and position, so the joined correction is
    // sent at the older one's place.
    QSqlQuery join(m_db);
    join.prepare(QStringLiteral("UPDATE outbox SET payload = ? WHERE id = ?"));
    join.addBindValue(payloadOf(update));
    join.addBindValue(idText(update.id));
    return execute(join, what);
}

// Must run inside the caller's transaction: if enqueue() failed after the DELETE had been
// committed, the older save would be lost with nothing in its place. Only SaveAthlete entries give
// way; a waiting merge or AddAthlete stays.
bool HistoryDatabase::queueAthleteSave(const Athlete& athlete)
{
    const QString what = Texts::tr("Die Änderung lässt sich nicht zum Senden vormerken");
    // The server needs only the newest whole row: an older save waiting
    // (and never picked up by a send) or set aside gives way to it. One a
    // send has picked up stays, as that send may be applying it; the new
    // one goes after it, so that the older row never comes last.
    QSqlQuery older(m_db);
    older.prepare(QStringLiteral("DELETE FROM outbox WHERE subject = ? AND kind = ?"
                                 " AND (refused IS NOT NULL OR taken = 0)"));
    older.addBindValue(idText(athlete.id));
    older.addBindValue(int(OperationKind::SaveAthlete));
    return execute(older, what) &&
           enqueue(NewOperation(OperationKind::SaveAthlete, athlete.id, athlete));
}

std::optional<QList<SyncOperation>> HistoryDatabase::pendingOperations()
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // Taken entries are listed as well, so those of a send that did not finish come up again in
    // the next one.
    query.prepare(QStringLiteral("SELECT id, kind, subject, payload FROM outbox"
                                 " WHERE refused IS NULL ORDER BY position"));
    if (!execute(query, Texts::tr("Die Liste der zu sendenden Änderungen lässt sich nicht lesen")))
        return std::nullopt;
    QList<SyncOperation> result;
    while (query.next()) {
        SyncOperation operation;
        operation.id = idFrom(query.value(0));
        operation.kind = OperationKind(query.value(1).toInt());
        operation.subject = idFrom(query.value(2));
        readPayload(query.value(3).toString(), operation);
        result.append(operation);
    }
    return result;
}

// Marking and reading share one transaction, so no correction can join an entry between the two
// steps and then be missed by the send.
std::optional<QList<SyncOperation>> HistoryDatabase::takeOperations()
{
    std::optional<QList<SyncOperation>> operations;
    const bool taken = inTransaction(
        Texts::tr("Die Liste der zu sendenden Änderungen lässt sich nicht lesen"), [&] {
            QSqlQuery mark(m_db);
            if (!mark.exec(QStringLiteral("UPDATE outbox SET taken = 1 WHERE refused IS NULL")))
                return fail(Texts::tr("Die Liste der zu sendenden Änderungen lässt sich nicht "
                                      "lesen"),
                            mark.lastError());
            operations = pendingOperations();
            return operations.has_value();
        });
    // If the commit fails, the list is filled but its marks were rolled back; it is dropped so
    // that nothing unmarked gets sent.
    return taken ? operations : std::nullopt;
}

// Refused entries count here too, unlike in pendingOperations(). A subject with several entries
// appears once.
std::optional<QSet<QUuid>> HistoryDatabase::waitingSubjects()
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT subject FROM outbox"))) {
        fail(Texts::tr("Die Liste der zu sendenden Änderungen lässt sich nicht lesen"),
             query.lastError());
        return std::nullopt;
    }
    QSet<QUuid> subjects;
    while (query.next())
        subjects.insert(idFrom(query.value(0)));
    return subjects;
}

// Deletes by operation id and not by subject, so a later change of the same row stays queued. An
// id that is already gone still returns true.
bool HistoryDatabase::removeOperation(const QUuid& operationId)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM outbox WHERE id = ?"));
    query.addBindValue(idText(operationId));
    return execute(query, Texts::tr("Die gesendete Änderung lässt sich nicht austragen"));
}

bool HistoryDatabase::removeOperations(const QList<QUuid>& operationIds)
{
    // Nothing to remove, so neither the gate nor the write lock is taken.
    if (operationIds.isEmpty())
        return true;
    return inTransaction(Texts::tr("Die gesendete Änderung lässt sich nicht austragen"), [&] {
        QSqlQuery query(m_db);
        // Prepared once and executed per id; after an execution, addBindValue() starts again at
        // the first placeholder. A failure undoes the removals already made.
        query.prepare(QStringLiteral("DELETE FROM outbox WHERE id = ?"));
        for (const QUuid& id : operationIds) {
            query.addBindValue(idText(id));
            if (!execute(query, Texts::tr("Die gesendete Änderung lässt sich nicht austragen")))
                return false;
        }
        return true;
    });
}

// Returns the subjects of the entries, not their operation ids, in the order they are to be sent.
std::optional<QList<QUuid>> HistoryDatabase::uploadQueue()
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT subject FROM outbox WHERE kind = 1 AND refused IS NULL"
                                 " ORDER BY position"));
    if (!execute(query, Texts::tr("Die Liste der zu sendenden Messungen lässt sich nicht lesen")))
        return std::nullopt;
    QList<QUuid> result;
    while (query.next())
        result.append(idFrom(query.value(0)));
    return result;
}

// Queues athletes first, then measurements, then tombstones, so a measurement comes after the
// athletes it may refer to. Without `newerThan`, rows are only offered as additions and never as
// replacements.
bool HistoryDatabase::queueAllForUpload(std::optional<qint64> newerThan)
{
    const QString what = Texts::tr("Die Messungen lassen sich nicht zum Senden vormerken");
    const std::optional<QList<Athlete>> everyAthlete = athletes();
    if (!everyAthlete)
        return false;
    return inTransaction(what, [&] {
        // What waits already is not queued twice.
        QSqlQuery pending(m_db);
        // Refused entries are read as well, so a subject whose change was set aside is not queued
        // again.
        if (!pending.exec(QStringLiteral("SELECT subject FROM outbox")))
            return fail(what, pending.lastError());
        QSet<QString> queued;
        while (pending.next())
            queued.insert(pending.value(0).toString());
        pending.finish();
        // Compares the id as text, in the form idText() writes. One waiting entry of whatever kind
        // is enough to skip the subject, and skipping counts as success.
        auto queue = [&](OperationKind kind, const QUuid& subject, const Athlete& athlete) {
            if (queued.contains(idText(subject)))
                return true;
            return enqueue(NewOperation(kind, subject, athlete));
        };
        // A row changed after `newerThan` (or never taken over) replaces the
        // server's copy: the server lost that change; any other row is
        // added only where missing.
        auto revisions = [&](const char* table, QHash<QString, qint64>* result) {
            QSqlQuery query(m_db);
            query.setForwardOnly(true);
            if (!query.exec(
                    QStringLiteral("SELECT id, revision FROM %1").arg(QLatin1String(table))))
                return fail(what, query.lastError());
            while (query.next())
                result->insert(query.value(0).toString(), query.value(1).toLongLong());
            return true;
        };
        QHash<QString, qint64> athleteRevisions;
        QHash<QString, qint64> measurementRevisions;
        if (!revisions("athletes", &athleteRevisions) ||
            !revisions("measurements", &measurementRevisions))
            return false;
        // With newerThan at 40, revisions 0 and 41 replace the server's copy, while 40 does not.
        auto replaces = [&](qint64 revision) {
            return newerThan && (revision == 0 || revision > *newerThan);
        };
        // An athlete missing from the revision table reads as 0, the default QHash gives, and so
        // counts as never taken over.
        for (const Athlete& athlete : *everyAthlete)
            if (!queue(replaces(athleteRevisions.value(idText(athlete.id)))
                           ? OperationKind::SaveAthlete
                           : OperationKind::AddAthlete,
                       athlete.id, athlete))
                return false;
        QSqlQuery measurements(m_db);
        measurements.setForwardOnly(true);
        if (!measurements.exec(
                QStringLiteral("SELECT id FROM measurements ORDER BY started_utc, id")))
            return fail(what, measurements.lastError());
        // The ids are read completely before queueing starts, so no SELECT is open while the
        // outbox is written.
        QList<QUuid> ids;
        while (measurements.next())
            ids.append(idFrom(measurements.value(0)));
        measurements.finish();
        for (const QUuid& id : ids)
            if (!queue(replaces(measurementRevisions.value(idText(id)))
                           ? OperationKind::UpdateMeasurement
                           : OperationKind::NewMeasurement,
                       id, {}))
                return false;
        // Deletions and merges made here, so that a server restored from
        // an older dump loses them again.
        QSqlQuery tombstones(m_db);
        tombstones.setForwardOnly(true);
        if (!tombstones.exec(QStringLiteral("SELECT id, kind, merged_into FROM tombstones"
                                            " ORDER BY revision, id")))
            return fail(what, tombstones.lastError());
        QList<Tombstone> gone;
        while (tombstones.next())
            gone.append({idFrom(tombstones.value(0)), TombstoneKind(tombstones.value(1).toInt()),
                         idFrom(tombstones.value(2))});
        tombstones.finish();
        for (const Tombstone& tombstone : gone) {
            bool queuedOne = true;
            if (tombstone.kind == TombstoneKind::Measurement) {
                queuedOne = queue(OperationKind::DeleteMeasurement, tombstone.id, {});
            } else if (tombstone.mergedInto.isNull()) {
                // Queued without measurement ids: deleteAthlete() left a tombstone for each
                // measurement, and those are queued on their own above.
                queuedOne = queue(OperationKind::DeleteAthlete, tombstone.id, {});
            } else {
                // Starts with only the id, which is all that is sent if the kept athlete has no
                // row any more; otherwise the full athlete replaces it.
                Athlete kept;
                kept.id = tombstone.mergedInto;
                for (const Athlete& athlete : *everyAthlete)
                    if (athlete.id == kept.id)
                        kept = athlete;
                queuedOne = queue(OperationKind::MergeAthletes, tombstone.id, kept);
            }
            if (!queuedOne)
                return false;
        }
        return true;
    });
}

// Counts waiting entries of all kinds, so it can be larger than the list from uploadQueue().
// Failure is -1, as 0 means an empty queue.
int HistoryDatabase::uploadQueueLength()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE refused IS NULL")) ||
        !query.next()) {
        fail(Texts::tr("Die Liste der zu sendenden Messungen lässt sich nicht lesen"),
             query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}
