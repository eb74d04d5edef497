#include "syncserver.h"

#include "historysql.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

using namespace HistorySql;

namespace {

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
    QSqlQuery query(m_db.m_db);
    if (!query.exec(QStringLiteral(
            "UPDATE revision_counter SET revision = revision + 1 RETURNING revision")) ||
        !query.next()) {
        m_db.fail(Texts::tr("Der Stand des Vereinsservers lässt sich nicht fortschreiben"),
                  query.lastError());
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

bool SyncServer::findTombstone(const QUuid& id, std::optional<Tombstone>* found)
{
    QSqlQuery query(m_db.m_db);
    query.prepare(QStringLiteral("SELECT kind, merged_into FROM tombstones WHERE id = ?"));
    query.addBindValue(idText(id));
    if (!m_db.execute(query, Texts::tr("Die Löschungen lassen sich nicht lesen")))
        return false;
    found->reset();
    if (query.next())
        *found = Tombstone{id, TombstoneKind(query.value(0).toInt()), idFrom(query.value(1))};
    return true;
}

bool SyncServer::resolveAthlete(const QUuid& athlete, QUuid* resolved)
{
    QUuid current = athlete;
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
    QSqlQuery query(m_db.m_db);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(QLatin1String(table)));
    query.addBindValue(idText(id));
    if (!m_db.execute(query, Texts::tr("Der Vereinsserver lässt sich nicht lesen")) ||
        !query.next())
        return false;
    *present = query.value(0).toInt() > 0;
    return true;
}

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
    if (fields.contains(QStringLiteral("invalid"))) {
        current->invalid = corrected->invalid;
        current->invalidReason = corrected->invalidReason;
    }
    if (fields.contains(QStringLiteral("evaluation"))) {
        current->prellSerie = corrected->prellSerie;
        current->contactTime = corrected->contactTime;
        current->flightTime = corrected->flightTime;
        current->height = corrected->height;
        current->eka = corrected->eka;
        current->jumps = corrected->jumps;
    }
    *corrected = *current;
    return true;
}

bool SyncServer::touchAthlete(const QUuid& athlete, qint64 revision)
{
    const QString what = Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen");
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
    QSqlQuery query(m_db.m_db);
    query.prepare(QStringLiteral("INSERT INTO athletes (id, name, birth_year, note, revision)"
                                 " VALUES (?,?,?,?,?) ON CONFLICT (id) DO ") +
                  (replace ? QStringLiteral("UPDATE SET name = excluded.name,"
                                            " birth_year = excluded.birth_year,"
                                            " note = excluded.note, revision = excluded.revision")
                           : QStringLiteral("NOTHING")));
    query.addBindValue(idText(athlete.id));
    query.addBindValue(notNull(athlete.name));
    query.addBindValue(athlete.birthYear ? QVariant(*athlete.birthYear)
                                         : QVariant(QMetaType::fromType<int>()));
    query.addBindValue(notNull(athlete.note));
    query.addBindValue(revision);
    return m_db.execute(query, Texts::tr("Der Athlet lässt sich nicht speichern"));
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
    return m_db.inTransaction(Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen"),
                              [&] { return applyInTransaction(operation, record, athlete); });
}

bool SyncServer::applyInTransaction(const SyncOperation& operation,
                                    const std::optional<MeasurementRecord>& record,
                                    const std::optional<Athlete>& athlete)
{
    const QString what = Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen");
    {
        QSqlQuery applied(m_db.m_db);
        applied.prepare(QStringLiteral("SELECT COUNT(*) FROM applied_operations WHERE id = ?"));
        applied.addBindValue(idText(operation.id));
        if (!m_db.execute(applied, what) || !applied.next())
            return false;
        if (applied.value(0).toInt() > 0)
            return true; // sent before; its answer was lost
    }
    const std::optional<qint64> revision = nextRevision();
    if (!revision)
        return false;
    std::optional<Tombstone> tombstone;
    if (!findTombstone(operation.subject, &tombstone))
        return false;

    switch (operation.kind) {
    case OperationKind::NewMeasurement:
    case OperationKind::UpdateMeasurement: {
        if (!record || tombstone)
            break; // deleted: never brought back
        MeasurementRecord placed = *record;
        if (!placed.athleteId.isNull()) {
            QUuid resolved;
            if (!resolveAthlete(placed.athleteId, &resolved))
                return false;
            placed.athleteId = resolved;
            // Added where missing; an existing athlete is never changed by
            // a measurement (its edits travel as operations of their own).
            if (resolved == record->athleteId && athlete &&
                !writeAthlete(*athlete, *revision, false))
                return false;
        }
        bool inserted = false;
        if (operation.kind == OperationKind::UpdateMeasurement && !operation.fields.isEmpty() &&
            !takeCorrectedFields(operation.fields, &placed))
            return false;
        // A correction replaces the server's copy; the last to arrive wins.
        if (operation.kind == OperationKind::UpdateMeasurement &&
            !m_db.removeMeasurementRows(placed.id))
            return false;
        if (!m_db.insertMeasurement(placed, false, &inserted, *revision))
            return false;
        break;
    }
    case OperationKind::SaveAthlete:
        if (!tombstone && !writeAthlete(operation.athlete, *revision, true))
            return false;
        break;
    case OperationKind::AddAthlete:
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
        QSqlQuery remove(m_db.m_db);
        remove.prepare(QStringLiteral("DELETE FROM athletes WHERE id = ?"));
        remove.addBindValue(idText(operation.subject));
        if (!m_db.execute(remove, what) ||
            !m_db.addTombstone({operation.subject, TombstoneKind::Athlete, {}}, *revision))
            return false;
        break;
    }
    case OperationKind::MergeAthletes: {
        QUuid kept;
        if (!resolveAthlete(operation.athlete.id, &kept))
            return false;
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
        if (kept == operation.athlete.id && !operation.athlete.name.isEmpty() &&
            !writeAthlete(operation.athlete, *revision, false))
            return false;
        bool keptThere = false;
        if (!kept.isNull() && !hasRow("athletes", kept, &keptThere))
            return false;
        // Into an athlete deleted meanwhile: the measurements stay, without
        // athlete, as every later one of either athlete would.
        const QUuid owner = keptThere ? kept : QUuid();
        QSqlQuery move(m_db.m_db);
        move.prepare(QStringLiteral(
            "UPDATE measurements SET athlete_id = ?, revision = ? WHERE athlete_id = ?"));
        move.addBindValue(idValue(owner));
        move.addBindValue(*revision);
        move.addBindValue(idText(operation.subject));
        QSqlQuery remove(m_db.m_db);
        remove.prepare(QStringLiteral("DELETE FROM athletes WHERE id = ?"));
        remove.addBindValue(idText(operation.subject));
        if (!m_db.execute(move, what) || !m_db.execute(remove, what) ||
            !m_db.addTombstone({operation.subject, TombstoneKind::Athlete,
                                owner.isNull() ? operation.athlete.id : owner},
                               *revision))
            return false;
        break;
    }
    }
    QSqlQuery done(m_db.m_db);
    done.prepare(QStringLiteral("INSERT INTO applied_operations (id, revision) VALUES (?,?)"));
    done.addBindValue(idText(operation.id));
    done.addBindValue(*revision);
    return m_db.execute(done, what);
}

std::optional<ServerChanges> SyncServer::changesAfter(qint64 after)
{
    // One snapshot: rows, jumps and raw changes as of one moment, so a
    // change committed meanwhile is read whole or not at all.
    const QString what = Texts::tr("Die Änderungen des Vereinsservers lassen sich nicht lesen");
    if (!m_db.m_db.transaction()) {
        m_db.fail(what, m_db.m_db.lastError());
        return std::nullopt;
    }
    if (m_db.m_target.kind == DatabaseTarget::Kind::PostgreSQL) {
        QSqlQuery isolation(m_db.m_db);
        if (!isolation.exec(
                QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"))) {
            m_db.fail(what, isolation.lastError());
            m_db.m_db.rollback();
            return std::nullopt;
        }
    }
    std::optional<ServerChanges> changes = readChangesAfter(after);
    const QString error = m_db.m_lastError;
    // Only read: ending it either way changes nothing.
    m_db.m_db.rollback();
    m_db.m_lastError = error;
    return changes;
}

std::optional<ServerChanges> SyncServer::readChangesAfter(qint64 after)
{
    const QString what = Texts::tr("Die Änderungen des Vereinsservers lassen sich nicht lesen");
    const std::optional<qint64> upTo = revision();
    if (!upTo)
        return std::nullopt;
    ServerChanges changes;
    changes.upTo = *upTo;
    QSqlQuery last(m_db.m_db);
    last.prepare(QStringLiteral("SELECT id FROM applied_operations WHERE revision = ?"));
    last.addBindValue(*upTo);
    if (!m_db.execute(last, what))
        return std::nullopt;
    if (last.next())
        changes.lastOperation = last.value(0).toString();
    last.finish();
    // Only what was committed when the counter was read: every change up to
    // it is visible, later ones come with the next request.
    auto inRange = [&](QSqlQuery& query, const QString& sql, int ranges) {
        query.setForwardOnly(true);
        query.prepare(sql);
        for (int i = 0; i < ranges; ++i) {
            query.addBindValue(after);
            query.addBindValue(*upTo);
        }
        return m_db.execute(query, what);
    };
    QSqlQuery athletes(m_db.m_db);
    if (!inRange(athletes,
                 QStringLiteral("SELECT id, name, birth_year, note, revision FROM athletes"
                                " WHERE (revision > ? AND revision <= ?) OR id IN"
                                " (SELECT athlete_id FROM measurements"
                                "  WHERE revision > ? AND revision <= ?)"),
                 2))
        return std::nullopt;
    while (athletes.next()) {
        Athlete athlete;
        athlete.id = idFrom(athletes.value(0));
        athlete.name = athletes.value(1).toString();
        if (!athletes.value(2).isNull())
            athlete.birthYear = athletes.value(2).toInt();
        athlete.note = athletes.value(3).toString();
        changes.revisions.insert(athlete.id, athletes.value(4).toLongLong());
        changes.athletes.append(athlete);
    }
    athletes.finish();

    QSqlQuery measurements(m_db.m_db);
    if (!inRange(measurements,
                 QStringLiteral("SELECT id, revision, ") + measurementRowColumns() +
                     QStringLiteral(" FROM measurements WHERE revision > ? AND revision <= ?"
                                    " ORDER BY started_utc, id"),
                 1))
        return std::nullopt;
    QHash<QString, qsizetype> index;
    while (measurements.next()) {
        MeasurementRecord record;
        record.id = idFrom(measurements.value(0));
        changes.revisions.insert(record.id, measurements.value(1).toLongLong());
        readMeasurementRow(measurements, 2, record);
        index.insert(measurements.value(0).toString(), changes.measurements.size());
        changes.measurements.append(record);
    }
    measurements.finish();

    if (!changes.measurements.isEmpty()) {
        QSqlQuery jumps(m_db.m_db);
        if (!inRange(jumps,
                     QStringLiteral("SELECT j.measurement_id, j.contact_time, j.flight_time,"
                                    " j.height FROM jumps j JOIN measurements m"
                                    " ON m.id = j.measurement_id"
                                    " WHERE m.revision > ? AND m.revision <= ?"
                                    " ORDER BY j.measurement_id, j.number"),
                     1))
            return std::nullopt;
        while (jumps.next())
            changes.measurements[index.value(jumps.value(0).toString())].jumps.append(
                {jumps.value(1).toDouble(), jumps.value(2).toDouble(), jumps.value(3).toDouble()});
        jumps.finish();
        QSqlQuery raw(m_db.m_db);
        if (!inRange(raw,
                     QStringLiteral("SELECT r.measurement_id, r.pressed, r.time_ns,"
                                    " r.uncertainty_ns FROM raw_changes r JOIN measurements m"
                                    " ON m.id = r.measurement_id"
                                    " WHERE m.revision > ? AND m.revision <= ?"
                                    " ORDER BY r.measurement_id, r.number"),
                     1))
            return std::nullopt;
        while (raw.next())
            changes.measurements[index.value(raw.value(0).toString())].rawChanges.append(
                {raw.value(1).toInt() != 0, raw.value(2).toLongLong(), raw.value(3).toLongLong()});
    }

    QSqlQuery tombstones(m_db.m_db);
    if (!inRange(tombstones,
                 QStringLiteral("SELECT id, kind, merged_into FROM tombstones"
                                " WHERE revision > ? AND revision <= ? ORDER BY revision, id"),
                 1))
        return std::nullopt;
    while (tombstones.next())
        changes.tombstones.append({idFrom(tombstones.value(0)),
                                   TombstoneKind(tombstones.value(1).toInt()),
                                   idFrom(tombstones.value(2))});
    return changes;
}
