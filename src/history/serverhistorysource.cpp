/*
 * Runs database work on a reader thread while the caller waits in a local event loop. The public
 * queries wrap their work in a lambda for run(), which queues it to the Reader, waits for
 * answered() and copies error and failure back. Results and outcome live in shared pointers held
 * by both sides, so work that finishes after a cancel still writes to valid memory. Once cancel()
 * has been called, every later run() fails without reaching the server.
 */
#include "serverhistorysource.h"

#include "leftbehindthreads.h"
#include "syncserver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>
#include <mutex>

class ServerHistorySource::Reader : public QObject
{
    Q_OBJECT
public:
    HistoryDatabase database;
signals:
    void answered();
};

namespace {

// One call's outcome, shared by the two threads: a cancelled call may
// still finish after the waiting side has gone.
struct Outcome
{
    // Guards the fields below; the reader writes them under one lock, and done marks them as
    // valid.
    std::mutex mutex;
    bool done = false;
    bool ok = false;
    QString error;
    ServerFailure failure = ServerFailure::None;
};

} // namespace

ServerHistorySource::ServerHistorySource(const DatabaseTarget& target, QObject* parent)
    : QObject(parent), m_target(target), m_thread(new QThread), m_reader(new Reader)
{
    m_reader->moveToThread(m_thread);
    // The signal is emitted in the ending thread, where the reader lives, so the reader and its
    // connection are destroyed there and not in the window's thread.
    connect(m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

// quit() takes effect only when the current work has returned to the thread's event loop.
ServerHistorySource::~ServerHistorySource()
{
    // Not waited for: a call stuck at a silent server ends by itself.
    m_thread->quit();
    LeftBehindThreads::add(m_thread);
}

void ServerHistorySource::cancel()
{
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}

bool ServerHistorySource::run(const std::function<bool(HistoryDatabase&)>& work)
{
    // The local event loop lets the window call in again during a wait; such a nested call is
    // refused, not queued.
    if (m_cancelled || m_waiting) {
        m_lastError = tr("Der Vereinsserver antwortet nicht.");
        m_lastFailure = ServerFailure::Unreachable;
        return false;
    }
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    // Queued, so an answer that comes before exec() waits in the event queue instead of quitting a
    // loop that is not yet running. With the loop as receiver, an answer that arrives after it is
    // gone is dropped.
    connect(
        m_reader, &Reader::answered, &loop,
        [&loop, outcome] {
            const std::lock_guard lock(outcome->mutex);
            if (outcome->done)
                loop.quit();
        },
        Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        m_reader,
        [reader = m_reader, outcome, work] {
            bool ok = false;
            {
                const HistoryDatabase::CallBound bound(reader->database);
                ok = work(reader->database);
            }
            {
                const std::lock_guard lock(outcome->mutex);
                outcome->ok = ok;
                outcome->error = reader->database.lastError();
                outcome->failure = reader->database.lastFailure();
                outcome->done = true;
            }
            emit reader->answered();
        },
        Qt::QueuedConnection);
    m_loop = &loop;
    m_waiting = true;
    emit waitingChanged(true);
    loop.exec();
    m_loop = nullptr;
    m_waiting = false;
    emit waitingChanged(false);
    const std::lock_guard lock(outcome->mutex);
    // A call cancelled before its outcome arrived counts as unreachable; one already done keeps
    // its result even if cancelled.
    if (!outcome->done) {
        m_lastError = tr("Der Vereinsserver antwortet nicht.");
        m_lastFailure = ServerFailure::Unreachable;
        return false;
    }
    m_lastError = outcome->ok ? QString() : outcome->error;
    m_lastFailure = outcome->ok ? ServerFailure::None : outcome->failure;
    return outcome->ok;
}

bool ServerHistorySource::open()
{
    const DatabaseTarget target = m_target;
    if (run([target](HistoryDatabase& database) { return database.open(target); }))
        return true;
    if (m_lastFailure != ServerFailure::PasswordMissing)
        return false;
    // A mistyped database name looks like a missing password at first.
    const QString wanted = m_lastError;
    auto words = std::make_shared<QString>();
    if (run([target, words](HistoryDatabase&) {
            return DatabaseMissingBehindPassword(target, words.get());
        })) {
        m_lastError = *words;
        m_lastFailure = ServerFailure::DatabaseMissing;
    } else if (!m_cancelled) {
        // The second run() has overwritten the error, so the password failure is put back; after a
        // cancel the error from run() stays.
        m_lastError = wanted;
        m_lastFailure = ServerFailure::PasswordMissing;
    }
    return false;
}

std::optional<QList<Athlete>> ServerHistorySource::athletes()
{
    auto result = std::make_shared<std::optional<QList<Athlete>>>();
    if (!run([result](HistoryDatabase& database) {
            *result = database.athletes();
            // An empty optional makes the work fail, so the database's error is passed on; an
            // empty list is a success. The caller reads the result only after run() returned true,
            // when the reader has finished writing it.
            return result->has_value();
        }))
        return std::nullopt;
    return *result;
}

std::optional<QList<MeasurementSummary>> ServerHistorySource::summaries(const QUuid& athleteId)
{
    auto result = std::make_shared<std::optional<QList<MeasurementSummary>>>();
    if (!run([result, athleteId](HistoryDatabase& database) {
            *result = database.summaries(athleteId);
            return result->has_value();
        }))
        return std::nullopt;
    return *result;
}

std::optional<MeasurementRecord> ServerHistorySource::measurement(const QUuid& id)
{
    auto result = std::make_shared<std::optional<MeasurementRecord>>();
    if (!run([result, id](HistoryDatabase& database) {
            *result = database.measurement(id);
            return result->has_value();
        }))
        return std::nullopt;
    return *result;
}

bool ServerHistorySource::deleteMeasurement(const QUuid& id)
{
    // As an operation of its own, so that the server keeps a tombstone.
    return run([id](HistoryDatabase& database) {
        return SyncServer(database).apply(NewOperation(OperationKind::DeleteMeasurement, id),
                                          std::nullopt, std::nullopt);
    });
}

#include "serverhistorysource.moc"
