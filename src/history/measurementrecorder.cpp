#include "measurementrecorder.h"

#include "syncserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(MeasurementRecorder)
};

} // namespace

MeasurementRecorder::MeasurementRecorder(HistoryDatabase& local) : m_local(local) {}

void MeasurementRecorder::setServer(const std::optional<DatabaseTarget>& server)
{
    m_serverTarget = server;
    m_server.close();
    m_takenOver = -1;
}

bool MeasurementRecorder::flush()
{
    m_lastError.clear();
    if (m_held.isEmpty())
        return true;
    if (!m_local.isOpen() && !m_local.open(m_local.target())) {
        m_lastError = m_local.lastError();
        return false;
    }
    // Each on its own: one that cannot be written holds back no other.
    QList<MeasurementRecord> stillHeld;
    for (const MeasurementRecord& record : std::as_const(m_held)) {
        if (!m_local.writeMeasurement(record, m_serverTarget.has_value())) {
            m_lastError = m_local.lastError();
            stillHeld.append(record);
        }
    }
    m_held = stillHeld;
    return m_held.isEmpty();
}

bool MeasurementRecorder::record(const MeasurementRecord& record)
{
    // Oldest first, so the held ones keep their order.
    m_held.append(record);
    flush();
    const bool held =
        std::any_of(m_held.cbegin(), m_held.cend(),
                    [&](const MeasurementRecord& one) { return one.id == record.id; });
    if (!held)
        return true;
    m_lastError = Texts::tr("Die Messung konnte nicht in der Verlaufsdatenbank gespeichert werden. "
                            "Sie bleibt im Speicher und wird nach der nächsten Messung und beim "
                            "Beenden erneut gespeichert.\n\n%1")
                      .arg(m_lastError);
    return false;
}

HistoryDatabase* MeasurementRecorder::openServer()
{
    return m_server.isOpen() ? &m_server : nullptr;
}

QString MeasurementRecorder::serverKey(const DatabaseTarget& target)
{
    return target.description();
}

MeasurementRecorder::Sent MeasurementRecorder::readLocally(const SyncOperation& operation,
                                                           std::optional<MeasurementRecord>* record,
                                                           std::optional<Athlete>* athlete)
{
    if (operation.kind != OperationKind::NewMeasurement &&
        operation.kind != OperationKind::UpdateMeasurement)
        return Sent::Yes;
    *record = m_local.measurement(operation.subject);
    // Deleted here meanwhile: the server gets the deletion instead.
    if (!*record && m_local.uploadQueueLength() < 0) {
        m_lastError = m_local.lastError();
        return Sent::LocalFailed;
    }
    if (*record && !(*record)->athleteId.isNull()) {
        *athlete = m_local.athlete((*record)->athleteId);
        if (!*athlete) {
            m_lastError = m_local.lastError();
            return Sent::LocalFailed;
        }
    }
    return Sent::Yes;
}

qsizetype MeasurementRecorder::sendBatch(const QList<SyncOperation>& operations, qsizetype first,
                                         qsizetype* failed, bool* failedHere)
{
    SyncServer server(m_server);
    *failed = first;
    if (!server.begin())
        return 0;
    QElapsedTimer held;
    held.start();
    qsizetype next = first;
    QHash<QUuid, qint64> exact;
    while (next < operations.size() && next - first < OperationsPerBatch &&
           (next == first || held.elapsed() < BatchMilliseconds)) {
        std::optional<MeasurementRecord> record;
        std::optional<Athlete> athlete;
        *failedHere = readLocally(operations[next], &record, &athlete) != Sent::Yes;
        if (*failedHere || !server.applyWithin(operations[next], record, athlete)) {
            server.rollback();
            *failed = next;
            return 0;
        }
        if (const std::optional<qint64> revision = server.exactRevision())
            exact.insert(operations[next].subject, *revision);
        ++next;
    }
    if (!server.commit()) {
        *failed = next - 1;
        return 0;
    }
    for (qsizetype index = first; index < next; ++index)
        m_sent.append(operations[index].id);
    m_sentExactly.insert(exact);
    if (m_sent.size() >= SentPerRemoval && !removeSent()) {
        *failed = next; // nothing left to send alone: the upload ends locally
        return -1;
    }
    return next - first;
}

MeasurementRecorder::Sent MeasurementRecorder::sendOne(const SyncOperation& operation)
{
    std::optional<MeasurementRecord> record;
    std::optional<Athlete> athlete;
    if (const Sent local = readLocally(operation, &record, &athlete); local != Sent::Yes)
        return local;
    SyncServer server(m_server);
    if (!server.apply(operation, record, athlete)) {
        m_lastError = server.lastError();
        return Sent::ServerFailed;
    }
    if (const std::optional<qint64> revision = server.exactRevision())
        m_sentExactly.insert(operation.subject, *revision);
    // Taken out of the outbox a few at a time (each removal is a write to
    // the disk). A crash before leaves them there; the server has noted
    // their ids, so sending them again changes nothing.
    m_sent.append(operation.id);
    if (m_sent.size() >= SentPerRemoval && !removeSent())
        return Sent::LocalFailed;
    return Sent::Yes;
}

bool MeasurementRecorder::removeSent()
{
    if (!m_local.removeOperations(m_sent)) {
        m_lastError = m_local.lastError();
        return false;
    }
    m_sent.clear();
    return true;
}

bool MeasurementRecorder::openServerConnection()
{
    if (m_server.isOpen() || m_server.open(*m_serverTarget))
        return true;
    m_lastError = m_server.lastError();
    m_lastFailure = m_server.lastFailure();
    return false;
}

bool MeasurementRecorder::serverFailed()
{
    const QString serverError = m_server.lastError();
    removeSent();
    m_lastError = serverError;
    const ServerFailure failure = m_server.lastFailure();
    m_lastFailure = failure == ServerFailure::Stalled || m_server.answers()
                        ? failure
                        : ServerFailure::Unreachable;
    m_server.close();
    return false;
}

bool MeasurementRecorder::localFailed()
{
    m_sent.clear(); // sent again next time, which changes nothing
    m_lastError = m_local.lastError();
    m_lastFailure = ServerFailure::Other;
    return false;
}

bool MeasurementRecorder::upload()
{
    m_lastError.clear();
    m_lastFailure = ServerFailure::None;
    m_setAside.clear();
    m_sentExactly.clear();
    m_restoredServerNoticed = false;
    if (!m_serverTarget)
        return true;
    // No call of this upload waits for a silent server without a bound.
    const HistoryDatabase::CallBound bound(m_server);
    if (!openServerConnection())
        return false;
    const QString key = serverKey(*m_serverTarget);
    std::optional<qint64> seen = m_local.syncedRevision(key);
    if (!seen)
        return localFailed();
    std::optional<qint64> current = SyncServer(m_server).revision();
    if (!current && m_server.lastFailure() != ServerFailure::Stalled && !m_server.answers()) {
        // The kept connection has broken (the server restarted, or the
        // network dropped it): a new one at once.
        m_server.close();
        if (!openServerConnection())
            return false;
        current = SyncServer(m_server).revision();
    }
    if (!current)
        return serverFailed();
    bool restored = *current < *seen;
    const std::optional<QString> lastOperation = m_local.syncedOperation(key);
    if (!lastOperation)
        return localFailed();
    if (!restored && *seen > 0 && !lastOperation->isEmpty()) {
        // The operation the server had applied as the last revision taken
        // over here must still be there under that revision: a restored
        // server has lost it, or reused the revision for another one.
        const std::optional<bool> known = SyncServer(m_server).knows(*lastOperation, *seen);
        if (!known)
            return serverFailed();
        restored = !*known;
    } else if (!restored && *seen >= 0) {
        // Kept by an older version: a measurement taken over from the
        // server last must still be there (or deleted since).
        QUuid newest;
        if (!m_local.newestTakenOver(*seen, &newest))
            return localFailed();
        if (!newest.isNull()) {
            const std::optional<bool> held = SyncServer(m_server).holds(newest);
            if (!held)
                return serverFailed();
            restored = !*held;
        }
    }
    if (restored) {
        // The server is behind what this laptop has seen: restored from an
        // older dump. It gets again what it lacks, deletions included, and
        // the rows changed after what it holds now replace its copies; then
        // this laptop takes over its rows afresh.
        if (!m_local.queueAllForUpload(*current) || !m_local.setSyncedRevision(key, -1))
            return localFailed();
        seen = -1;
        m_restoredServerNoticed = true;
    }
    const std::optional<QList<SyncOperation>> operations = m_local.takeOperations();
    if (!operations)
        return localFailed();
    // Many at once while all goes well; after a failure the failing batch
    // goes again one by one, so that each failure is handled on its own.
    qsizetype next = 0;
    while (next < operations->size()) {
        qsizetype failed = next;
        bool failedHere = false;
        const qsizetype sent = sendBatch(*operations, next, &failed, &failedHere);
        if (sent < 0)
            return localFailed();
        if (sent > 0) {
            next += sent;
            continue;
        }
        // A server that answers but refused the batch as a whole (busy,
        // no rights) would refuse each one alone as well: said at once.
        if (!failedHere && m_server.lastFailure() != ServerFailure::ItemRefused &&
            m_server.answers())
            return serverFailed();
        for (; next <= failed && next < operations->size(); ++next)
            if (!sendAlone(operations->at(next)))
                return false;
    }
    if (!removeSent())
        return localFailed();
    // Then the server's rows: edits, deletions and merges from every laptop.
    // What this laptop holds needs no raw changes: they never change.
    const std::optional<QSet<QUuid>> heldHere = m_local.measurementIds();
    if (!heldHere)
        return localFailed();
    SyncServer server(m_server);
    const std::optional<ServerChanges> changes =
        server.changesAfter(*seen, *heldHere, m_sentExactly);
    if (!changes)
        return serverFailed();
    m_lastPulled =
        int(changes->athletes.size() + changes->measurements.size() + changes->tombstones.size());
    if (!m_local.applyServerChanges(*changes, key))
        return localFailed();
    m_takenOver = changes->upTo;
    // Set-aside changes no longer wait: the rest has arrived.
    if (!m_setAside.isEmpty()) {
        m_lastFailure = ServerFailure::ItemRefused;
        m_lastError = m_setAside.last().reason;
    }
    return true;
}

bool MeasurementRecorder::sendAlone(const SyncOperation& operation)
{
    Sent sent = sendOne(operation);
    // A stalled server is tried again later, not at once.
    if (sent == Sent::ServerFailed && m_server.lastFailure() != ServerFailure::Stalled &&
        !m_server.answers()) {
        m_server.close();
        if (!openServerConnection()) {
            removeSent();
            return false;
        }
        sent = sendOne(operation);
    }
    if (sent == Sent::Yes)
        return true;
    if (sent == Sent::LocalFailed)
        return localFailed();
    const ServerFailure failure = m_server.lastFailure();
    if (failure == ServerFailure::ItemRefused && m_server.answers()) {
        // This one change's data: set aside with the server's reason;
        // the others go on.
        if (!m_local.setAside(operation.id, m_lastError))
            return localFailed();
        SetAsideMeasurement item;
        item.id = operation.id;
        item.operation = operation.kind;
        item.reason = m_lastError;
        m_setAside.append(item);
        m_lastError.clear();
        return true;
    }
    return serverFailed();
}

int MeasurementRecorder::waitingForServer()
{
    if (!m_serverTarget)
        return 0;
    const int queued = m_local.isOpen() ? m_local.uploadQueueLength() : 0;
    return std::max(0, queued) + heldCount();
}
