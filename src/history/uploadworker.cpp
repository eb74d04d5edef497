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
    result.setAside = int(m_recorder.lastSetAside().size());
    result.restoredServer = m_recorder.restoredServerNoticed();
    result.pulled = m_recorder.lastPulled();
    emit uploaded(result);
}

