#pragma once

#include "historyrecords.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Where "Verlauf" reads the history from and deletes in it: a database on
// this thread, or the club server read on a thread of its own. A failing
// call returns nothing (or false) and leaves a German message in lastError().
class HistorySource
{
public:
    virtual ~HistorySource() = default;
    // Every athlete, ordered by name.
    virtual std::optional<QList<Athlete>> athletes() = 0;
    // The measurements of one athlete (a null id: those without athlete),
    // oldest first, without their jumps.
    virtual std::optional<QList<MeasurementSummary>> summaries(const QUuid& athleteId) = 0;
    virtual std::optional<MeasurementRecord> measurement(const QUuid& id) = 0;
    virtual bool deleteMeasurement(const QUuid& id) = 0;
    virtual const QString& lastError() const = 0;
};
