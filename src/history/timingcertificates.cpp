/*
 * Writes timing checks into the table timing_checks and reads them back. Writing and reading share
 * one column list, so the order of bound values and the positions read from a row both have to
 * follow it. Both readers run the same query, sorted by time and then id, and the newest check of
 * an adapter is simply the last row of that order. Nothing is kept between calls: the caller
 * passes the connection, and a failure comes back as false or nothing.
 */
#include "timingcertificates.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Gives the free functions here a tr() with the translation context TimingCertificates, as they
// belong to no QObject class.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(TimingCertificates)
};

// fromRow reads these by index and add binds them by position. A new column needs a change in
// both, and one more placeholder in the INSERT.
const QString Columns = QStringLiteral(
    "id, checked_utc, adapter_serial, chip_type, in_adapter, rate_hz, resolution_ns, commanded,"
    " missed, extra, median_delay_ns, p99_spread_ns, max_spread_ns, program_version");

// `text` must hold a %1 for the cause. The database's own message goes in when it is not blank,
// else the general text of the error.
void say(QString* error, const QString& text, const QSqlError& cause)
{
    if (error)
        *error = text.arg(cause.databaseText().trimmed().isEmpty() ? cause.text()
                                                                   : cause.databaseText());
}

// An empty text is kept as one: a null QString would bind as NULL.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

TimingCertificate fromRow(const QSqlQuery& query)
{
    TimingCertificate c;
    c.id = QUuid::fromString(query.value(0).toString());
    c.checkedUtc = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
    // Text without a zone mark parses as local time. This relabels it as UTC and leaves the clock
    // digits alone: 12:00 stays 12:00.
    c.checkedUtc.setTimeSpec(Qt::UTC);
    c.adapterSerial = query.value(2).toString();
    c.chipType = query.value(3).toString();
    c.inAdapter = query.value(4).toInt() != 0;
    c.rateHz = query.value(5).toInt();
    c.resolutionNs = query.value(6).toLongLong();
    c.commanded = query.value(7).toInt();
    c.missed = query.value(8).toInt();
    c.extra = query.value(9).toInt();
    c.medianDelayNs = query.value(10).toLongLong();
    c.p99SpreadNs = query.value(11).toLongLong();
    c.maxSpreadNs = query.value(12).toLongLong();
    c.programVersion = query.value(13).toString();
    return c;
}

// `where` goes into the SQL as it stands, so it needs its leading space and a ? for each of
// `values`. An empty list means no rows matched; nothing means the query failed. Sorting by id as
// well gives checks of the same time a fixed order.
std::optional<QList<TimingCertificate>> select(QSqlDatabase& db, const QString& where,
                                               const QVariantList& values, QString* error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %1 FROM timing_checks%2 ORDER BY checked_utc, id")
                      .arg(Columns, where));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        say(error, Texts::tr("Die Prüfungen der Zeitmessung lassen sich nicht lesen: %1"),
            query.lastError());
        return std::nullopt;
    }
    QList<TimingCertificate> certificates;
    while (query.next())
        certificates.append(fromRow(query));
    return certificates;
}

} // namespace

bool TimingCertificates::add(QSqlDatabase& db, const TimingCertificate& c, QString* error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO timing_checks (%1)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(Columns));
    // Sortable text, as the measurements' times: the same on both systems.
    const QVariantList values = {c.id.toString(QUuid::WithoutBraces),
                                 c.checkedUtc.toUTC().toString(Qt::ISODateWithMs),
                                 notNull(c.adapterSerial),
                                 notNull(c.chipType),
                                 c.inAdapter ? 1 : 0,
                                 c.rateHz,
                                 c.resolutionNs,
                                 c.commanded,
                                 c.missed,
                                 c.extra,
                                 c.medianDelayNs,
                                 c.p99SpreadNs,
                                 c.maxSpreadNs,
                                 notNull(c.programVersion)};
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        say(error, Texts::tr("Die Prüfung der Zeitmessung lässt sich nicht speichern: %1"),
            query.lastError());
        return false;
    }
    return true;
}

std::optional<TimingCertificate>
TimingCertificates::latestFor(QSqlDatabase& db, const QString& adapterSerial, QString* error)
{
    const std::optional<QList<TimingCertificate>> found =
        select(db, QStringLiteral(" WHERE adapter_serial = ?"), {notNull(adapterSerial)}, error);
    // Both cases return nothing, but only a failed query has written to `error`.
    if (!found || found->isEmpty())
        return std::nullopt;
    return found->last();
}

std::optional<QList<TimingCertificate>> TimingCertificates::all(QSqlDatabase& db, QString* error)
{
    return select(db, QString(), {}, error);
}
