#pragma once

#include "historydatabase.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Keeps every finished measurement: first in the local database, then, when
// a club server is set, on the server under the same id.
//
// A measurement that cannot be written locally stays in memory and is
// written again before the next one and at close (flush). Measurements
// written locally wait in the local upload queue until the server has them;
// each attempt to reach the server sends all that wait, so a server that was
// down receives them once it answers again, each exactly once.
class MeasurementRecorder
{
public:
    explicit MeasurementRecorder(HistoryDatabase& local);

    // The club server, or none for the laptop alone. Takes effect at the next upload.
    void setServer(const std::optional<DatabaseTarget>& server);
    const std::optional<DatabaseTarget>& server() const { return m_serverTarget; }

    // Writes the measurement (after any still held in memory). False and a
    // German message when it could not be written; it is then held.
    bool record(const MeasurementRecord& record);
    // Writes what is held in memory; false while anything remains.
    bool flush();
    int heldCount() const { return int(m_held.size()); }

    // The sync with the club server: sends the outbox (what was changed
    // here), then takes over what changed on the server. False and a German
    // message when the server did not take everything (the rest waits for
    // the next attempt); the server's changes are taken over only after
    // everything waiting has arrived.
    // A kept connection that has broken (a server restart) is opened again
    // at once and the measurement sent again. A measurement whose data the
    // server refuses is set aside with the server's reason and the others
    // go on; lastSetAside() says which were set aside in this upload.
    bool upload();
    // Measurements that the server does not have yet (held ones included);
    // 0 without a server.
    int waitingForServer();

    // The server connection of the last upload, when it is open.
    HistoryDatabase* openServer();
    // True when the last upload found the server behind what this laptop
    // had seen (restored from an older dump) and sent it everything again.
    bool restoredServerNoticed() const { return m_restoredServerNoticed; }
    // The rows the last upload took over from the server.
    int lastPulled() const { return m_lastPulled; }
    // The newest revision of the server taken over here (-1: none yet).
    qint64 takenOverRevision() const { return m_takenOver; }
    // The key under which the laptop keeps how far it has synced a server.
    static QString serverKey(const DatabaseTarget& target);

    const QString& lastError() const { return m_lastError; }
    // Why the last upload stopped (None after a complete one; ItemRefused
    // after a complete one that set measurements aside).
    ServerFailure lastFailure() const { return m_lastFailure; }
    // The measurements set aside by the last upload, with their reasons.
    const QList<SetAsideMeasurement>& lastSetAside() const { return m_setAside; }

private:
    enum class Sent
    {
        Yes,
        LocalFailed,
        ServerFailed,
    };
    Sent sendOne(const SyncOperation& operation);
    // What the server needs with `operation`: the measurement and its
    // athlete as they are here.
    Sent readLocally(const SyncOperation& operation, std::optional<MeasurementRecord>* record,
                     std::optional<Athlete>* athlete);
    // Sends operations from `first` on in one transaction, as many as fit
    // its bounds. The number sent; 0 when any failed (none is applied then,
    // `*failed` is the one that failed or the last one tried, and
    // `*failedHere` says whether this laptop's database failed); -1 when the
    // sent ones cannot be taken out of the outbox.
    qsizetype sendBatch(const QList<SyncOperation>& operations, qsizetype first, qsizetype* failed,
                        bool* failedHere);
    // Sends one operation on its own, with a new connection when the kept
    // one has broken; false ends the upload.
    bool sendAlone(const SyncOperation& operation);
    static constexpr int OperationsPerBatch = 64;
    // Other laptops wait for the server while a batch is applied.
    static constexpr int BatchMilliseconds = 200;
    bool openServerConnection();
    // Ends an upload: the server's (or the laptop's) failure as the cause.
    bool serverFailed();
    bool localFailed();
    // Takes the operations the server has applied out of the outbox.
    bool removeSent();
    static constexpr int SentPerRemoval = 100;

    HistoryDatabase& m_local;
    HistoryDatabase m_server;
    std::optional<DatabaseTarget> m_serverTarget;
    QList<MeasurementRecord> m_held;
    QString m_lastError;
    ServerFailure m_lastFailure = ServerFailure::None;
    QList<SetAsideMeasurement> m_setAside;
    bool m_restoredServerNoticed = false;
    int m_lastPulled = 0;
    qint64 m_takenOver = -1;
    QList<QUuid> m_sent; // applied by the server, still in the outbox
    // New measurements of this upload that the server holds exactly as
    // sent, with their revisions: the pull brings only those revisions.
    QHash<QUuid, qint64> m_sentExactly;
};
