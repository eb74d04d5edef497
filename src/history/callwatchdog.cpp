#include "callwatchdog.h"

#include <sys/socket.h>

#include <thread>

CallWatchdog& CallWatchdog::instance()
{
    // Never destroyed: a thread left behind at a silent server may still
    // disarm its call while the program ends.
    static CallWatchdog* const watchdog = new CallWatchdog;
    return *watchdog;
}

std::uint64_t CallWatchdog::arm(int socket, Clock::time_point deadline)
{
    const std::lock_guard lock(m_mutex);
    if (!m_watching)
        std::thread([this] { watch(); }).detach();
    m_watching = true;
    const std::uint64_t ticket = m_nextTicket++;
    m_entries[ticket] = Entry{socket, deadline, false};
    m_changed.notify_all();
    return ticket;
}

void CallWatchdog::rearm(std::uint64_t ticket, Clock::time_point deadline)
{
    const std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(ticket);
    if (entry == m_entries.end() || entry->second.fired)
        return;
    entry->second.deadline = deadline;
    // A later deadline needs no wake-up: the watcher looks again when the
    // earlier one passes.
}

bool CallWatchdog::fired(std::uint64_t ticket)
{
    const std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(ticket);
    return entry != m_entries.end() && entry->second.fired;
}

void CallWatchdog::disarm(std::uint64_t ticket)
{
    const std::lock_guard lock(m_mutex);
    m_entries.erase(ticket);
}

void CallWatchdog::watch()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (auto& [ticket, entry] : m_entries) {
            if (entry.fired)
                continue;
            if (entry.deadline <= now) {
                // Under the lock: the owner cannot close the socket (and the
                // number go to another file) while it is shut down here.
                ::shutdown(entry.socket, SHUT_RDWR);
                entry.fired = true;
            } else {
                next = std::min(next, entry.deadline);
            }
        }
        if (next == Clock::time_point::max())
            m_changed.wait(lock);
        else
            m_changed.wait_until(lock, next);
    }
}
