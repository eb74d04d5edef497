#pragma once

#include "historydatabase.h"
#include "historyrecords.h"

#include <QString>

#include <optional>

// The club server's side of the sync, on an open server connection.
//
// Every operation a laptop sends is applied once (its id is kept in
// applied_operations) in one transaction that takes the next revision from
// revision_counter. That row stays locked until the commit, so operations
// are applied one after the other and a change with a lower revision is
// always visible before one with a higher revision: a laptop that has
// taken over everything up to revision R misses nothing by asking for the
// changes after R. Deleted rows leave tombstones, which no operation
// undoes: a laptop that still holds a deleted measurement cannot bring it
// back, and a merged athlete's later measurements go to the one kept.
class SyncServer
{
public:
    explicit SyncServer(HistoryDatabase& server);

    // The newest revision on the server; nothing when it cannot be read.
    std::optional<qint64> revision();
    // Whether the server holds measurement `id`, as a row or a tombstone;
    // nothing when it cannot be read.
    std::optional<bool> holds(const QUuid& id);
    // Whether the server applied `operation` as `revision`; a server that
    // no longer knows an operation it confirmed was restored from an older
    // dump. Nothing when it cannot be read.
    std::optional<bool> knows(const QString& operation, qint64 revision);
    // Applies `operation` once. A new measurement brings its record (none:
    // deleted on the laptop meanwhile) and its athlete, which is added only
    // where the server lacks it and never changed.
    bool apply(const SyncOperation& operation, const std::optional<MeasurementRecord>& record,
               const std::optional<Athlete>& athlete);
    // Everything changed after `revision` (-1: everything).
    std::optional<ServerChanges> changesAfter(qint64 revision);

    const QString& lastError() const { return m_db.lastError(); }

private:
    std::optional<ServerChanges> readChangesAfter(qint64 revision);
    std::optional<qint64> nextRevision();
    // The tombstone of `id`, if there is one; false when it cannot be read.
    bool findTombstone(const QUuid& id, std::optional<Tombstone>* found);
    // Where a measurement of `athlete` belongs: merged athletes lead to the
    // one kept, a deleted one to none.
    bool resolveAthlete(const QUuid& athlete, QUuid* resolved);
    bool hasRow(const char* table, const QUuid& id, bool* present);
    bool writeAthlete(const Athlete& athlete, qint64 revision, bool replace);
    // The server's copy of `corrected` with the `fields` of `corrected`
    // (a correction sent as what it changed); unchanged when the server
    // lacks it.
    bool takeCorrectedFields(const QStringList& fields, MeasurementRecord* corrected);
    // Gives the athlete and its measurements `revision`, so every laptop
    // takes them over again.
    bool touchAthlete(const QUuid& athlete, qint64 revision);
    bool deleteMeasurement(const QUuid& id, qint64 revision);
    bool applyInTransaction(const SyncOperation& operation,
                            const std::optional<MeasurementRecord>& record,
                            const std::optional<Athlete>& athlete);

    HistoryDatabase& m_db;
};
