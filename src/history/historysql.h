#pragma once

// Values as the history's tables hold them, shared by the files that read
// and write those tables.

#include "historyrecords.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace HistorySql {

inline QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

inline QVariant idValue(const QUuid& id)
{
    return id.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(idText(id));
}

// A null QString would be bound as SQL NULL.
inline QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A birth year, or SQL NULL for none.
inline QVariant birthYearValue(const Athlete& athlete)
{
    return athlete.birthYear ? QVariant(*athlete.birthYear) : QVariant(QMetaType::fromType<int>());
}

// An uncertainty, or SQL NULL when it is unknown.
inline QVariant uncertaintyValue(qint64 uncertaintyNs)
{
    return uncertaintyNs < 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(uncertaintyNs);
}

inline qint64 uncertaintyFrom(const QVariant& value)
{
    return value.isNull() ? UnknownUncertainty : value.toLongLong();
}

inline QUuid idFrom(const QVariant& value)
{
    return value.isNull() ? QUuid() : QUuid::fromString(value.toString());
}

inline QString timeText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

inline QDateTime timeFrom(const QVariant& value)
{
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return time.toUTC();
}

// The athlete an outbox operation carries (SaveAthlete, AddAthlete,
// MergeAthletes), as historyoutbox.cpp writes it.
inline Athlete athleteFromPayload(const QString& payload)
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

// A measurement's own row (without id, jumps and raw changes), in the
// order readMeasurementRow takes it.
inline QString measurementRowColumns()
{
    return QStringLiteral("athlete_id, kind, started_utc, computer, prell_serie, zeit_serie,"
                          " contact_time, flight_time, height, eka, jump_kind, fall_height_cm,"
                          " invalid, invalid_reason, contact_uncertainty_ns,"
                          " flight_uncertainty_ns, doubt_accepted");
}

// Reads the columns of measurementRowColumns() from `first` on into `record`.
inline void readMeasurementRow(const QSqlQuery& query, int first, MeasurementRecord& record)
{
    record.athleteId = idFrom(query.value(first));
    record.kind = MeasurementKind(query.value(first + 1).toInt());
    record.startedUtc = timeFrom(query.value(first + 2));
    record.computer = query.value(first + 3).toString();
    record.prellSerie = query.value(first + 4).toInt();
    record.zeitSerie = query.value(first + 5).toInt();
    record.contactTime = query.value(first + 6).toDouble();
    record.flightTime = query.value(first + 7).toDouble();
    record.height = query.value(first + 8).toDouble();
    record.eka = query.value(first + 9).toDouble();
    record.jumpKind = JumpKindFromNumber(query.value(first + 10).toInt());
    record.fallHeightCm = query.value(first + 11).toInt();
    record.invalid = query.value(first + 12).toInt() != 0;
    record.invalidReason = query.value(first + 13).toString();
    record.contactUncertaintyNs = uncertaintyFrom(query.value(first + 14));
    record.flightUncertaintyNs = uncertaintyFrom(query.value(first + 15));
    record.doubtAccepted = query.value(first + 16).toInt() != 0;
}

} // namespace HistorySql
