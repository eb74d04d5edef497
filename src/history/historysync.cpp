// The laptop's side of the sync with a club server: the outbox of changes
// made here, deletions and merges with their tombstones, and taking over
// the server's changes.

#include "historydatabase.h"
#include "historysql.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>

using namespace HistorySql;

namespace {

// Gives the functions below a tr() that looks its texts up in the translation context
// HistoryDatabase.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

// Turns the athlete of an operation into the JSON text kept in the outbox row. Kinds that carry no
// athlete data return early, since their kind and subject say enough. athleteFromPayload reads the
// text back, so a key added or renamed here has to change there too.
QString payloadOf(const SyncOperation& operation)
{
    if (operation.kind != OperationKind::SaveAthlete &&
        operation.kind != OperationKind::MergeAthletes &&
        operation.kind != OperationKind::AddAthlete)
        return QStringLiteral("");
    QJsonObject athlete{{QStringLiteral("id"), idText(operation.athlete.id)},
                        {QStringLiteral("name"), operation.athlete.name},
                        {QStringLiteral("note"), operation.athlete.note}};
    // The key is left out for an unknown year, and athleteFromPayload tests for the key, so
    // "unknown" survives the round trip and does not come back as year 0.
    if (operation.athlete.birthYear)
        athlete.insert(QStringLiteral("birthYear"), *operation.athlete.birthYear);
    return QString::fromUtf8(QJsonDocument(athlete).toJson(QJsonDocument::Compact));
}

// The inverse of payloadOf. It reports no error: text that is not a JSON object gives an athlete
// with a null id, empty texts and no birth year.
Athlete athleteFromPayload(const QString& payload)
{
    const QJsonObject object = QJsonDocument::fromJson(payload.toUtf8()).object();
    Athlete athlete;
    athlete.id = QUuid::fromString(object.value(QStringLiteral("id")).toString());
    athlete.name = object.value(QStringLiteral("name")).toString();
    athlete.note = object.value(QStringLiteral("note")).toString();
    if (object.contains(QStringLiteral("birthYear")))
        athlete.birthYear = object.value(QStringLiteral("birthYear")).toInt();
    return athlete;
}

// An unknown year becomes a null QVariant of type int, which is bound as SQL NULL. An upsert with
// it therefore clears a year that was stored before.
QVariant birthYearValue(const Athlete& athlete)
{
    return athlete.birthYear ? QVariant(*athlete.birthYear) : QVariant(QMetaType::fromType<int>());
}

} // namespace

// Runs `work` between begin and commit, and rolls everything back as soon as it returns false.
// Helpers called inside, such as enqueue, addTombstone and removeMeasurementRows, open no
// transaction of their own and rely on this one to make their steps a unit. `work` must not call a
// method that itself uses inTransaction.
bool HistoryDatabase::inTransaction(const QString& what, const std::function<bool()>& work)
{
    m_lastError.clear();
    if (!isOpen()) {
        m_lastError = Texts::tr("Die Verlaufsdatenbank ist nicht geöffnet.");
        return false;
    }
    if (!m_db.transaction())
        return fail(what, m_db.lastError());
    // The commit is tried only if `work` succeeded; a failed commit takes the same way out as
    // failed work.
    if (!work() || !m_db.commit()) {
        // The error is put together before the rollback, which is a database call itself and may
        // replace lastError(). A text already set by the failing step wins; the driver's text is
        // used when there is none, as after a failed commit.
        const QString error =
            m_lastError.isEmpty() ? what + QStringLiteral(": ") + m_db.lastError().text()
                                  : m_lastError;
        m_db.rollback();
        m_lastError = error;
        return false;
    }
    return true;
}

// Appends one operation to the outbox. The position comes from the same statement as the insert:
// with 3 and 7 in the table the new row gets 8. Set-aside rows count towards the maximum as well.
bool HistoryDatabase::enqueue(const SyncOperation& operation)
{
    QSqlQuery query(m_db);
    // An aggregate without GROUP BY yields one row even for an empty table, so the first insert
    // happens too, with COALESCE(NULL, 0) + 1 = 1.
    query.prepare(QStringLiteral(
        "INSERT INTO outbox (id, position, kind, subject, payload)"
        " SELECT ?, COALESCE(MAX(position), 0) + 1, ?, ?, ? FROM outbox"));
    query.addBindValue(idText(operation.id));
    query.addBindValue(int(operation.kind));
    query.addBindValue(idText(operation.subject));
    query.addBindValue(payloadOf(operation));
    return execute(query, Texts::tr("Die Änderung lässt sich nicht zum Senden vormerken"));
}

// Queues an edit of a measurement unless a row that will carry it waits already. That suffices
// because the outbox holds just the id: MeasurementRecorder::readLocally fetches the measurement
// when it is sent, so a waiting row delivers the newest state. Rows that were set aside don't
// count, as pendingOperations passes over them.
bool HistoryDatabase::queueMeasurementUpdate(const QUuid& id)
{
    QSqlQuery waiting(m_db);
    waiting.prepare(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE subject = ? AND kind IN (?, ?)"
                                   " AND refused IS NULL"));
    waiting.addBindValue(idText(id));
    waiting.addBindValue(int(OperationKind::NewMeasurement));
    waiting.addBindValue(int(OperationKind::UpdateMeasurement));
    if (!execute(waiting, Texts::tr("Die Änderung lässt sich nicht zum Senden vormerken")) ||
        !waiting.next())
        return false;
    // Two edits before the next upload thus leave one row, and so does an edit of a measurement
    // that has not been sent at all yet.
    if (waiting.value(0).toInt() > 0)
        return true;
    return enqueue({QUuid::createUuid(), OperationKind::UpdateMeasurement, id, {}});
}

// Deletes a measurement with what hangs on it, the dependent rows before the measurement itself.
// Of the outbox only rows of kind 1 go; operations of other kinds for this id stay queued. These
// are four separate statements, so the caller must hold a transaction. An id that is not here
// deletes nothing and still counts as success.
bool HistoryDatabase::removeMeasurementRows(const QUuid& id)
{
    const QString what = Texts::tr("Die Messung lässt sich nicht löschen");
    // The jumps and raw changes go with it (ON DELETE CASCADE), deleted
    // explicitly as well so that nothing depends on the pragma.
    for (const char* statement :
         {"DELETE FROM jumps WHERE measurement_id = ?",
          "DELETE FROM raw_changes WHERE measurement_id = ?",
          "DELETE FROM outbox WHERE kind = 1 AND subject = ?",
          "DELETE FROM measurements WHERE id = ?"}) {
        // Each statement has exactly one placeholder, the id, so a statement added to the list
        // must keep to that.
        QSqlQuery query(m_db);
        query.prepare(QString::fromLatin1(statement));
        query.addBindValue(idText(id));
        if (!execute(query, what))
            return false;
    }
    return true;
}

// Records that an id is gone, so that applyServerChanges does not bring it back. Deletions made
// here pass revision 0, those from the server the revision they were fetched up to. The first
// entry for an id stays: one made here with 0 keeps 0 and its merge target when the server later
// reports the same id at revision 42.
bool HistoryDatabase::addTombstone(const Tombstone& tombstone, qint64 revision)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO tombstones (id, kind, merged_into, revision)"
                                 " VALUES (?,?,?,?) ON CONFLICT (id) DO NOTHING"));
    query.addBindValue(idText(tombstone.id));
    query.addBindValue(int(tombstone.kind));
    query.addBindValue(idValue(tombstone.mergedInto));
    query.addBindValue(revision);
    return execute(query, Texts::tr("Die Löschung lässt sich nicht vermerken"));
}

// Rows, tombstone and queued deletion succeed or fail together; otherwise a measurement could
// vanish here without the server ever hearing of it. Without `queueForUpload` the tombstone is
// still written.
bool HistoryDatabase::deleteMeasurement(const QUuid& id, bool queueForUpload)
{
    return inTransaction(Texts::tr("Die Messung lässt sich nicht löschen"), [&] {
        return removeMeasurementRows(id) &&
               addTombstone({id, TombstoneKind::Measurement, {}}, 0) &&
               (!queueForUpload ||
                enqueue({QUuid::createUuid(), OperationKind::DeleteMeasurement, id, {}}));
    });
}

// Inserts or updates by id. Unlike a measurement, the athlete is copied into the outbox as it is
// now, so two saves queue two operations, which are read back in that order.
bool HistoryDatabase::saveAthlete(const Athlete& athlete, bool queueForUpload)
{
    return inTransaction(Texts::tr("Der Athlet lässt sich nicht speichern"), [&] {
        QSqlQuery query(m_db);
        // Updating in place leaves the revision column of an existing row as it was;
        // applyServerChanges is what sets it.
        query.prepare(QStringLiteral(
            "INSERT INTO athletes (id, name, birth_year, note) VALUES (?,?,?,?)"
            " ON CONFLICT (id) DO UPDATE SET name = excluded.name,"
            " birth_year = excluded.birth_year, note = excluded.note"));
        query.addBindValue(idText(athlete.id));
        query.addBindValue(notNull(athlete.name));
        query.addBindValue(birthYearValue(athlete));
        query.addBindValue(notNull(athlete.note));
        return execute(query, Texts::tr("Der Athlet lässt sich nicht speichern")) &&
               (!queueForUpload || enqueue({QUuid::createUuid(), OperationKind::SaveAthlete,
                                            athlete.id, athlete}));
    });
}

// Follows one step only: with A merged into B and B later into C, asking for A gives B. No result
// means that there is no athlete tombstone for the id or that reading failed.
std::optional<QUuid> HistoryDatabase::mergedInto(const QUuid& athleteId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT merged_into FROM tombstones WHERE id = ? AND kind = ?"));
    query.addBindValue(idText(athleteId));
    query.addBindValue(int(TombstoneKind::Athlete));
    if (!execute(query, Texts::tr("Die Löschungen lassen sich nicht lesen")) || !query.next())
        return std::nullopt;
    return idFrom(query.value(0));
}

// Gives -1 when the count cannot be read, so that 0 really means an athlete without measurements.
int HistoryDatabase::measurementCount(const QUuid& athleteId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM measurements WHERE athlete_id = ?"));
    query.addBindValue(idText(athleteId));
    if (!execute(query, Texts::tr("Die Messungen lassen sich nicht lesen")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Deletes the athlete together with all measurements of theirs. Each measurement gets its own
// tombstone, but a single DeleteAthlete is queued for the whole: three measurements leave four
// tombstones and one outbox row.
bool HistoryDatabase::deleteAthlete(const QUuid& id, bool queueForUpload)
{
    const QString what = Texts::tr("Der Athlet lässt sich nicht löschen");
    return inTransaction(what, [&] {
        QSqlQuery measurements(m_db);
        measurements.prepare(QStringLiteral("SELECT id FROM measurements WHERE athlete_id = ?"));
        measurements.addBindValue(idText(id));
        if (!execute(measurements, what))
            return false;
        // The ids are collected and the query finished first, because the loop below deletes from
        // the very table being read.
        QList<QUuid> ids;
        while (measurements.next())
            ids.append(idFrom(measurements.value(0)));
        measurements.finish();
        for (const QUuid& measurement : ids)
            if (!removeMeasurementRows(measurement) ||
                !addTombstone({measurement, TombstoneKind::Measurement, {}}, 0))
                return false;
        QSqlQuery athlete(m_db);
        athlete.prepare(QStringLiteral("DELETE FROM athletes WHERE id = ?"));
        athlete.addBindValue(idText(id));
        return execute(athlete, what) && addTombstone({id, TombstoneKind::Athlete, {}}, 0) &&
               (!queueForUpload ||
                enqueue({QUuid::createUuid(), OperationKind::DeleteAthlete, id, {}}));
    });
}

// Hands the measurements of `away` to `kept` and replaces `away` by a tombstone that names `kept`.
// The row of `kept` is not written here; its data goes only into the queued operation, so changed
// details need a saveAthlete as well.
bool HistoryDatabase::mergeAthletes(const QUuid& away, const Athlete& kept, bool queueForUpload)
{
    const QString what = Texts::tr("Die Athleten lassen sich nicht zusammenführen");
    // Merged with itself, the athlete would be deleted while its measurements still point to it.
    // This check comes before inTransaction and therefore sets the error text itself.
    if (away == kept.id) {
        m_lastError = what + QStringLiteral(": ") +
                      Texts::tr("Ein Athlet kann nicht mit sich selbst zusammengeführt werden.");
        return false;
    }
    return inTransaction(what, [&] {
        QSqlQuery move(m_db);
        move.prepare(QStringLiteral("UPDATE measurements SET athlete_id = ? WHERE athlete_id = ?"));
        move.addBindValue(idText(kept.id));
        move.addBindValue(idText(away));
        QSqlQuery remove(m_db);
        remove.prepare(QStringLiteral("DELETE FROM athletes WHERE id = ?"));
        remove.addBindValue(idText(away));
        // The measurements move before the athlete's row goes, so none of them refers to `away`
        // when it is deleted.
        return execute(move, what) && execute(remove, what) &&
               addTombstone({away, TombstoneKind::Athlete, kept.id}, 0) &&
               (!queueForUpload ||
                enqueue({QUuid::createUuid(), OperationKind::MergeAthletes, away, kept}));
    });
}

// Lists what still has to be sent, oldest first, so that the server gets changes in the order they
// were made here. An empty list means that nothing waits; no value means that the outbox could not
// be read.
std::optional<QList<SyncOperation>> HistoryDatabase::pendingOperations()
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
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
        if (!query.value(3).toString().isEmpty())
            operation.athlete = athleteFromPayload(query.value(3).toString());
        result.append(operation);
    }
    return result;
}

bool HistoryDatabase::removeOperation(const QUuid& operationId)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM outbox WHERE id = ?"));
    query.addBindValue(idText(operationId));
    return execute(query, Texts::tr("Die gesendete Änderung lässt sich nicht austragen"));
}

// Takes out a batch in one transaction: one commit to the disk instead of one per id, and after a
// failure the whole batch is still there. An id no longer in the outbox is no error.
bool HistoryDatabase::removeOperations(const QList<QUuid>& operationIds)
{
    if (operationIds.isEmpty())
        return true;
    return inTransaction(Texts::tr("Die gesendete Änderung lässt sich nicht austragen"), [&] {
        QSqlQuery query(m_db);
        // Prepared once and run for each id; after each execution addBindValue starts again at the
        // first placeholder.
        query.prepare(QStringLiteral("DELETE FROM outbox WHERE id = ?"));
        for (const QUuid& id : operationIds) {
            query.addBindValue(idText(id));
            if (!execute(query, Texts::tr("Die gesendete Änderung lässt sich nicht austragen")))
                return false;
        }
        return true;
    });
}

// Gives the subjects of waiting rows of kind 1, whereas uploadQueueLength counts waiting rows of
// every kind, so the two can differ.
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

// Queues everything this database holds: athletes first, then the measurements that refer to them,
// and deletions and merges last. It is one transaction, so a failure leaves the outbox as it was.
bool HistoryDatabase::queueAllForUpload()
{
    const QString what = Texts::tr("Die Messungen lassen sich nicht zum Senden vormerken");
    const std::optional<QList<Athlete>> everyAthlete = athletes();
    if (!everyAthlete)
        return false;
    return inTransaction(what, [&] {
        // What waits already is not queued twice.
        QSqlQuery pending(m_db);
        // There is no filter on `refused`: a change that was set aside counts as queued and is not
        // entered a second time.
        if (!pending.exec(QStringLiteral("SELECT kind, subject FROM outbox")))
            return fail(what, pending.lastError());
        QSet<QPair<int, QString>> queued;
        while (pending.next())
            queued.insert({pending.value(0).toInt(), pending.value(1).toString()});
        pending.finish();
        // Kind and subject together decide what counts as a duplicate. A measurement with only an
        // UpdateMeasurement waiting still gets its NewMeasurement. A skipped entry returns true,
        // since it is no failure.
        auto queue = [&](OperationKind kind, const QUuid& subject, const Athlete& athlete) {
            if (queued.contains({int(kind), idText(subject)}))
                return true;
            return enqueue({QUuid::createUuid(), kind, subject, athlete});
        };
        for (const Athlete& athlete : *everyAthlete)
            if (!queue(OperationKind::AddAthlete, athlete.id, athlete))
                return false;
        QSqlQuery measurements(m_db);
        measurements.setForwardOnly(true);
        // Oldest first; the id settles equal start times, so the order is the same on each run.
        if (!measurements.exec(
                QStringLiteral("SELECT id FROM measurements ORDER BY started_utc, id")))
            return fail(what, measurements.lastError());
        QList<QUuid> ids;
        while (measurements.next())
            ids.append(idFrom(measurements.value(0)));
        measurements.finish();
        for (const QUuid& id : ids)
            if (!queue(OperationKind::NewMeasurement, id, {}))
                return false;
        // Deletions and merges made here, so that a server restored from
        // an older dump loses them again.
        QSqlQuery tombstones(m_db);
        tombstones.setForwardOnly(true);
        // Tombstones with revision 0 come first, then those taken over from a server, in the order
        // of their revisions.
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
                queuedOne = queue(OperationKind::DeleteAthlete, tombstone.id, {});
            } else {
                // Starts with just the id and is filled in if the kept athlete is in the list. If
                // that one has since gone too, the operation carries its id with an empty name and
                // note.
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

// Counts waiting operations of every kind, or gives -1 if the outbox cannot be read.
// MeasurementRecorder::readLocally uses the -1 to tell a failing database from a measurement that
// is simply no longer here.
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

// Marks an operation as refused, which takes it out of pendingOperations but keeps its row and
// position until sendAgain or a removal.
bool HistoryDatabase::setAside(const QUuid& operationId, const QString& reason)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE outbox SET refused = ? WHERE id = ?"));
    // NULL in this column means "still waiting", so a missing reason must not be stored as NULL.
    query.addBindValue(notNull(reason));
    query.addBindValue(idText(operationId));
    return execute(query, Texts::tr("Die abgelehnte Messung lässt sich nicht zurückstellen"));
}

// Describes the refused operations for display. The subject may be a measurement or an athlete,
// and may no longer exist here; the LEFT JOINs keep the row in each case.
std::optional<QList<SetAsideMeasurement>> HistoryDatabase::setAsideMeasurements()
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // COALESCE takes the measurement's athlete if there is one, and otherwise tries the subject
    // itself as an athlete id. For a measurement without an athlete that finds nothing, and the
    // name stays empty.
    query.prepare(QStringLiteral(
        "SELECT o.id, o.kind, m.started_utc, m.kind, a.name, o.payload, o.refused FROM outbox o"
        " LEFT JOIN measurements m ON m.id = o.subject"
        " LEFT JOIN athletes a ON a.id = COALESCE(m.athlete_id, o.subject)"
        " WHERE o.refused IS NOT NULL ORDER BY o.position"));
    if (!execute(query, Texts::tr("Die zurückgestellten Messungen lassen sich nicht lesen")))
        return std::nullopt;
    QList<SetAsideMeasurement> result;
    while (query.next()) {
        SetAsideMeasurement item;
        item.id = idFrom(query.value(0));
        item.operation = OperationKind(query.value(1).toInt());
        if (!query.value(2).isNull())
            item.startedUtc = timeFrom(query.value(2));
        // Without a measurement the column is NULL, which toInt() reads as 0 and max raises to 1;
        // a stored 2 stays 2. The field thus holds at least 1 even for operations on athletes,
        // where it says nothing.
        item.kind = MeasurementKind(std::max(1, query.value(3).toInt()));
        item.athleteName = query.value(4).toString();
        // Falls back to the name in the payload when the athlete is not in the table. For a merge
        // this is the name of the athlete kept, because the subject is the one merged away.
        if (item.athleteName.isEmpty() && !query.value(5).toString().isEmpty())
            item.athleteName = athleteFromPayload(query.value(5).toString()).name;
        item.reason = query.value(6).toString();
        result.append(item);
    }
    return result;
}

int HistoryDatabase::setAsideCount()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE refused IS NOT NULL")) ||
        !query.next()) {
        fail(Texts::tr("Die zurückgestellten Messungen lassen sich nicht lesen"), query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}

// Clears the refusal and leaves the position alone, so the operations return to their old place,
// ahead of later changes. Each id is updated by itself: those before a failing one stay released.
bool HistoryDatabase::sendAgain(const QList<QUuid>& operationIds)
{
    m_lastError.clear();
    for (const QUuid& id : operationIds) {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("UPDATE outbox SET refused = NULL WHERE id = ?"));
        query.addBindValue(idText(id));
        if (!execute(query, Texts::tr("Die Messung lässt sich nicht erneut vormerken")))
            return false;
    }
    return true;
}

// Three outcomes: no value if reading failed, -1 if nothing is noted for this server, otherwise
// the revision taken over last. The -1 lies below revision 0, so a server never synced with
// differs from one synced at 0.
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

// Finds the measurement with the highest revision not above the given one, leaving out those with
// revision 0. With 0, 5, 9 and 12 stored and 10 asked for, it is the one at 9. If there is none,
// `id` becomes null and the call still succeeds.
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

// Overwrites without comparing, so the revision can also go back: MeasurementRecorder::upload sets
// -1 to have all rows fetched afresh. It also runs inside the transaction of applyServerChanges
// and opens none itself.
bool HistoryDatabase::setSyncedRevision(const QString& server, qint64 revision)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO sync_state (server, revision) VALUES (?,?)"
                                 " ON CONFLICT (server) DO UPDATE SET revision = excluded.revision"));
    query.addBindValue(server);
    query.addBindValue(revision);
    return execute(query, Texts::tr("Der Stand des Abgleichs lässt sich nicht speichern"));
}

// Takes over one set of server changes in a single transaction: athletes, measurements,
// tombstones, and last the new synced revision. If any step fails, the old revision stays and the
// same changes are fetched again next time. Rows are stamped with `changes.upTo`, not with a
// revision of their own.
bool HistoryDatabase::applyServerChanges(const ServerChanges& changes, const QString& server)
{
    const QString what = Texts::tr("Die Änderungen des Vereinsservers lassen sich nicht übernehmen");
    return inTransaction(what, [&] {
        // What was deleted here and waits to be sent stays deleted.
        QSet<QString> goneHere;
        {
            // Holds the ids of athletes and measurements alike, read before the tombstones of this
            // set are added. The inner block ends the query before the writing starts.
            QSqlQuery tombstones(m_db);
            tombstones.setForwardOnly(true);
            if (!tombstones.exec(QStringLiteral("SELECT id FROM tombstones")))
                return fail(what, tombstones.lastError());
            while (tombstones.next())
                goneHere.insert(tombstones.value(0).toString());
        }
        for (const Athlete& athlete : changes.athletes) {
            if (goneHere.contains(idText(athlete.id)))
                continue;
            QSqlQuery query(m_db);
            query.prepare(QStringLiteral(
                "INSERT INTO athletes (id, name, birth_year, note, revision) VALUES (?,?,?,?,?)"
                " ON CONFLICT (id) DO UPDATE SET name = excluded.name,"
                " birth_year = excluded.birth_year, note = excluded.note,"
                " revision = excluded.revision"));
            query.addBindValue(idText(athlete.id));
            query.addBindValue(notNull(athlete.name));
            query.addBindValue(birthYearValue(athlete));
            query.addBindValue(notNull(athlete.note));
            query.addBindValue(changes.upTo);
            if (!execute(query, what))
                return false;
        }
        for (const MeasurementRecord& record : changes.measurements) {
            if (goneHere.contains(idText(record.id)))
                continue;
            // Replaced whole: the server's row may have moved to another athlete.
            for (const char* statement : {"DELETE FROM jumps WHERE measurement_id = ?",
                                          "DELETE FROM raw_changes WHERE measurement_id = ?",
                                          "DELETE FROM measurements WHERE id = ?"}) {
                // Not removeMeasurementRows, which would also drop a waiting outbox row for this
                // measurement.
                QSqlQuery query(m_db);
                query.prepare(QString::fromLatin1(statement));
                query.addBindValue(idText(record.id));
                if (!execute(query, what))
                    return false;
            }
            bool inserted = false;
            if (!insertMeasurement(record, false, &inserted, changes.upTo))
                return false;
        }
        // Tombstones come after the rows, so a merge finds a kept athlete that arrived in this
        // same set and also moves measurements inserted just above.
        for (const Tombstone& tombstone : changes.tombstones) {
            if (tombstone.kind == TombstoneKind::Measurement) {
                if (!removeMeasurementRows(tombstone.id))
                    return false;
            } else {
                // A merged athlete's measurements made here go to the one kept.
                const QUuid kept = tombstone.mergedInto;
                // Stays false for a plain deletion and for a merge whose kept athlete is not in
                // the table.
                bool keptHere = false;
                if (!kept.isNull()) {
                    QSqlQuery find(m_db);
                    find.prepare(QStringLiteral("SELECT COUNT(*) FROM athletes WHERE id = ?"));
                    find.addBindValue(idText(kept));
                    if (!execute(find, what) || !find.next())
                        return false;
                    keptHere = find.value(0).toInt() > 0;
                }
                QSqlQuery move(m_db);
                move.prepare(
                    QStringLiteral("UPDATE measurements SET athlete_id = ? WHERE athlete_id = ?"));
                // If the kept athlete is not here, the measurements stay but lose their athlete,
                // rather than point to an id without a row. A plain deletion from the server ends
                // the same way, unlike deleteAthlete, which removes the measurements too.
                move.addBindValue(keptHere ? idValue(kept) : idValue(QUuid()));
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
        // Noted within the same transaction, so the revision can never run ahead of the rows it
        // stands for.
        return setSyncedRevision(server, changes.upTo);
    });
}
