#pragma once

#include "historydatabase.h"
#include "historyrecords.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The channel on which a PostgreSQL server announces each transaction that
// changed it; the payload is the schema of the tables and the newest
// revision ("public 1234"), so laptops of another schema in the same
// database can tell the announcement is not theirs.
inline constexpr const char* ChangesChannel = "plenvik_changes";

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
    // Several operations in one transaction: begin(), applyWithin() for
    // each, then commit() (or rollback()), so a laptop catching up pays one
    // commit for many operations. Keep such a transaction short: it holds
    // every other laptop's sending until it ends.
    bool begin();
    bool applyWithin(const SyncOperation& operation, const std::optional<MeasurementRecord>& record,
                     const std::optional<Athlete>& athlete)
    {
        return applyInTransaction(operation, record, athlete);
    }
    bool commit();
    void rollback();
    // Everything changed after `revision` (-1: everything). The raw changes
    // of measurements in `heldThere` (the laptop's own) are left out, and so
    // is a measurement still at the revision `exactThere` names for it (the
    // laptop sent it as it is; only its revision comes).
    std::optional<ServerChanges> changesAfter(qint64 revision, const QSet<QUuid>& heldThere = {},
                                              const QHash<QUuid, qint64>& exactThere = {});
    // After an apply: the revision of a new measurement that the server
    // now holds exactly as sent (nothing otherwise).
    std::optional<qint64> exactRevision() const { return m_exactRevision; }

    const QString& lastError() const { return m_db.lastError(); }

private:
    std::optional<ServerChanges> readChangesAfter(qint64 revision, const QSet<QUuid>& heldThere,
                                                  const QHash<QUuid, qint64>& exactThere);
    // Jumps or raw changes (`columns` of `table`, in the order of their
    // numbers) of the measurements of `changes` at the positions `wanted`;
    // `everyOneInRange` when those are all measurements changed after
    // `after` up to `upTo`. `take` gets each row's values as text.
    // Up to five columns; the ones not asked for stay empty.
    using TextRow = std::array<QByteArrayView, 5>;
    bool readNumberedRows(const QList<const char*>& columns, const QString& table, qint64 after,
                          qint64 upTo, const QHash<QString, qsizetype>& index,
                          const QList<qsizetype>& wanted, bool everyOneInRange,
                          const std::function<void(MeasurementRecord&, const TextRow&)>& take,
                          ServerChanges* changes);
    std::optional<qint64> nextRevision();
    // Within the transaction: tells the listening laptops of its newest
    // revision, delivered at the commit (PostgreSQL's NOTIFY).
    bool announce();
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
    std::optional<qint64> m_exactRevision;
    std::optional<qint64> m_announce; // the newest revision of this transaction
};
