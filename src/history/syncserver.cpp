/*
 * Applies the changes sent by laptops to the server's database, and answers questions about what
 * it already holds. An operation passes through applyInTransaction(), which checks whether it was
 * applied before, takes a new revision, looks for a tombstone of its subject, changes the rows and
 * records the operation's id. apply() gives one operation a transaction of its own; begin(),
 * applyWithin() and commit() share one among several. m_announce carries the newest revision from
 * there to announce(), and m_exactRevision keeps the outcome of the latest operation for the
 * caller.
 */
#include "syncserver.h"

#include "historysql.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

using namespace HistorySql;

namespace {

// Exists only to give tr() the translation context "HistoryDatabase"; the texts of this class are
// looked up there and not under SyncServer.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

// A merge of merges stays short; a longer chain is a loop in broken data.
constexpr int LongestMergeChain = 32;

} // namespace

SyncServer::SyncServer(HistoryDatabase& server) : m_db(server) {}

std::optional<qint64> SyncServer::revision()
{
    m_db.m_lastError.clear();
    QSqlQuery query(m_db.m_db);
    // A counter table without a row is treated like a failed query: there is no revision to
    // return, and 0 would look like a real one.
    if (!query.exec(QStringLiteral("SELECT revision FROM revision_counter")) || !query.next()) {
        m_db.fail(Texts::tr("Der Stand des Vereinsservers lässt sich nicht lesen"),
                  query.lastError());
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

std::optional<bool> SyncServer::holds(const QUuid& id)
{
    m_db.m_lastError.clear();
    QSqlQuery query(m_db.m_db);
    // Both tables are counted in one statement, so a deletion committed in between cannot hide the
    // id from both counts. A row gives 1 + 0, a deleted measurement 0 + 1, and an unknown id 0 +
    // 0, which is the only false. The id is bound twice because each ? takes its own value.
    query.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM measurements WHERE id = ?) +"
                                 " (SELECT COUNT(*) FROM tombstones WHERE id = ?)"));
    query.addBindValue(idText(id));
    query.addBindValue(idText(id));
    if (!m_db.execute(query, Texts::tr("Der Vereinsserver lässt sich nicht lesen")) ||
        !query.next())
        return std::nullopt;
    return query.value(0).toLongLong() > 0;
}

std::optional<qint64> SyncServer::nextRevision()
{
    const QString what = Texts::tr("Der Stand des Vereinsservers lässt sich nicht fortschreiben");
    // Counting up and reading happen in one statement, so two laptops cannot get the same number.
    // With the counter at 41 this returns 42, and a rollback puts it back to 41. Call it only
    // within a transaction: the row lock that puts operations in order lasts no longer than that.
    QSqlQuery* query = m_db.runReusable(
        QStringLiteral("UPDATE revision_counter SET revision = revision + 1 RETURNING revision"),
        {}, what);
    if (!query)
        return std::nullopt;
    if (!query->next()) {
        m_db.fail(what, query->lastError());
        return std::nullopt;
    }
    // Read before finish(), which gives up the result and with it the value.
    const qint64 revision = query->value(0).toLongLong();
    query->finish();
    return revision;
}

// The return value tells only whether the read worked. An id without a tombstone returns true with
// `found` empty, so callers must check both.
bool SyncServer::findTombstone(const QUuid& id, std::optional<Tombstone>* found)
{
    QSqlQuery* query =
        m_db.runReusable(QStringLiteral("SELECT kind, merged_into FROM tombstones WHERE id = ?"),
                         {idText(id)}, Texts::tr("Die Löschungen lassen sich nicht lesen"));
    if (!query)
        return false;
    found->reset();
    if (query->next())
        *found = Tombstone{id, TombstoneKind(query->value(0).toInt()), idFrom(query->value(1))};
    query->finish();
    return true;
}

// Follows the tombstones from one athlete to the next. If A was merged into B and B into C, A
// leads to C, which has no tombstone and is the answer. If C was deleted, its tombstone names no
// successor and the result is null. An id the server has never seen comes back unchanged, so a
// result that is not null does not prove the athlete has a row.
bool SyncServer::resolveAthlete(const QUuid& athlete, QUuid* resolved)
{
    QUuid current = athlete;
    // A null id, given or reached, ends the loop at once. A chain still going after 32 steps also
    // ends in null, so a loop in the data cannot hang the transaction.
    for (int step = 0; step < LongestMergeChain && !current.isNull(); ++step) {
        std::optional<Tombstone> tombstone;
        if (!findTombstone(current, &tombstone))
            return false;
        if (!tombstone) {
            *resolved = current;
            return true;
        }
        current = tombstone->mergedInto;
    }
    *resolved = QUuid();
    return true;
}

bool SyncServer::hasRow(const char* table, const QUuid& id, bool* present)
{
    // A table name cannot be bound as a value, so it is put into the statement's text. Pass only
    // literals from the code as `table`, never text that came from outside.
    QSqlQuery* query = m_db.runReusable(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(QLatin1String(table)),
        {idText(id)}, Texts::tr("Der Vereinsserver lässt sich nicht lesen"));
    if (!query || !query->next())
        return false;
    *present = query->value(0).toInt() > 0;
    query->finish();
    return true;
}

// `corrected` comes in as the laptop's record and leaves as the row to store. It must run before
// the server's rows are removed, since it reads them to fill in whatever the laptop did not
// correct.
bool SyncServer::takeCorrectedFields(const QStringList& fields, MeasurementRecord* corrected)
{
    bool present = false;
    if (!hasRow("measurements", corrected->id, &present))
        return false;
    if (!present)
        return true; // the server lacks it: the whole row
    std::optional<MeasurementRecord> current = m_db.measurement(corrected->id);
    if (!current)
        return false;
    // The server's row with only what this laptop corrected: another
    // laptop's correction of something else stays.
    if (fields.contains(QStringLiteral("athlete")))
        current->athleteId = corrected->athleteId;
    // The flag and its reason go together; taken singly, one laptop's reason could end up beside
    // another's flag.
    if (fields.contains(QStringLiteral("invalid"))) {
        current->invalid = corrected->invalid;
        current->invalidReason = corrected->invalidReason;
    }
    // The evaluation is taken as a whole, jumps and uncertainties included, so that a height never
    // stands beside the flight time of a different evaluation.
    if (fields.contains(QStringLiteral("evaluation"))) {
        current->prellSerie = corrected->prellSerie;
        current->contactTime = corrected->contactTime;
        current->flightTime = corrected->flightTime;
        current->height = corrected->height;
        current->eka = corrected->eka;
        current->contactUncertaintyNs = corrected->contactUncertaintyNs;
        current->flightUncertaintyNs = corrected->flightUncertaintyNs;
        current->jumps = corrected->jumps;
    }
    if (fields.contains(QStringLiteral("accepted")))
        current->doubtAccepted = corrected->doubtAccepted;
    *corrected = *current;
    return true;
}

// Changes no content, only revisions: the rows then fall into the range the next changesAfter()
// reads. An athlete without rows is no error; the updates simply match nothing.
bool SyncServer::touchAthlete(const QUuid& athlete, qint64 revision)
{
    const QString what = Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen");
    // Both statements take the revision first and the athlete second, so the same two bindings
    // serve them. Keep that order when adding one.
    for (const char* statement : {"UPDATE athletes SET revision = ? WHERE id = ?",
                                  "UPDATE measurements SET revision = ? WHERE athlete_id = ?"}) {
        QSqlQuery query(m_db.m_db);
        query.prepare(QString::fromLatin1(statement));
        query.addBindValue(revision);
        query.addBindValue(idText(athlete));
        if (!m_db.execute(query, what))
            return false;
    }
    return true;
}

// Id and revision must both match. If an operation is recorded with revision 57, asking for it
// with 58 gives false, just as an unknown id does.
std::optional<bool> SyncServer::knows(const QString& operation, qint64 revision)
{
    m_db.m_lastError.clear();
    QSqlQuery query(m_db.m_db);
    query.prepare(
        QStringLiteral("SELECT COUNT(*) FROM applied_operations WHERE id = ? AND revision = ?"));
    query.addBindValue(operation);
    query.addBindValue(revision);
    if (!m_db.execute(query, Texts::tr("Der Vereinsserver lässt sich nicht lesen")) ||
        !query.next())
        return std::nullopt;
    return query.value(0).toLongLong() > 0;
}

bool SyncServer::writeAthlete(const Athlete& athlete, qint64 revision, bool replace)
{
    // With `replace` an existing athlete gets the new name, birth year, note and revision. Without
    // it the existing row stays untouched, its revision too, so it does not count as changed for
    // the laptops. Either way the call succeeds, and the caller does not learn whether a row was
    // written.
    QSqlQuery* query = m_db.runReusable(
        QStringLiteral("INSERT INTO athletes (id, name, birth_year, note, revision)"
                       " VALUES (?,?,?,?,?) ON CONFLICT (id) DO ") +
            (replace ? QStringLiteral("UPDATE SET name = excluded.name,"
                                      " birth_year = excluded.birth_year,"
                                      " note = excluded.note, revision = excluded.revision")
                     : QStringLiteral("NOTHING")),
        {idText(athlete.id), notNull(athlete.name), birthYearValue(athlete), notNull(athlete.note),
         revision},
        Texts::tr("Der Athlet lässt sich nicht speichern"));
    if (!query)
        return false;
    query->finish();
    return true;
}

bool SyncServer::deleteMeasurement(const QUuid& id, qint64 revision)
{
    return m_db.removeMeasurementRows(id) &&
           m_db.addTombstone({id, TombstoneKind::Measurement, {}}, revision);
}

bool SyncServer::apply(const SyncOperation& operation,
                       const std::optional<MeasurementRecord>& record,
                       const std::optional<Athlete>& athlete)
{
    // The announcement is part of the same transaction as the change, so a failure to announce
    // makes the whole operation fail.
    return m_db.inTransaction(
        Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen"),
        [&] { return applyInTransaction(operation, record, athlete) && announce(); });
}

// In a batch each operation overwrites m_announce, so after the revisions 41, 42 and 43 a single
// message with 43 goes out. Having nothing to announce, or a database other than PostgreSQL,
// counts as success.
bool SyncServer::announce()
{
    // Delivered with the commit, and only then; one per transaction.
    if (!m_announce || m_db.m_target.kind != DatabaseTarget::Kind::PostgreSQL)
        return true;
    QSqlQuery* query =
        m_db.runReusable(QStringLiteral("SELECT pg_notify(?, current_schema() || ' ' || ?)"),
                         {QString::fromLatin1(ChangesChannel), QString::number(*m_announce)},
                         Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen"));
    if (!query)
        return false;
    query->finish();
    m_announce.reset();
    return true;
}

bool SyncServer::begin()
{
    m_db.m_lastError.clear();
    return m_db.begin(Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen"));
}

// The announcement has to come before the commit, as PostgreSQL ties it to the open transaction.
// When this returns false the transaction has already been rolled back, and none of the batch's
// operations remain.
bool SyncServer::commit()
{
    if (!announce()) {
        rollback();
        return false;
    }
    if (m_db.commitWrite())
        return true;
    // Copied before the rollback, which runs on the same connection and could replace the error
    // that explains the failed commit.
    const QSqlError error = m_db.m_db.lastError();
    m_db.rollbackWrite();
    return m_db.fail(Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen"), error);
}

// Keeps the error text across the rollback, so that the user is told why the operation failed and
// not how the rollback went.
void SyncServer::rollback()
{
    const QString error = m_db.m_lastError;
    m_db.rollbackWrite();
    m_db.m_lastError = error;
}

// Needs an open transaction. After false the caller must roll back, because a revision may be
// taken and some rows already changed. True also covers operations that had nothing left to do,
// such as a correction of a deleted measurement.
bool SyncServer::applyInTransaction(const SyncOperation& operation,
                                    const std::optional<MeasurementRecord>& record,
                                    const std::optional<Athlete>& athlete)
{
    const QString what = Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen");
    // Cleared before the first return, so an operation that is skipped or fails does not report
    // the revision of the one before it.
    m_exactRevision.reset();
    {
        // Asked before a revision is taken: an operation sent twice neither changes rows nor moves
        // the counter.
        QSqlQuery* applied =
            m_db.runReusable(QStringLiteral("SELECT COUNT(*) FROM applied_operations WHERE id = ?"),
                             {idText(operation.id)}, what);
        if (!applied || !applied->next())
            return false;
        const bool before = applied->value(0).toInt() > 0;
        applied->finish();
        if (before)
            return true; // sent before; its answer was lost
    }
    const std::optional<qint64> revision = nextRevision();
    if (!revision)
        return false;
    m_announce = revision;
    std::optional<Tombstone> tombstone;
    // Looked up only after nextRevision() has locked the counter. From then on no other operation
    // can add a tombstone before this transaction ends.
    if (!findTombstone(operation.subject, &tombstone))
        return false;

    switch (operation.kind) {
    case OperationKind::NewMeasurement:
    case OperationKind::UpdateMeasurement: {
        // Leaves the switch, not the method: the operation is still recorded below as applied, so
        // sending it again does nothing.
        if (!record || tombstone)
            break; // deleted: never brought back
        MeasurementRecord placed = *record;
        if (!placed.athleteId.isNull()) {
            QUuid resolved;
            if (!resolveAthlete(placed.athleteId, &resolved))
                return false;
            // If A was merged into B, a measurement sent for A is stored under B. The athlete sent
            // along is then not written, as that would bring A back beside its tombstone.
            placed.athleteId = resolved;
            // Added where missing; an existing athlete is never changed by
            // a measurement (its edits travel as operations of their own).
            if (resolved == record->athleteId && athlete &&
                !writeAthlete(*athlete, *revision, false))
                return false;
        }
        bool inserted = false;
        // Runs after the athlete was resolved, so a corrected "athlete" field already names the
        // athlete kept. An empty field list skips this, and the laptop's whole record replaces the
        // row.
        if (operation.kind == OperationKind::UpdateMeasurement && !operation.fields.isEmpty() &&
            !takeCorrectedFields(operation.fields, &placed))
            return false;
        // A correction replaces the server's copy; the last to arrive wins.
        if (operation.kind == OperationKind::UpdateMeasurement &&
            !m_db.removeMeasurementRows(placed.id))
            return false;
        if (!m_db.insertMeasurement(placed, false, &inserted, *revision))
            return false;
        // Exact only if this call inserted the row and the athlete is still the one sent. A
        // measurement moved to another athlete differs from the laptop's copy and has to come back
        // to it in full.
        if (operation.kind == OperationKind::NewMeasurement && inserted &&
            placed.athleteId == record->athleteId)
            m_exactRevision = *revision;
        break;
    }
    case OperationKind::SaveAthlete:
        if (!tombstone && !writeAthlete(operation.athlete, *revision, true))
            return false;
        break;
    case OperationKind::AddAthlete:
        // Unlike SaveAthlete this does not overwrite: an athlete who is already there keeps the
        // server's name, birth year and note.
        if (!tombstone && !writeAthlete(operation.athlete, *revision, false))
            return false;
        break;
    case OperationKind::DeleteMeasurement:
        if (!deleteMeasurement(operation.subject, *revision))
            return false;
        break;
    case OperationKind::DeleteAthlete: {
        QSqlQuery measurements(m_db.m_db);
        measurements.prepare(QStringLiteral("SELECT id FROM measurements WHERE athlete_id = ?"));
        measurements.addBindValue(idText(operation.subject));
        if (!m_db.execute(measurements, what))
            return false;
        // The ids are collected first and the query is finished before any deletion, so no rows
        // vanish from under a result still being read.
        QList<QUuid> ids;
        while (measurements.next())
            ids.append(idFrom(measurements.value(0)));
        measurements.finish();
        // And those the laptop deleted with it, wherever they are now (moved
        // to another athlete, or merged, by a laptop that had not seen the
        // deletion): the user deleted them as this athlete's.
        for (const QUuid& id : operation.measurements)
            if (!ids.contains(id))
                ids.append(id);
        for (const QUuid& id : ids)
            if (!deleteMeasurement(id, *revision))
                return false;
        // The athlete's tombstone names no successor, so resolveAthlete() leads measurements that
        // arrive later to no athlete.
        QSqlQuery remove(m_db.m_db);
        remove.prepare(QStringLiteral("DELETE FROM athletes WHERE id = ?"));
        remove.addBindValue(idText(operation.subject));
        if (!m_db.execute(remove, what) ||
            !m_db.addTombstone({operation.subject, TombstoneKind::Athlete, {}}, *revision))
            return false;
        break;
    }
    // `subject` is the athlete who goes and `athlete` the one to keep. The latter may itself have
    // been merged since, so its chain is followed first.
    case OperationKind::MergeAthletes: {
        QUuid kept;
        if (!resolveAthlete(operation.athlete.id, &kept))
            return false;
        // Example: B was merged into A, and now "A into B" arrives. B leads to A, which is the
        // subject itself; going on would move A's measurements to A and then delete A.
        if (kept == operation.subject) {
            // Merges that crossed (this one into that, that one into this
            // earlier): the first one stands. The kept athlete and its
            // measurements are sent out again, so the laptop that merged the
            // other way takes them back over.
            if (!touchAthlete(kept, *revision))
                return false;
            break;
        }
        if (tombstone)
            break; // merged or deleted before: its measurements have moved on
        // Adds the target where the server lacks it, from the data sent with the merge. If the
        // target was merged further, `kept` is another athlete and the data sent does not describe
        // it.
        if (kept == operation.athlete.id && !operation.athlete.name.isEmpty() &&
            !writeAthlete(operation.athlete, *revision, false))
            return false;
        bool keptThere = false;
        if (!kept.isNull() && !hasRow("athletes", kept, &keptThere))
            return false;
        // Into an athlete deleted meanwhile: the measurements stay, without
        // athlete, as every later one of either athlete would.
        const QUuid owner = keptThere ? kept : QUuid();
        // The moved measurements get the new revision, so laptops learn of their new owner with
        // the next pull.
        QSqlQuery move(m_db.m_db);
        move.prepare(QStringLiteral(
            "UPDATE measurements SET athlete_id = ?, revision = ? WHERE athlete_id = ?"));
        move.addBindValue(idValue(owner));
        move.addBindValue(*revision);
        move.addBindValue(idText(operation.subject));
        QSqlQuery remove(m_db.m_db);
        remove.prepare(QStringLiteral("DELETE FROM athletes WHERE id = ?"));
        remove.addBindValue(idText(operation.subject));
        // Without an owner the tombstone still names the target that was sent. resolveAthlete()
        // goes on from there, and for a deleted target ends at no athlete.
        if (!m_db.execute(move, what) || !m_db.execute(remove, what) ||
            !m_db.addTombstone({operation.subject, TombstoneKind::Athlete,
                                owner.isNull() ? operation.athlete.id : owner},
                               *revision))
            return false;
        break;
    }
    }
    // Written last and in the same transaction as the changes, so the record and the rows are kept
    // or lost together. Cases that changed nothing get here too.
    QSqlQuery* done = m_db.runReusable(
        QStringLiteral("INSERT INTO applied_operations (id, revision) VALUES (?,?)"),
        {idText(operation.id), *revision}, what);
    if (!done)
        return false;
    done->finish();
    return true;
}
