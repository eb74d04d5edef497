// The club server's side of a pull: what changed after a revision, read
// in one snapshot.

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

// The elements of an array's text without its braces ("1,2,3").
QList<QByteArrayView> SplitArray(QByteArrayView text)
{
    // The parts are views into `text`, so its bytes must outlive them. The text is cut at every
    // comma without regard to quotes, which is enough for numbers but not for columns of free
    // text.
    QList<QByteArrayView> parts;
    qsizetype start = 0;
    // The <= matters for a trailing comma: "1," gives "1" and an empty part. An empty text gives
    // no parts at all.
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
template <typename T> T Number(QByteArrayView text)
{
    // Starts at zero because from_chars leaves the value alone when it finds no number or one out
    // of range. It also ignores the locale, so a decimal point is read the same everywhere.
    T value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// An uncertainty as the database writes it: empty (SQLite) or NULL (in a
// server's array) when it is unknown.
qint64 Uncertainty(QByteArrayView text)
{
    // Tested before parsing: Number() would turn both spellings into 0, and an unknown uncertainty
    // would pass for a perfect measurement.
    if (text.isEmpty() || text == "NULL")
        return UnknownUncertainty;
    return Number<qint64>(text);
}

} // namespace

// Reads the rows belonging to many measurements with one statement, which takes one of three
// forms: PostgreSQL by a list of ids, PostgreSQL by revision range, or SQLite by revision range.
// `index` leads from an id as the database writes it to the measurement's position in `changes`,
// and `take` appends one row there.
bool SyncServer::readNumberedRows(
    const QList<const char*>& columns, const QString& table, qint64 after, qint64 upTo,
    const QHash<QString, qsizetype>& index, const QList<qsizetype>& wanted, bool everyOneInRange,
    const std::function<void(MeasurementRecord&, const TextRow&)>& take, ServerChanges* changes)
{
    if (wanted.isEmpty())
        return true;
    const QString what = Texts::tr("Die Änderungen des Vereinsservers lassen sich nicht lesen");
    const bool server = m_db.m_target.kind == DatabaseTarget::Kind::PostgreSQL;
    // On a server each measurement's rows come as one row of arrays (in
    // text, which keeps every double exactly): far fewer values to pass.
    QString selected;
    // Each array is sorted by number on its own, which keeps them parallel: the third element of
    // every column belongs to the same jump. Without the ORDER BY the values of different rows
    // could be mixed.
    for (const char* column : columns)
        selected += server ? QStringLiteral(", array_agg(r.%1 ORDER BY r.number)::text")
                                 .arg(QLatin1String(column))
                           : QStringLiteral(", r.%1").arg(QLatin1String(column));
    QString sql = QStringLiteral("SELECT r.measurement_id%1 FROM %2 r ").arg(selected, table);
    // Ids are listed only on PostgreSQL and only when some measurements in the range are not
    // wanted. SQLite reads the whole range, and the loop below drops the rest.
    const bool byIds = !everyOneInRange && server;
    QSqlQuery rows(m_db.m_db);
    rows.setForwardOnly(true);
    if (byIds) {
        // Only the measurements wanted, named as one array (ids are
        // written here, in their plain form).
        QString ids;
        // Builds an array literal such as {id1,id2}, so one bound value is enough however many
        // measurements are wanted. It is never empty, because an empty `wanted` returned above.
        for (qsizetype at : wanted)
            ids += (ids.isEmpty() ? QStringLiteral("{") : QStringLiteral(",")) +
                   idText(changes->measurements[at].id);
        rows.prepare(sql + QStringLiteral("WHERE r.measurement_id = ANY(CAST(? AS text[]))") +
                     (server ? QStringLiteral(" GROUP BY r.measurement_id") : QString()));
        rows.addBindValue(ids + QLatin1Char('}'));
    } else {
        // The range is that of the measurement, not of its rows, which are reached through the
        // join. On SQLite the order by number decides the order in which `take` appends them.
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
        // An id missing from `index` belongs to a measurement that was left out as already exact.
        // `taken` is needed where the statement returned more than was wanted, such as raw changes
        // the laptop holds itself.
        if (at < 0 || !(byIds || everyOneInRange || taken.contains(at)))
            continue;
        // Owns the bytes that the views in `values` point to, so it has to live until the last
        // `take` call for this row.
        std::array<QByteArray, 5> texts;
        std::array<QList<QByteArrayView>, 5> values;
        for (qsizetype column = 0; column < columns.size(); ++column) {
            texts[column] = rows.value(int(column) + 1).toString().toLatin1();
            const QByteArrayView text(texts[column]);
            // A server's "{1,2,3}" loses its braces and becomes three values. On SQLite the text
            // is a single value, so the loop below runs once for each database row.
            values[column] = server ? SplitArray(text.sliced(1, text.size() - 2)) : QList{text};
        }
        // The first column sets the number of rows. Raw changes use three columns, so values[3]
        // and values[4] are empty lists, and value() returns an empty view for them instead of
        // reading past the end.
        for (qsizetype row = 0; row < values[0].size(); ++row)
            take(changes->measurements[at],
                 {values[0].value(row), values[1].value(row), values[2].value(row),
                  values[3].value(row), values[4].value(row)});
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
    // Must directly follow the start of the transaction: PostgreSQL refuses to change the
    // isolation level once a query has run in it. SET LOCAL ends with the transaction, so the
    // connection's other work keeps its own setting.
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
    // Kept across the rollback, so that the caller still finds the reason when reading failed.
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
    // Read inside the snapshot, it is the upper bound for all queries below. With `after` 10 and a
    // counter at 12, the revisions 11 and 12 are returned.
    const std::optional<qint64> upTo = revision();
    if (!upTo)
        return std::nullopt;
    ServerChanges changes;
    changes.upTo = *upTo;
    QSqlQuery last(m_db.m_db);
    // Finds the operation that produced the newest revision. Together with `upTo` it forms the
    // pair that knows() takes. If no operation has that revision, lastOperation stays as it was
    // created.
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
        // `ranges` must equal the number of "revision > ? AND revision <= ?" pairs in the
        // statement: the athletes' query has two and so needs four values.
        for (int i = 0; i < ranges; ++i) {
            query.addBindValue(after);
            query.addBindValue(*upTo);
        }
        return m_db.execute(query, what);
    };
    QSqlQuery athletes(m_db.m_db);
    // Also brings unchanged athletes whose measurements changed. With `after` 10, an athlete at
    // revision 5 comes along with a measurement at revision 12, so the measurement's athlete is in
    // the same answer.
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
        // A missing birth year stays unset; toInt() would make it the year 0.
        if (!athletes.value(2).isNull())
            athlete.birthYear = athletes.value(2).toInt();
        athlete.note = athletes.value(3).toString();
        changes.revisions.insert(athlete.id, athletes.value(4).toLongLong());
        changes.athletes.append(athlete);
    }
    athletes.finish();

    QSqlQuery measurements(m_db.m_db);
    // The id and the revision come first, so the shared columns start at position 2, the offset
    // given to readMeasurementRow() below.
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
        // Stored before the check for exact copies, so the laptop learns the revision of a
        // measurement even when its content is left out.
        changes.revisions.insert(record.id, rowRevision);
        if (exactThere.value(record.id, -1) == rowRevision) {
            // As the laptop sent it, and unchanged since.
            changes.exactHere.insert(record.id);
            continue;
        }
        readMeasurementRow(measurements, 2, record);
        // size() is the position the record is about to get. This and the two lists below are
        // right only as long as the append comes last.
        index.insert(measurements.value(0).toString(), changes.measurements.size());
        withJumps.append(changes.measurements.size());
        // The jumps are read either way, but raw changes only where the laptop lacks them. Noting
        // the id keeps "left out" apart from "has none".
        if (heldThere.contains(record.id))
            changes.rawChangesHeld.insert(record.id);
        else
            withRawChanges.append(changes.measurements.size());
        changes.measurements.append(record);
    }
    measurements.finish();

    // One measurement left out as exact is enough to make this false; reading the whole range
    // would then fetch jumps that nobody needs.
    const bool everyOneInRange = changes.exactHere.isEmpty();
    if (!readNumberedRows(
            {"contact_time", "flight_time", "height", "contact_uncertainty_ns",
             "flight_uncertainty_ns"},
            QStringLiteral("jumps"), after, *upTo, index, withJumps, everyOneInRange,
            [](MeasurementRecord& record, const TextRow& row) {
                // The indices follow the column list given above, so the two must be changed
                // together.
                record.jumps.append({Number<double>(row[0]), Number<double>(row[1]),
                                     Number<double>(row[2]), Uncertainty(row[3]),
                                     Uncertainty(row[4])});
            },
            &changes) ||
        !readNumberedRows(
            {"pressed", "time_ns", "uncertainty_ns"}, QStringLiteral("raw_changes"), after, *upTo,
            index, withRawChanges,
            everyOneInRange && withRawChanges.size() == changes.measurements.size(),
            [](MeasurementRecord& record, const TextRow& row) {
                record.rawChanges.append(
                    {Number<int>(row[0]) != 0, Number<qint64>(row[1]), Number<qint64>(row[2])});
            },
            &changes))
        return std::nullopt;

    QSqlQuery tombstones(m_db.m_db);
    // Sorted by revision, so deletions and merges arrive in the order in which the server applied
    // them; the id settles the order within one operation.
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
