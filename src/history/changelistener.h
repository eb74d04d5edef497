#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

class HistoryDatabase;
class QSocketNotifier;

// Hears the club server announce its changes (PostgreSQL's LISTEN and
// NOTIFY, see SyncServer) on the laptop's sending connection while that
// connection is idle, so that a change made on another laptop is taken
// over within moments instead of at this laptop's next send.
//
// Lives on the thread that owns the connection and is called between the
// connection's calls; the announcements that arrive during a call are
// kept by libpq and read afterwards (takeAnnouncements).
class ChangeListener
{
public:
    ChangeListener() = default;
    ~ChangeListener();
    ChangeListener(const ChangeListener&) = delete;
    ChangeListener& operator=(const ChangeListener&) = delete;

    // Called from the event loop: another laptop announced a revision
    // newer than the one taken over here.
    std::function<void()> announced;
    // Called from the event loop: the idle connection broke (the listening
    // has stopped; the next send opens a new connection).
    std::function<void()> lost;

    // Listens on `connection` (the open sending connection; none: stops).
    // A new connection is listened on afresh. False when it cannot listen.
    bool follow(HistoryDatabase* connection);
    // Stops listening; before the connection closes.
    void stop();
    bool listening() const { return m_notifier != nullptr; }
    // The newest revision taken over here: older announcements are skipped.
    void takenOver(qint64 revision) { m_known = revision; }
    // Reads what has arrived; true when another laptop announced a newer
    // revision. False (and listening stops) when the connection broke.
    bool takeAnnouncements(bool* broken = nullptr);

private:
    void readable();

    HistoryDatabase* m_connection = nullptr;
    std::uint64_t m_connectionNumber = 0;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_schema; // the schema the connection's tables live in
    qint64 m_known = -1;
};
