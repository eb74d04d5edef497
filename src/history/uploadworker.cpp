#include "uploadworker.h"

#include <QTimer>

UploadWorker::UploadWorker(const QString& localFile, QObject* parent)
    : QObject(parent), m_localFile(localFile), m_recorder(m_local), m_listenCheck(new QTimer(this))
{
    m_listener.announced = [this] { emit changesAnnounced(); };
    m_listener.lost = [this] { emit changesAnnounced(); };
    m_listenCheck->setInterval(60000);
    connect(m_listenCheck, &QTimer::timeout, this, &UploadWorker::checkListening);
}

bool UploadWorker::openLocal()
{
    return m_local.isOpen() || m_local.open(DatabaseTarget::sqlite(m_localFile));
}

void UploadWorker::setServer(const std::optional<DatabaseTarget>& server)
{
    m_listener.stop(); // before its connection closes
    m_listenCheck->stop();
    m_recorder.setServer(server);
}

void UploadWorker::setLocalFile(const QString& localFile)
{
    if (localFile == m_localFile)
        return;
    m_local.close();
    m_localFile = localFile;
}

void UploadWorker::setListenCheckInterval(int milliseconds)
{
    m_listenCheck->setInterval(milliseconds);
}

SetAsideMeasurement UploadWorker::listedSetAside(const SetAsideMeasurement& refused)
{
    // With what the laptop knows of it (date, kind, athlete) for the message.
    if (const std::optional<QList<SetAsideMeasurement>> listed = m_local.setAsideMeasurements())
        for (const SetAsideMeasurement& item : *listed)
            if (item.id == refused.id)
                return item;
    return refused;
}

void UploadWorker::upload()
{
    UploadResult result;
    if (!openLocal()) {
        result.error = m_local.lastError();
        result.failure = ServerFailure::Other;
        emit uploaded(result);
        return;
    }
    result.complete = m_recorder.upload();
    result.error = m_recorder.lastError();
    result.failure = m_recorder.lastFailure();
    // A mistyped database name looks like a missing password at first.
    if (result.failure == ServerFailure::PasswordMissing && m_recorder.server() &&
        DatabaseMissingBehindPassword(*m_recorder.server(), &result.error))
        result.failure = ServerFailure::DatabaseMissing;
    result.setAside = int(m_recorder.lastSetAside().size());
    if (result.setAside > 0)
        result.refused = listedSetAside(m_recorder.lastSetAside().constLast());
    result.restoredServer = m_recorder.restoredServerNoticed();
    result.pulled = m_recorder.lastPulled();
    // Listens on the connection the upload left open (a new one afresh).
    m_listener.takenOver(m_recorder.takenOverRevision());
    result.listening = m_listener.follow(m_recorder.openServer());
    if (result.listening)
        m_listenCheck->start();
    else
        m_listenCheck->stop();
    emit uploaded(result);
    // Announced while this upload ran, after what it took over.
    if (m_listener.takeAnnouncements())
        emit changesAnnounced();
}

void UploadWorker::checkListening()
{
    HistoryDatabase* connection = m_recorder.openServer();
    if (!m_listener.listening() || !connection)
        return;
    bool broken = !connection->answers(); // bounded: a stopped server process is cut
    const bool newer = !broken && m_listener.takeAnnouncements(&broken);
    if (broken) {
        // Silent or gone: the upload opens a new connection, or says why not.
        m_listener.stop();
        m_listenCheck->stop();
        connection->close();
        emit changesAnnounced();
    } else if (newer) {
        emit changesAnnounced();
    }
}
