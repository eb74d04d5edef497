#include "uploadworker.h"

UploadWorker::UploadWorker(const QString& localFile, QObject* parent)
    : QObject(parent), m_localFile(localFile), m_recorder(m_local)
{
}

bool UploadWorker::openLocal()
{
    return m_local.isOpen() || m_local.open(DatabaseTarget::sqlite(m_localFile));
}

void UploadWorker::setServer(const std::optional<DatabaseTarget>& server)
{
    m_recorder.setServer(server);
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
    emit uploaded(result);
}

