#include "syncserver.h"

#include "historysql.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <charconv>

using namespace HistorySql;

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

// A merge of merges stays short; a longer chain is a loop in broken data.
constexpr int LongestMergeChain = 32;

// The elements of an array's text without its braces ("1,2,3").
QList<QByteArrayView> SplitArray(QByteArrayView text)
{
    QList<QByteArrayView> parts;
    qsizetype start = 0;
    while (start <= text.size() && !text.isEmpty()) {
        qsizetype comma = text.indexOf(',', start);
        if (comma < 0)
            comma = text.size();
        parts.append(text.sliced(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

// A number written by the database (exactly, for doubles written in full).
template<typename T>
T Number(QByteArrayView text)
{
    T value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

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
    const QString what = Texts::tr("Der Stand des Vereinsservers lässt sich nicht fortschreiben");
    QSqlQuery* query = m_db.runReusable(
        QStringLiteral("UPDATE revision_counter SET revision = revision + 1 RETURNING revision"),
        {}, what);
    if (!query)
        return std::nullopt;
    if (!query->next()) {
        m_db.fail(what, query->lastError());
        return std::nullopt;
    }
    const qint64 revision = query->value(0).toLongLong();
    query->finish();
    return revision;
}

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
    QSqlQuery* query =
        m_db.runReusable(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?").arg(QLatin1String(table)),
                         {idText(id)}, Texts::tr("Der Vereinsserver lässt sich nicht lesen"));
    if (!query || !query->next())
        return false;
    *present = query->value(0).toInt() > 0;
    query->finish();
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
    QSqlQuery* query = m_db.runReusable(
        QStringLiteral("INSERT INTO athletes (id, name, birth_year, note, revision)"
                       " VALUES (?,?,?,?,?) ON CONFLICT (id) DO ") +
            (replace ? QStringLiteral("UPDATE SET name = excluded.name,"
                                      " birth_year = excluded.birth_year,"
                                      " note = excluded.note, revision = excluded.revision")
                     : QStringLiteral("NOTHING")),
        {idText(athlete.id), notNull(athlete.name), birthYearValue(athlete),
         notNull(athlete.note), revision},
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
    return m_db.inTransaction(Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen"),
                              [&] { return applyInTransaction(operation, record, athlete); });
}

bool SyncServer::begin()
{
    m_db.m_lastError.clear();
    return m_db.begin(Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen"));
}

bool SyncServer::commit()
{
    if (m_db.commitWrite())
        return true;
    const QSqlError error = m_db.m_db.lastError();
    m_db.rollbackWrite();
    return m_db.fail(Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen"), error);
}

void SyncServer::rollback()
{
    const QString error = m_db.m_lastError;
    m_db.rollbackWrite();
    m_db.m_lastError = error;
}

bool SyncServer::applyInTransaction(const SyncOperation& operation,
                                    const std::optional<MeasurementRecord>& record,
                                    const std::optional<Athlete>& athlete)
{
    const QString what = Texts::tr("Der Vereinsserver hat die Änderung nicht übernommen");
    m_exactRevision.reset();
    {
        QSqlQuery* applied = m_db.runReusable(
            QStringLiteral("SELECT COUNT(*) FROM applied_operations WHERE id = ?"),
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
    QSqlQuery* done = m_db.runReusable(
        QStringLiteral("INSERT INTO applied_operations (id, revision) VALUES (?,?)"),
        {idText(operation.id), *revision}, what);
    if (!done)
        return false;
    done->finish();
    return true;
}

bool SyncServer::readNumberedRows(const std::array<const char*, 3>& columns, const QString& table, qint64 after,
                                  qint64 upTo, const QHash<QString, qsizetype>& index,
                                  const QList<qsizetype>& wanted, bool everyOneInRange,
                                  const std::function<void(MeasurementRecord&, const TextRow&)>& take,
                                  ServerChanges* changes)
{
    if (wanted.isEmpty())
        return true;
    const QString what = Texts::tr("Die Änderungen des Vereinsservers lassen sich nicht lesen");
    const bool server = m_db.m_target.kind == DatabaseTarget::Kind::PostgreSQL;
    // On a server each measurement's rows come as one row of arrays (in
    // text, which keeps every double exactly): far fewer values to pass.
    QString selected;
    for (const char* column : columns)
        selected += server ? QStringLiteral(", array_agg(r.%1 ORDER BY r.number)::text")
                                 .arg(QLatin1String(column))
                           : QStringLiteral(", r.%1").arg(QLatin1String(column));
    QString sql = QStringLiteral("SELECT r.measurement_id%1 FROM %2 r ").arg(selected, table);
    const bool byIds = !everyOneInRange && server;
    QSqlQuery rows(m_db.m_db);
    rows.setForwardOnly(true);
    if (byIds) {
        // Only the measurements wanted, named as one array (ids are
        // written here, in their plain form).
        QString ids;
        for (qsizetype at : wanted)
            ids += (ids.isEmpty() ? QStringLiteral("{") : QStringLiteral(",")) +
                   idText(changes->measurements[at].id);
        rows.prepare(sql + QStringLiteral("WHERE r.measurement_id = ANY(CAST(? AS text[]))") +
                     (server ? QStringLiteral(" GROUP BY r.measurement_id") : QString()));
        rows.addBindValue(ids + QLatin1Char('}'));
    } else {
        rows.prepare(sql +
                     QStringLiteral("JOIN measurements m ON m.id = r.measurement_id"
                                    " WHERE m.revision > ? AND m.revision <= ?") +
                     (server ? QStringLiteral(" GROUP BY r.measurement_id")
                             : QStringLiteral(" ORDER BY r.measurement_id, r.number")));
        rows.addBindValue(after);
        rows.addBindValue(upTo);
    }
    if (!m_db.execute(rows, what))
        return false;
    const QSet<qsizetype> taken(wanted.cbegin(), wanted.cend());
    while (rows.next()) {
        const qsizetype at = index.value(rows.value(0).toString(), -1);
        if (at < 0 || !(byIds || everyOneInRange || taken.contains(at)))
            continue;
        std::array<QByteArray, 3> texts;
        std::array<QList<QByteArrayView>, 3> values;
        for (int column = 0; column < 3; ++column) {
            texts[column] = rows.value(column + 1).toString().toLatin1();
            const QByteArrayView text(texts[column]);
            values[column] = server ? SplitArray(text.sliced(1, text.size() - 2)) : QList{text};
        }
        for (qsizetype row = 0; row < values[0].size(); ++row)
            take(changes->measurements[at],
                 {values[0].value(row), values[1].value(row), values[2].value(row)});
    }
    return true;
}

std::optional<ServerChanges> SyncServer::changesAfter(qint64 after, const QSet<QUuid>& heldThere,
                                                      const QHash<QUuid, qint64>& exactThere)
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
        // Doubles written out in full whatever the server's settings, so
        // that they read back exactly.
        if (!isolation.exec(
                QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY")) ||
            !isolation.exec(QStringLiteral("SET LOCAL extra_float_digits = 3"))) {
            m_db.fail(what, isolation.lastError());
            m_db.m_db.rollback();
            return std::nullopt;
        }
    }
    std::optional<ServerChanges> changes = readChangesAfter(after, heldThere, exactThere);
    const QString error = m_db.m_lastError;
    // Only read: ending it either way changes nothing.
    m_db.m_db.rollback();
    m_db.m_lastError = error;
    return changes;
}

std::optional<ServerChanges> SyncServer::readChangesAfter(qint64 after,
                                                          const QSet<QUuid>& heldThere,
                                                          const QHash<QUuid, qint64>& exactThere)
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
    QList<qsizetype> withJumps;
    QList<qsizetype> withRawChanges;
    while (measurements.next()) {
        MeasurementRecord record;
        record.id = idFrom(measurements.value(0));
        const qint64 rowRevision = measurements.value(1).toLongLong();
        changes.revisions.insert(record.id, rowRevision);
        if (exactThere.value(record.id, -1) == rowRevision) {
            // As the laptop sent it, and unchanged since.
            changes.exactHere.insert(record.id);
            continue;
        }
        readMeasurementRow(measurements, 2, record);
        index.insert(measurements.value(0).toString(), changes.measurements.size());
        withJumps.append(changes.measurements.size());
        if (heldThere.contains(record.id))
            changes.rawChangesHeld.insert(record.id);
        else
            withRawChanges.append(changes.measurements.size());
        changes.measurements.append(record);
    }
    measurements.finish();

    const bool everyOneInRange = changes.exactHere.isEmpty();
    if (!readNumberedRows(
            {"contact_time", "flight_time", "height"},
            QStringLiteral("jumps"), after, *upTo, index, withJumps, everyOneInRange,
            [](MeasurementRecord& record, const TextRow& row) {
                record.jumps.append({Number<double>(row[0]), Number<double>(row[1]),
                                     Number<double>(row[2])});
            },
            &changes) ||
        !readNumberedRows(
            {"pressed", "time_ns", "uncertainty_ns"},
            QStringLiteral("raw_changes"), after, *upTo, index, withRawChanges,
            everyOneInRange && withRawChanges.size() == changes.measurements.size(),
            [](MeasurementRecord& record, const TextRow& row) {
                record.rawChanges.append({Number<int>(row[0]) != 0, Number<qint64>(row[1]),
                                          Number<qint64>(row[2])});
            },
            &changes))
        return std::nullopt;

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
