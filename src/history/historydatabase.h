#pragma once

#include "databasetarget.h"
#include "historyrecords.h"
#include "historysource.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// How many measurements an athlete has, and when the latest one started.
struct AthleteMeasurements
{
    int count = 0;
    QDateTime latestUtc;
};

// An operation of the outbox that the server refused, with its reason.
struct SetAsideMeasurement
{
    QUuid id; // the operation
    OperationKind operation = OperationKind::NewMeasurement;
    QDateTime startedUtc;
    MeasurementKind kind = MeasurementKind::SingleJump;
    QString athleteName; // empty without athlete
    QString reason;
};

// One connection to a history database: athletes and measurements in the
// schema of historyschema.h. Each write is one transaction. Every failing
// call returns false (or nothing) and leaves a German message in
// lastError(); the database is left as it was.
class HistoryDatabase : public HistorySource
{
public:
    HistoryDatabase();
    ~HistoryDatabase() override;
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    // Opens the database and brings its schema up to date. A SQLite file
    // and its folder are created when missing, and use the write-ahead log
    // and foreign keys. A database of a newer program is refused.
    bool open(const DatabaseTarget& target);
    void close();
    bool isOpen() const;
    const DatabaseTarget& target() const { return m_target; }
    const QString& lastError() const override { return m_lastError; }
    // The kind of the last failure (None after a success).
    ServerFailure lastFailure() const { return m_lastFailure; }
    // Counts the connections this object has opened: a new number is a new
    // connection (to listen on afresh).
    std::uint64_t connectionNumber() const { return m_connectionNumber; }
    // True when the connection still answers (a failed statement on a
    // connection that answers was refused by the server).
    bool answers();

    // While a CallBound of a server connection lives, a call on it that
    // gets no answer for the target's answerDeadlineSeconds is given up:
    // the connection is cut, the call fails and lastFailure() says
    // Stalled. Each answer starts the wait anew, so a long pull of many
    // statements is bounded per statement. Nothing for SQLite.
    class CallBound
    {
    public:
        explicit CallBound(HistoryDatabase& database);
        ~CallBound();
        CallBound(const CallBound&) = delete;
        CallBound& operator=(const CallBound&) = delete;

    private:
        HistoryDatabase& m_database;
    };

    // Adds the measurement with its jumps and raw changes in one
    // transaction. A measurement whose id is already there is left as it is
    // and counts as written, so sending one twice changes nothing. Its
    // athlete is the one athleteHere() names (deleted or merged away
    // while it was measured: without athlete, or the one kept). With
    // `queueForUpload` an operation for the club server goes into the
    // outbox in the same transaction.
    bool writeMeasurement(const MeasurementRecord& record, bool queueForUpload = false);
    std::optional<MeasurementRecord> measurement(const QUuid& id) override;
    // The measurements of one athlete (a null id: those without athlete),
    // oldest first, without their jumps.
    std::optional<QList<MeasurementSummary>> summaries(const QUuid& athleteId) override;
    // Deletes the measurement here and leaves a tombstone; with
    // `queueForUpload` the deletion waits in the outbox for the server.
    bool deleteMeasurement(const QUuid& id) override { return deleteMeasurement(id, false); }
    bool deleteMeasurement(const QUuid& id, bool queueForUpload);
    // Every measurement started on `day` (this computer's date), oldest
    // first, without jumps, with their athletes' ids.
    std::optional<QList<MeasurementSummary>> summariesOn(const QDate& day);

    // Corrections afterwards, each one write; with `queueForUpload` the
    // corrected measurement also waits in the outbox for the server. An
    // invalid measurement is kept and shown but left out of bests and
    // means; marking it valid again undoes that and clears its reason
    // (marking it invalid again keeps the reason).
    bool setInvalid(const QUuid& id, bool invalid, bool queueForUpload = false);
    // Counts a doubtful try anyway (or no longer).
    bool setDoubtAccepted(const QUuid& id, bool accepted, bool queueForUpload = false);
    // Marks it invalid for `reason` (trimmed; empty: without one).
    bool setInvalidReason(const QUuid& id, const QString& reason, bool queueForUpload = false);
    // Gives the measurement to another athlete (a null id: to none).
    bool moveToAthlete(const QUuid& id, const QUuid& athleteId, bool queueForUpload = false);
    // Replaces the measurement's result by `evaluation` (same id): its
    // debounce time, values and jumps. Athlete, time, kind and raw changes stay.
    bool replaceEvaluation(const MeasurementRecord& evaluation, bool queueForUpload = false);

    // Adds the athlete or replaces its name, birth year and note.
    bool saveAthlete(const Athlete& athlete, bool queueForUpload = false);
    // Adds the athlete unless its id is there already (which stays as it is).
    bool addAthleteIfMissing(const Athlete& athlete);
    // Deletes the athlete with all of its measurements (tombstones for all).
    bool deleteAthlete(const QUuid& id, bool queueForUpload);
    // Moves the measurements of `away` to `kept` and deletes `away`, whose
    // tombstone names `kept`. Where `kept` has no birth year or note, it
    // takes those of `away`; with `queueForUpload` that change waits in the
    // outbox as a save of `kept` before the merge. `keptAsMerged` (if given)
    // gets `kept` as it is now.
    bool mergeAthletes(const QUuid& away, const Athlete& kept, bool queueForUpload,
                       Athlete* keptAsMerged = nullptr);
    // For an athlete that is gone: the one it was merged into (a null id:
    // deleted); nothing when it was neither merged nor deleted.
    std::optional<QUuid> mergedInto(const QUuid& athleteId);
    // The athlete here that a measurement of `athleteId` belongs to: that
    // one, the one it was merged into (through every merge), or none when
    // it was deleted or is unknown here; nothing when it cannot be read.
    std::optional<QUuid> athleteHere(const QUuid& athleteId);
    // The number of measurements of an athlete; -1 when it cannot be read.
    int measurementCount(const QUuid& athleteId);
    // Per athlete with measurements: how many there are and when the latest
    // one started; nothing when they cannot be read.
    std::optional<QHash<QUuid, AthleteMeasurements>> measurementsPerAthlete();
    std::optional<Athlete> athlete(const QUuid& id);
    // Every athlete, ordered by name.
    std::optional<QList<Athlete>> athletes() override;

    // The outbox: operations waiting for the club server, oldest first,
    // without the set-aside ones.
    std::optional<QList<SyncOperation>> pendingOperations();
    bool removeOperation(const QUuid& operationId);
    // The outbox for a send: each operation marked as picked up, so that a
    // correction made meanwhile waits as an operation of its own.
    std::optional<QList<SyncOperation>> takeOperations();
    // Every row that has a change waiting in the outbox (set-aside ones too):
    // a pull leaves them as they are here until the change is confirmed.
    std::optional<QSet<QUuid>> waitingSubjects();
    // A correction of the measurement (moved, marked, evaluated again)
    // waits for the server, unless its new-measurement operation still
    // waits, which sends the corrected row anyway. Called in the
    // correction's own transaction.
    // `field` names what was corrected ("athlete", "invalid", "evaluation";
    // empty: the whole row).
    bool queueMeasurementUpdate(const QUuid& id, const QString& field = QString());
    // Several at once, in one transaction (one write to the disk).
    bool removeOperations(const QList<QUuid>& operationIds);
    // The measurements whose new-measurement operation waits, oldest first.
    std::optional<QList<QUuid>> uploadQueue();
    // Queues everything this laptop holds for a server that may lack it (a
    // server chosen anew, or restored from an older dump): its athletes
    // where missing, its measurements, and its deletions and merges. The
    // server takes only what it holds neither as a row nor as a tombstone.
    // Rows taken over after revision `newerThan` (or never taken over)
    // replace the server's copies: a restored server lost those changes.
    bool queueAllForUpload(std::optional<qint64> newerThan = std::nullopt);
    // -1 when the outbox cannot be read. Set-aside operations do not count.
    int uploadQueueLength();
    // Sets an operation aside: the server refused it for `reason`. It stays
    // in the outbox but is not sent until sendAgain().
    bool setAside(const QUuid& operationId, const QString& reason);
    std::optional<QList<SetAsideMeasurement>> setAsideMeasurements();
    // -1 when the outbox cannot be read.
    int setAsideCount();
    // Puts set-aside operations back in line for the server.
    bool sendAgain(const QList<QUuid>& operationIds);
    // Takes a set-aside operation out of the outbox: the server never gets
    // that change, and this laptop keeps its rows as they are. False when
    // it is no longer set aside.
    bool discardSetAside(const QUuid& operationId);

    // The last revision of `server` taken over here; -1 before the first.
    std::optional<qint64> syncedRevision(const QString& server);
    // The operation `server` had applied as that revision (empty when unknown).
    std::optional<QString> syncedOperation(const QString& server);
    bool setSyncedRevision(const QString& server, qint64 revision,
                           const QString& lastOperation = QString());
    // A measurement of the last changes taken over from the server up to
    // `revision` (null when there is none).
    bool newestTakenOver(qint64 revision, QUuid* id);
    // The ids of every measurement here.
    std::optional<QSet<QUuid>> measurementIds();
    // Takes over the server's changes (rows, edits, deletions, merges) in
    // one transaction and remembers their revision for `server`.
    bool applyServerChanges(const ServerChanges& changes, const QString& server);

    // Writes a consistent copy of this SQLite database to `file` while it
    // stays in use (SQLite's VACUUM INTO), first beside it under another
    // name and then renamed over it, so `file` is whole or as it was.
    bool backUpTo(const QString& file);

    QSqlDatabase& connection() { return m_db; }

private:
    bool fail(const QString& what, const QSqlError& error);
    bool execute(QSqlQuery& query, const QString& what);
    // A statement prepared once for this connection and used again (nothing
    // when it cannot be prepared). On a server a fresh one costs a round
    // trip to prepare and one to drop it. Finish it after use.
    QSqlQuery* reusable(const QString& sql, const QString& what);
    // Runs reusable(sql) with `values`; nothing when it fails. A query's
    // rows are read (and the statement finished) before the next call.
    QSqlQuery* runReusable(const QString& sql, const QVariantList& values, const QString& what);
    // Inserts `count` rows (measurement id, number from 1, then the N
    // values `rowValues` gives for each, a null one as SQL NULL;
    // `arrayTypes` their SQL types).
    template <std::size_t N>
    bool insertNumberedRows(const QString& head, const QString& measurementId, qsizetype count,
                            const std::array<const char*, N>& arrayTypes,
                            const std::function<std::array<QVariant, N>(qsizetype)>& rowValues,
                            const QString& what);
    // The record's jumps, numbered from 1.
    bool insertJumps(const MeasurementRecord& record, const QString& what);
    bool insertMeasurement(const MeasurementRecord& record, bool queueForUpload, bool* inserted,
                           qint64 revision = 0);
    // Within a transaction: the operation into the outbox, after the others.
    bool enqueue(const SyncOperation& operation);
    // Within a transaction: the save of `athlete` for the server, in place
    // of an older save of it still waiting or set aside.
    bool queueAthleteSave(const Athlete& athlete);

    // Within a transaction: the measurement with its jumps and raw changes,
    // and its waiting new-measurement operation.
    bool removeMeasurementRows(const QUuid& id);
    bool addTombstone(const Tombstone& tombstone, qint64 revision);
    // Columns of one measurement set (`assignments`: fixed SQL such as
    // "invalid = ?", its ? bound to `values`), with the correction queued
    // when asked.
    bool updateOneMeasurement(const QUuid& id, const QString& assignments,
                              const QVariantList& values, bool queueForUpload, const QString& what,
                              const QString& field);
    // The outbox's subjects and the tombstones (id → kept athlete), for a pull.
    bool readLocalState(QSet<QString>* waiting, QHash<QString, QUuid>* tombstones);
    // Within a pull: whether the row stays as it is here (a change of it
    // waits in the outbox, or it was deleted here); nothing when unreadable.
    std::optional<bool> keepsItsOwn(const QUuid& id, const QString& what);
    // Within a pull's transaction: the server's copy of a measurement in
    // place of this laptop's; with `rawChangesHeld` the raw changes here
    // stay (the server sent none).
    bool takeServerCopy(const MeasurementRecord& record, qint64 revision, bool rawChangesHeld,
                        const QString& what);
    // Starts a transaction; a SQLite one takes the write lock at once, so
    // that what it reads stays true until it writes.
    bool begin(const QString& what);
    // The end of a transaction begin() started: each releases this
    // program's turn to write the file (commitWrite only when it committed).
    bool commitWrite();
    void rollbackWrite();
    // Commits when `written`, else (or when the commit fails) rolls back and
    // keeps the first failure's message; false then.
    bool finishWrite(bool written, const QString& what);
    void releaseGate();
    static constexpr int GateTimeoutMs = 5000;
    // The deadline of the CallBounds alive on the open server connection.
    void armDeadline();
    void disarmDeadline();
    void answerCame();
    // Runs `work` in one transaction; false (and rolled back) when it fails.
    bool inTransaction(const QString& what, const std::function<bool()>& work);

    friend class SyncServer;

    QString m_connectionName;
    QSqlDatabase m_db;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_reusable;
    class WriteGate* m_gate = nullptr; // SQLite: the file's turns to write
    bool m_holdsGate = false;
    bool m_givingWay = false; // a pull's transactions let waiting writers go first
    DatabaseTarget m_target;
    QString m_lastError;
    QString m_lastSqlState;
    ServerFailure m_lastFailure = ServerFailure::None;
    int m_callBounds = 0;               // CallBounds alive
    std::uint64_t m_deadlineTicket = 0; // the watchdog's, while armed
    std::uint64_t m_connectionNumber = 0;
};
