// Changes of the laptop's own rows: corrections of a measurement,
// athletes saved, deleted and merged, and the tombstones deletions leave.

#include "historydatabase.h"
#include "historysql.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

using namespace HistorySql;

namespace {

// Writes corrections, deletions and merges to the local database, and puts the outbox entry that
// reports a change into the same transaction as the change itself. Most writers hand a lambda to
// inTransaction(), where a false from one step rolls back all the earlier ones;
// replaceEvaluation() calls begin() and finishWrite() directly. Corrections of single values share
// updateOneMeasurement(). Deletions and merges also leave a tombstone, which athleteHere() later
// follows to find the athlete that took over. The queueForUpload flag decides only whether an
// outbox entry is written, not what changes locally.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

} // namespace

// The text in `assignments` becomes part of the SQL, so it must be fixed text from the code, with
// user input passed through `values`. The values must match its placeholders in number and order,
// because the id is bound last, for the WHERE clause.
bool HistoryDatabase::updateOneMeasurement(const QUuid& id, const QString& assignments,
                                           const QVariantList& values, bool queueForUpload,
                                           const QString& what, const QString& field)
{
    return inTransaction(what, [&] {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("UPDATE measurements SET %1 WHERE id = ?").arg(assignments));
        for (const QVariant& value : values)
            query.addBindValue(value);
        query.addBindValue(idText(id));
        if (!execute(query, what))
            return false;
        // An UPDATE that matches no row still counts as successful SQL, so only the row count
        // shows that the measurement is gone. Returning false here keeps a correction for a
        // missing row out of the outbox.
        if (query.numRowsAffected() == 0) {
            m_lastError = Texts::tr("Die Messung ist nicht mehr in der Datenbank.");
            return false;
        }
        return !queueForUpload || queueMeasurementUpdate(id, field);
    });
}

// Marking and unmarking are queued under the same field name. Doing both before a send picks the
// entry up therefore leaves one waiting correction, and not two.
bool HistoryDatabase::setInvalid(const QUuid& id, bool invalid, bool queueForUpload)
{
    // Marked again, a reason given before stays; valid again, it goes.
    return updateOneMeasurement(id,
                                invalid ? QStringLiteral("invalid = 1")
                                        : QStringLiteral("invalid = 0, invalid_reason = ''"),
                                {}, queueForUpload,
                                Texts::tr("Die Messung lässt sich nicht als ungültig markieren"),
                                QStringLiteral("invalid"));
}

// Giving a reason also sets the mark, so a measurement that was valid becomes invalid. A reason of
// spaces only is trimmed to nothing, but the mark is set all the same.
bool HistoryDatabase::setInvalidReason(const QUuid& id, const QString& reason, bool queueForUpload)
{
    // The mark and its reason travel together, as the one correction "invalid".
    return updateOneMeasurement(id, QStringLiteral("invalid = 1, invalid_reason = ?"),
                                {notNull(reason.trimmed())}, queueForUpload,
                                Texts::tr("Der Grund für ungültig lässt sich nicht speichern"),
                                QStringLiteral("invalid"));
}

// The field queued is "accepted" while the column is doubt_accepted: names in the outbox are
// independent of the column names.
bool HistoryDatabase::setDoubtAccepted(const QUuid& id, bool accepted, bool queueForUpload)
{
    return updateOneMeasurement(
        id, QStringLiteral("doubt_accepted = ?"), {accepted ? 1 : 0}, queueForUpload,
        Texts::tr("Der unsichere Versuch lässt sich nicht annehmen"), QStringLiteral("accepted"));
}

// Only the link to the athlete changes. Jumps and raw changes refer to the measurement id, so they
// follow without being touched.
bool HistoryDatabase::moveToAthlete(const QUuid& id, const QUuid& athleteId, bool queueForUpload)
{
    return updateOneMeasurement(
        id, QStringLiteral("athlete_id = ?"), {idValue(athleteId)}, queueForUpload,
        Texts::tr("Die Messung lässt sich keinem anderen Athleten zuordnen"),
        QStringLiteral("athlete"));
}

bool HistoryDatabase::replaceEvaluation(const MeasurementRecord& evaluation, bool queueForUpload)
{
    // finishWrite() prefers a message already in m_lastError to the database's own text, so a
    // leftover from an earlier call would be reported as the cause of a new failure.
    m_lastError.clear();
    const QString what = Texts::tr("Die neue Auswertung lässt sich nicht speichern");
    if (!begin(what))
        return false;
    const MeasurementSummary summary = SummaryOf(evaluation);
    QSqlQuery query(m_db);
    // Twelve columns and the id make thirteen placeholders, filled by position. A new column needs
    // its bind call at the same place in the sequence below.
    query.prepare(QStringLiteral(
        "UPDATE measurements SET prell_serie = ?, contact_time = ?, flight_time = ?, height = ?,"
        " eka = ?, jump_count = ?, best_height = ?, mean_height = ?, mean_contact_time = ?,"
        " contact_uncertainty_ns = ?, flight_uncertainty_ns = ?, worst_uncertainty_ns = ?"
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
    query.addBindValue(uncertaintyValue(evaluation.contactUncertaintyNs));
    query.addBindValue(uncertaintyValue(evaluation.flightUncertaintyNs));
    query.addBindValue(uncertaintyValue(summary.worstUncertaintyNs));
    query.addBindValue(idText(evaluation.id));
    // Prepared here but executed only after the UPDATE has found its row. The old jumps have to go
    // before insertJumps() runs, or the measurement would hold jumps of both evaluations.
    QSqlQuery jumps(m_db);
    jumps.prepare(QStringLiteral("DELETE FROM jumps WHERE measurement_id = ?"));
    jumps.addBindValue(idText(evaluation.id));
    bool written = execute(query, what);
    if (written && query.numRowsAffected() == 0) {
        m_lastError = Texts::tr("Die Messung ist nicht mehr in der Datenbank.");
        written = false;
    }
    // The raw changes stay as measured; only the jumps computed from them change.
    written =
        written && execute(jumps, what) && insertJumps(evaluation, what) &&
        (!queueForUpload || queueMeasurementUpdate(evaluation.id, QStringLiteral("evaluation")));
    // Once begin() has succeeded, each path must end here, failed ones too: this call commits or
    // rolls back and gives the write gate back.
    return finishWrite(written, what);
}

// Opens no transaction, so the caller must have one; otherwise a failure halfway would leave a
// measurement without its jumps. An id with no rows is no error. Of the outbox, only entries of
// kind 1, the kind uploadQueue() lists, are dropped; other kinds for the same subject stay.
bool HistoryDatabase::removeMeasurementRows(const QUuid& id)
{
    const QString what = Texts::tr("Die Messung lässt sich nicht löschen");
    // The jumps and raw changes go with it (ON DELETE CASCADE), deleted
    // explicitly as well so that nothing depends on the pragma.
    for (const char* statement : {"DELETE FROM jumps WHERE measurement_id = ?",
                                  "DELETE FROM raw_changes WHERE measurement_id = ?",
                                  "DELETE FROM outbox WHERE kind = 1 AND subject = ?",
                                  "DELETE FROM measurements WHERE id = ?"}) {
        QSqlQuery* query = runReusable(QString::fromLatin1(statement), {idText(id)}, what);
        if (!query)
            return false;
        // The query object is not owned here and outlives the loop, so no destructor ends the
        // statement; finish() does that.
        query->finish();
    }
    return true;
}

// The first tombstone of an id wins, and a second call still returns true. If an athlete was
// merged into another and is later deleted under the same id, the entry keeps pointing at the
// merge target.
bool HistoryDatabase::addTombstone(const Tombstone& tombstone, qint64 revision)
{
    QSqlQuery* query = runReusable(
        QStringLiteral("INSERT INTO tombstones (id, kind, merged_into, revision)"
                       " VALUES (?,?,?,?) ON CONFLICT (id) DO NOTHING"),
        {idText(tombstone.id), int(tombstone.kind), idValue(tombstone.mergedInto), revision},
        Texts::tr("Die Löschung lässt sich nicht vermerken"));
    if (!query)
        return false;
    query->finish();
    return true;
}

bool HistoryDatabase::deleteMeasurement(const QUuid& id, bool queueForUpload)
{
    return inTransaction(Texts::tr("Die Messung lässt sich nicht löschen"), [&] {
        // The steps run in order and stop at the first failure. The removal comes before
        // enqueue(), and the new entry goes to the end of the outbox, behind corrections of this
        // measurement that still wait.
        return removeMeasurementRows(id) && addTombstone({id, TombstoneKind::Measurement, {}}, 0) &&
               (!queueForUpload || enqueue(NewOperation(OperationKind::DeleteMeasurement, id)));
    });
}

bool HistoryDatabase::saveAthlete(const Athlete& athlete, bool queueForUpload)
{
    return inTransaction(Texts::tr("Der Athlet lässt sich nicht speichern"), [&] {
        QSqlQuery query(m_db);
        // On a known id only these three columns change. Replacing the row instead would delete
        // and reinsert it, and lose its other columns, such as the revision that
        // queueAllForUpload() reads.
        query.prepare(
            QStringLiteral("INSERT INTO athletes (id, name, birth_year, note) VALUES (?,?,?,?)"
                           " ON CONFLICT (id) DO UPDATE SET name = excluded.name,"
                           " birth_year = excluded.birth_year, note = excluded.note"));
        query.addBindValue(idText(athlete.id));
        query.addBindValue(notNull(athlete.name));
        query.addBindValue(birthYearValue(athlete));
        query.addBindValue(notNull(athlete.note));
        return execute(query, Texts::tr("Der Athlet lässt sich nicht speichern")) &&
               (!queueForUpload || queueAthleteSave(athlete));
    });
}

// Without a value, either there is no athlete tombstone for the id or the read failed. An athlete
// deleted without a merge gives a null id instead.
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

// Follows merges until it meets an id that still has a row. With A merged into B and B into C,
// asking for A visits A, B and C and returns C; if C was deleted too, the result is a null id.
std::optional<QUuid> HistoryDatabase::athleteHere(const QUuid& athleteId)
{
    const QString what = Texts::tr("Der Athlet lässt sich nicht lesen");
    QUuid current = athleteId;
    // A merge of merges stays short; a longer chain is a loop in broken data.
    for (int step = 0; step < 32 && !current.isNull(); ++step) {
        QSqlQuery query(m_db);
        // Two scalar subqueries give exactly one row whether or not anything matches. An existing
        // athlete wins over a tombstone; with neither, merged_into is NULL and the loop ends.
        query.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM athletes WHERE id = ?),"
                                     " (SELECT merged_into FROM tombstones WHERE id = ?)"));
        query.addBindValue(idText(current));
        query.addBindValue(idText(current));
        if (!execute(query, what) || !query.next())
            return std::nullopt;
        if (query.value(0).toInt() > 0)
            return current;
        current = idFrom(query.value(1));
    }
    // A null id means the athlete is no longer here, which callers must keep apart from the empty
    // optional of a failed read.
    return QUuid();
}

// Failure is -1, because 0 is a valid answer for an athlete without measurements.
int HistoryDatabase::measurementCount(const QUuid& athleteId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM measurements WHERE athlete_id = ?"));
    query.addBindValue(idText(athleteId));
    if (!execute(query, Texts::tr("Die Messungen lassen sich nicht lesen")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

bool HistoryDatabase::deleteAthlete(const QUuid& id, bool queueForUpload)
{
    const QString what = Texts::tr("Der Athlet lässt sich nicht löschen");
    return inTransaction(what, [&] {
        QSqlQuery measurements(m_db);
        measurements.prepare(QStringLiteral("SELECT id FROM measurements WHERE athlete_id = ?"));
        measurements.addBindValue(idText(id));
        if (!execute(measurements, what))
            return false;
        // The ids are collected before the first deletion, so the SELECT is not stepping through a
        // table the loop is changing. The same list later goes into the queued operation.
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
        // One operation carries the ids of all deleted measurements, so they need no outbox
        // entries of their own, although each has its own local tombstone.
        SyncOperation deletion = NewOperation(OperationKind::DeleteAthlete, id);
        deletion.measurements = ids;
        return execute(athlete, what) && addTombstone({id, TombstoneKind::Athlete, {}}, 0) &&
               (!queueForUpload || enqueue(deletion));
    });
}

bool HistoryDatabase::mergeAthletes(const QUuid& away, const Athlete& kept, bool queueForUpload,
                                    Athlete* keptAsMerged)
{
    const QString what = Texts::tr("Die Athleten lassen sich nicht zusammenführen");
    // Without this check the move would change nothing and the DELETE below would remove the very
    // athlete to be kept.
    if (away == kept.id) {
        m_lastError = what + QStringLiteral(": ") +
                      Texts::tr("Ein Athlet kann nicht mit sich selbst zusammengeführt werden.");
        return false;
    }
    // Works on a copy, so that comparing it with `kept` shows whether anything was filled in.
    Athlete merged = kept;
    const bool done = inTransaction(what, [&] {
        // What the one kept lacks, the one merged away may know.
        QSqlQuery gone(m_db);
        gone.prepare(QStringLiteral("SELECT birth_year, note FROM athletes WHERE id = ?"));
        gone.addBindValue(idText(away));
        if (!execute(gone, what))
            return false;
        // A missing row for the athlete merged away is no error; there is just nothing to fill in.
        // Otherwise values are taken only into gaps: if the kept one has no birth year and the
        // note "Knie", and the other has 2004 and "Links", the result is 2004 and "Knie".
        if (gone.next()) {
            if (!merged.birthYear && !gone.value(0).isNull())
                merged.birthYear = gone.value(0).toInt();
            if (merged.note.trimmed().isEmpty() && !gone.value(1).toString().trimmed().isEmpty())
                merged.note = gone.value(1).toString();
        }
        gone.finish();
        if (merged != kept) {
            // Saved before the merge, so that the server and the other
            // computers get the filled-in athlete as well.
            QSqlQuery fill(m_db);
            fill.prepare(
                QStringLiteral("UPDATE athletes SET birth_year = ?, note = ? WHERE id = ?"));
            fill.addBindValue(birthYearValue(merged));
            fill.addBindValue(notNull(merged.note));
            fill.addBindValue(idText(merged.id));
            if (!execute(fill, what) || (queueForUpload && !queueAthleteSave(merged)))
                return false;
        }
        // The measurements move before the athlete's row is deleted, so none is left pointing at
        // an athlete that is gone.
        QSqlQuery move(m_db);
        move.prepare(QStringLiteral("UPDATE measurements SET athlete_id = ? WHERE athlete_id = ?"));
        move.addBindValue(idText(kept.id));
        move.addBindValue(idText(away));
        QSqlQuery remove(m_db);
        remove.prepare(QStringLiteral("DELETE FROM athletes WHERE id = ?"));
        remove.addBindValue(idText(away));
        return execute(move, what) && execute(remove, what) &&
               addTombstone({away, TombstoneKind::Athlete, kept.id}, 0) &&
               (!queueForUpload ||
                enqueue(NewOperation(OperationKind::MergeAthletes, away, merged)));
    });
    // Handed out only after the commit, so the caller does not see filled-in values that were
    // rolled back.
    if (done && keptAsMerged)
        *keptAsMerged = merged;
    return done;
}
