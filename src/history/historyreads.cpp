// Reading the history: one measurement whole, the summaries of an athlete
// or of a day, and the athletes.

#include "historydatabase.h"
#include "historysql.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace HistorySql;

namespace {

struct Texts
{
    // Puts tr() into the translation context "HistoryDatabase", although the calls go through this
    // helper struct. Another name here would make the lookups miss the existing translations.
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

// EKA, kind, fall height, validity, flight time and the reason for an
// invalid one from `first` on.
void readJumpDetails(const QSqlQuery& query, int first, MeasurementSummary& summary)
{
    // `summary.kind` must be set before this runs, because only a single jump keeps its EKA and
    // flight time; the other kinds get 0. The offsets follow the column order of both summary
    // SELECTs: with `first` = 7, flight_time is column 11, invalid_reason 12 and doubt_accepted
    // 16. A column added or moved in one place has to be moved in all three.
    const bool single = summary.kind == MeasurementKind::SingleJump;
    summary.eka = single ? query.value(first).toDouble() : 0;
    summary.flightTime = single ? query.value(first + 4).toDouble() : 0;
    summary.jumpKind = JumpKindFromNumber(query.value(first + 1).toInt());
    summary.fallHeightCm = query.value(first + 2).toInt();
    summary.invalid = query.value(first + 3).toInt() != 0;
    summary.invalidReason = query.value(first + 5).toString();
    summary.worstUncertaintyNs = uncertaintyFrom(query.value(first + 6));
    summary.contactUncertaintyNs = uncertaintyFrom(query.value(first + 7));
    summary.flightUncertaintyNs = uncertaintyFrom(query.value(first + 8));
    summary.doubtAccepted = query.value(first + 9).toInt() != 0;
}

// Reads by position, so the query must stand on a row and select id, name, birth_year, note in
// this order, as athlete() and athletes() do.
Athlete athleteFrom(const QSqlQuery& query)
{
    Athlete athlete;
    athlete.id = idFrom(query.value(0));
    athlete.name = query.value(1).toString();
    // A NULL year stays an empty optional; toInt() alone would turn it into the year 0.
    if (!query.value(2).isNull())
        athlete.birthYear = query.value(2).toInt();
    athlete.note = query.value(3).toString();
    return athlete;
}

} // namespace

// Builds the record from three queries: the row itself, its jumps, its raw changes. If one of them
// fails the result is empty, so a caller never gets a measurement with part of its data missing.
std::optional<MeasurementRecord> HistoryDatabase::measurement(const QUuid& id)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + measurementRowColumns() +
                  QStringLiteral(" FROM measurements WHERE id = ?"));
    query.addBindValue(idText(id));
    if (!execute(query, Texts::tr("Die Messung lässt sich nicht lesen")))
        return std::nullopt;
    // A missing row also gives an empty result, but with a message of its own, since execute()
    // succeeded and reported nothing.
    if (!query.next()) {
        m_lastError = Texts::tr("Die Messung ist nicht mehr in der Datenbank.");
        return std::nullopt;
    }
    MeasurementRecord record;
    record.id = id;
    // Reads from column 0 on, so it depends on measurementRowColumns() listing the columns in the
    // order this function expects. The id comes from the argument instead.
    readMeasurementRow(query, 0, record);
    // Only one row was fetched, so the statement is still active; finish() ends it before the next
    // queries run.
    query.finish();

    QSqlQuery jumps(m_db);
    jumps.setForwardOnly(true);
    // ORDER BY number restores the sequence of the jumps, which SQL does not promise otherwise.
    // The columns stand in the order of JumpRecord's fields, because the append below fills them
    // by position.
    jumps.prepare(QStringLiteral("SELECT contact_time, flight_time, height,"
                                 " contact_uncertainty_ns, flight_uncertainty_ns FROM jumps"
                                 " WHERE measurement_id = ? ORDER BY number"));
    jumps.addBindValue(idText(id));
    if (!execute(jumps, Texts::tr("Die Sprünge der Messung lassen sich nicht lesen")))
        return std::nullopt;
    while (jumps.next())
        record.jumps.append({jumps.value(0).toDouble(), jumps.value(1).toDouble(),
                             jumps.value(2).toDouble(), uncertaintyFrom(jumps.value(3)),
                             uncertaintyFrom(jumps.value(4))});

    QSqlQuery changes(m_db);
    changes.setForwardOnly(true);
    // Same pattern as for the jumps: ordered by number, and the columns match RawChange's fields
    // by position.
    changes.prepare(QStringLiteral("SELECT pressed, time_ns, uncertainty_ns FROM raw_changes"
                                   " WHERE measurement_id = ? ORDER BY number"));
    changes.addBindValue(idText(id));
    if (!execute(changes, Texts::tr("Die Rohdaten der Messung lassen sich nicht lesen")))
        return std::nullopt;
    while (changes.next())
        record.rawChanges.append({changes.value(0).toInt() != 0, changes.value(1).toLongLong(),
                                  changes.value(2).toLongLong()});
    return record;
}

// A null `athleteId` asks for the measurements without an athlete. An empty list is a success with
// nothing found; only std::nullopt means the read failed.
std::optional<QList<MeasurementSummary>> HistoryDatabase::summaries(const QUuid& athleteId)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    const QString columns = QStringLiteral(
        "SELECT id, kind, started_utc, jump_count, best_height, mean_height, mean_contact_time,"
        " eka, jump_kind, fall_height_cm, invalid, flight_time, invalid_reason,"
        " worst_uncertainty_ns, contact_uncertainty_ns, flight_uncertainty_ns, doubt_accepted"
        " FROM measurements");
    // Needs a statement of its own, because `athlete_id = NULL` is never true in SQL and would
    // find no rows. In both statements the id breaks ties between equal start times, so the order
    // is the same on each read.
    if (athleteId.isNull()) {
        query.prepare(columns +
                      QStringLiteral(" WHERE athlete_id IS NULL ORDER BY started_utc, id"));
    } else {
        query.prepare(columns + QStringLiteral(" WHERE athlete_id = ? ORDER BY started_utc, id"));
        query.addBindValue(idText(athleteId));
    }
    if (!execute(query, Texts::tr("Die Messungen lassen sich nicht lesen")))
        return std::nullopt;
    QList<MeasurementSummary> result;
    while (query.next()) {
        MeasurementSummary summary;
        summary.id = idFrom(query.value(0));
        // Not selected, since the WHERE clause already fixes it; it stays null for measurements
        // without an athlete.
        summary.athleteId = athleteId;
        summary.kind = MeasurementKind(query.value(1).toInt());
        summary.startedUtc = timeFrom(query.value(2));
        summary.jumpCount = query.value(3).toInt();
        summary.bestHeight = query.value(4).toDouble();
        summary.meanHeight = query.value(5).toDouble();
        summary.meanContactTime = query.value(6).toDouble();
        // Takes columns 7 to 16; the kind it depends on was set above.
        readJumpDetails(query, 7, summary);
        result.append(summary);
    }
    return result;
}

// Lists the measurements of all athletes, and those without one, that started on the local
// calendar day `day`.
std::optional<QList<MeasurementSummary>> HistoryDatabase::summariesOn(const QDate& day)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT id, kind, started_utc, jump_count, best_height, mean_height, mean_contact_time,"
        " eka, jump_kind, fall_height_cm, invalid, flight_time, invalid_reason,"
        " worst_uncertainty_ns, contact_uncertainty_ns, flight_uncertainty_ns, doubt_accepted,"
        " athlete_id"
        " FROM measurements WHERE started_utc >= ? AND started_utc < ? ORDER BY started_utc, id"));
    // The day as this computer's clock has it; the stamps are kept in UTC.
    query.addBindValue(timeText(day.startOfDay()));
    // The end is the start of the next day and is excluded, so a measurement at midnight belongs
    // to one day only. At UTC+1 the range runs from 23:00 UTC the evening before to 23:00 UTC.
    // Going by the date rather than adding 24 hours keeps days of 23 or 25 hours right when the
    // clocks change.
    query.addBindValue(timeText(day.addDays(1).startOfDay()));
    if (!execute(query, Texts::tr("Die Messungen lassen sich nicht lesen")))
        return std::nullopt;
    QList<MeasurementSummary> result;
    while (query.next()) {
        MeasurementSummary summary;
        summary.id = idFrom(query.value(0));
        summary.kind = MeasurementKind(query.value(1).toInt());
        summary.startedUtc = timeFrom(query.value(2));
        summary.jumpCount = query.value(3).toInt();
        summary.bestHeight = query.value(4).toDouble();
        summary.meanHeight = query.value(5).toDouble();
        summary.meanContactTime = query.value(6).toDouble();
        readJumpDetails(query, 7, summary);
        // athlete_id is selected last, as column 17, so that the columns before it keep the
        // positions they have in summaries().
        summary.athleteId = idFrom(query.value(17));
        result.append(summary);
    }
    return result;
}

std::optional<Athlete> HistoryDatabase::athlete(const QUuid& id)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT id, name, birth_year, note FROM athletes WHERE id = ?"));
    query.addBindValue(idText(id));
    if (!execute(query, Texts::tr("Der Athlet lässt sich nicht lesen")))
        return std::nullopt;
    // An unknown id counts as a failure here: the result is empty and m_lastError says why.
    if (!query.next()) {
        m_lastError = Texts::tr("Der Athlet ist nicht in der Datenbank.");
        return std::nullopt;
    }
    return athleteFrom(query);
}

std::optional<QList<Athlete>> HistoryDatabase::athletes()
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // No ORDER BY, as the order is made below by the collator.
    query.prepare(QStringLiteral("SELECT id, name, birth_year, note FROM athletes"));
    if (!execute(query, Texts::tr("Die Athleten lassen sich nicht lesen")))
        return std::nullopt;
    QList<Athlete> result;
    while (query.next())
        result.append(athleteFrom(query));
    // Sorted here, so that both systems order names alike: German rules,
    // case-blind, "Ä" beside "A", whatever the system's locale.
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that compare equal, such as "Anna" and "anna", keep the order in which the query
    // delivered them.
    std::stable_sort(result.begin(), result.end(), [&](const Athlete& a, const Athlete& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return result;
}

// Athletes without measurements have no entry, so a caller must expect a missing key. Measurements
// marked invalid are counted too, and can supply the latest start.
std::optional<QHash<QUuid, AthleteMeasurements>> HistoryDatabase::measurementsPerAthlete()
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT athlete_id, COUNT(*), MAX(started_utc) FROM measurements"
                                 " WHERE athlete_id IS NOT NULL GROUP BY athlete_id"));
    if (!execute(query, Texts::tr("Die Messungen lassen sich nicht lesen")))
        return std::nullopt;
    QHash<QUuid, AthleteMeasurements> result;
    while (query.next())
        result.insert(idFrom(query.value(0)), {query.value(1).toInt(), timeFrom(query.value(2))});
    return result;
}
