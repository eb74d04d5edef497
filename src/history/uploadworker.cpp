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
    if (!openLocal()) {
        emit uploaded(false, m_local.lastError());
        return;
    }
    const bool complete = m_recorder.upload();
    emit uploaded(complete, m_recorder.lastError());
}

void UploadWorker::sendAthlete(const Athlete& athlete)
{
    if (HistoryDatabase* server = m_recorder.openServer())
        server->saveAthlete(athlete);
}
