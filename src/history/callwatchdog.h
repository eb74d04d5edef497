#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

// Gives up server calls that get no answer in time. A server process that
// stops while its machine still answers (stopped, swapped out, stuck on a
// disk) keeps its connection alive: the kernel acknowledges every packet,
// so keepalives never fire, and the server's own statement_timeout is kept
// by that very process. The laptop keeps the deadline instead: when it
// passes, the connection's socket is shut down, and the call waiting on it
// returns with an error at once.
//
// One thread for the whole program watches every armed deadline.
class CallWatchdog
{
public:
    using Clock = std::chrono::steady_clock;

    static CallWatchdog& instance();
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

    // Watches `socket` until `deadline`; the ticket names it.
    std::uint64_t arm(int socket, Clock::time_point deadline);
    // Moves the deadline of a ticket that has not fired (an answer came).
    void rearm(std::uint64_t ticket, Clock::time_point deadline);
    // True once the ticket's deadline passed and its socket was shut down.
    bool fired(std::uint64_t ticket);
    // Stops watching; the socket is never touched after this returns.
    void disarm(std::uint64_t ticket);

private:
    CallWatchdog() = default;
    void watch();

    struct Entry
    {
        int socket = -1;
        Clock::time_point deadline;
        bool fired = false;
    };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::uint64_t, Entry> m_entries;
    std::uint64_t m_nextTicket = 1;
    bool m_watching = false;
};
