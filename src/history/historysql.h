#pragma once

// Values as the history's tables hold them, shared by the files that read
// and write those tables.

#include <QDateTime>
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

} // namespace HistorySql
