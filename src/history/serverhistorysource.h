#pragma once

#include "historydatabase.h"
#include "historysource.h"

#include <QObject>

#include <functional>
#include <memory>

class QEventLoop;
class QThread;

// The club server's history for "Verlauf", read on a thread of its own
// with a connection of its own. Each call waits in a local event loop, so
// the window stays responsive while the server is slow or silent; cancel()
// (the window was closed) ends the wait at once. The call then returns
// nothing, every later call fails at once, and the thread is given up: it
// ends by itself once the server answers or the connection breaks.
class ServerHistorySource : public QObject, public HistorySource
{
    Q_OBJECT
public:
    explicit ServerHistorySource(const DatabaseTarget& target, QObject* parent = nullptr);
    ~ServerHistorySource() override;

    // Connects to the server; false when it does not (see lastFailure()).
    bool open();
    ServerFailure lastFailure() const { return m_lastFailure; }
    bool cancelled() const { return m_cancelled; }
    bool waiting() const { return m_waiting; }

    std::optional<QList<Athlete>> athletes() override;
    std::optional<QList<MeasurementSummary>> summaries(const QUuid& athleteId) override;
    std::optional<MeasurementRecord> measurement(const QUuid& id) override;
    bool deleteMeasurement(const QUuid& id) override;
    const QString& lastError() const override { return m_lastError; }

public slots:
    void cancel();

signals:
    // A call has started or ended waiting for the server.
    void waitingChanged(bool waiting);

private:
    class Reader;
    // Runs `work` on the reader's thread and waits for it here; false when
    // it failed or the wait was cancelled.
    bool run(const std::function<bool(HistoryDatabase&)>& work);

    DatabaseTarget m_target;
    QThread* m_thread;
    Reader* m_reader;
    QEventLoop* m_loop = nullptr;
    bool m_waiting = false;
    bool m_cancelled = false;
    QString m_lastError;
    ServerFailure m_lastFailure = ServerFailure::None;
};
