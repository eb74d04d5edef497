#include "measurementrecorder.h"

#include <QCoreApplication>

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
}

bool MeasurementRecorder::flush()
{
    m_lastError.clear();
    while (!m_held.isEmpty()) {
        if (!m_local.isOpen() && !m_local.open(m_local.target())) {
            m_lastError = m_local.lastError();
            return false;
        }
        if (!m_local.writeMeasurement(m_held.first(), m_serverTarget.has_value())) {
            m_lastError = m_local.lastError();
            return false;
        }
        m_held.removeFirst();
    }
    return true;
}

bool MeasurementRecorder::record(const MeasurementRecord& record)
{
    // Oldest first, so the held ones keep their order.
    m_held.append(record);
    if (flush())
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

MeasurementRecorder::Sent MeasurementRecorder::sendOne(const QUuid& id)
{
    const std::optional<MeasurementRecord> record = m_local.measurement(id);
    if (!record) {
        m_lastError = m_local.lastError();
        return Sent::LocalFailed;
    }
    if (!record->athleteId.isNull()) {
        const std::optional<Athlete> athlete = m_local.athlete(record->athleteId);
        if (!athlete) {
            m_lastError = m_local.lastError();
            return Sent::LocalFailed;
        }
        // The laptop's athlete data is the newest the server can get.
        if (!m_server.saveAthlete(*athlete)) {
            m_lastError = m_server.lastError();
            return Sent::ServerFailed;
        }
    }
    if (!m_server.writeMeasurement(*record)) {
        m_lastError = m_server.lastError();
        return Sent::ServerFailed;
    }
    // A crash between the two leaves it queued; sending it again changes nothing.
    if (!m_local.removeFromUploadQueue(id)) {
        m_lastError = m_local.lastError();
        return Sent::LocalFailed;
    }
    return Sent::Yes;
}

bool MeasurementRecorder::openServerConnection()
{
    if (m_server.isOpen() || m_server.open(*m_serverTarget))
        return true;
    m_lastError = m_server.lastError();
    m_lastFailure = m_server.lastFailure();
    return false;
}

bool MeasurementRecorder::upload()
{
    m_lastError.clear();
    m_lastFailure = ServerFailure::None;
    m_setAside.clear();
    if (!m_serverTarget)
        return true;
    if (!openServerConnection())
        return false;
    const std::optional<QList<QUuid>> queue = m_local.uploadQueue();
    if (!queue) {
        m_lastError = m_local.lastError();
        m_lastFailure = ServerFailure::Other;
        return false;
    }
    for (const QUuid& id : *queue) {
        Sent sent = sendOne(id);
        if (sent == Sent::ServerFailed && !m_server.answers()) {
            // The kept connection has broken (the server restarted, or the
            // network dropped it): a new one at once, and this one again.
            m_server.close();
            if (!openServerConnection())
                return false;
            sent = sendOne(id);
        }
        if (sent == Sent::Yes)
            continue;
        if (sent == Sent::LocalFailed) {
            m_lastFailure = ServerFailure::Other;
            return false;
        }
        const ServerFailure failure = m_server.lastFailure();
        if (failure == ServerFailure::ItemRefused && m_server.answers()) {
            // This one measurement's data: set aside with the server's
            // reason; the others go on.
            if (!m_local.setAside(id, m_lastError)) {
                m_lastError = m_local.lastError();
                m_lastFailure = ServerFailure::Other;
                return false;
            }
            SetAsideMeasurement item;
            item.id = id;
            item.reason = m_lastError;
            m_setAside.append(item);
            m_lastError.clear();
            continue;
        }
        m_lastFailure = m_server.answers() ? failure : ServerFailure::Unreachable;
        // The connection is opened afresh at the next attempt.
        m_server.close();
        return false;
    }
    // Athletes entered on other laptops become choosable here.
    const std::optional<QList<Athlete>> athletes = m_server.athletes();
    if (!athletes) {
        m_lastError = m_server.lastError();
        m_lastFailure = m_server.answers() ? m_server.lastFailure() : ServerFailure::Unreachable;
        m_server.close();
        return false;
    }
    for (const Athlete& athlete : *athletes) {
        if (!m_local.addAthleteIfMissing(athlete)) {
            m_lastError = m_local.lastError();
            m_lastFailure = ServerFailure::Other;
            return false;
        }
    }
    // Set-aside measurements no longer wait: the rest has arrived.
    if (!m_setAside.isEmpty()) {
        m_lastFailure = ServerFailure::ItemRefused;
        m_lastError = m_setAside.last().reason;
    }
    return true;
}

int MeasurementRecorder::waitingForServer()
{
    if (!m_serverTarget)
        return 0;
    const int queued = m_local.isOpen() ? m_local.uploadQueueLength() : 0;
    return std::max(0, queued) + heldCount();
}
