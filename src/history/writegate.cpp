/*
 * Holds one turn per file: enter() claims m_busy under m_mutex, and leave() clears it and wakes
 * the waiters to check again.
 */
#include "writegate.h"

#include <QDeadlineTimer>
#include <QHash>

#include <memory>

WriteGate& WriteGate::ofFile(const QString& file)
{
    static QMutex gatesMutex;
    static QHash<QString, std::shared_ptr<WriteGate>> gates;
    const QMutexLocker locker(&gatesMutex);
    std::shared_ptr<WriteGate>& gate = gates[file];
    // The gates are never removed, so the returned reference stays valid even when the hash grows.
    if (!gate)
        gate = std::make_shared<WriteGate>();
    return *gate;
}

bool WriteGate::enter(bool givesWay, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QMutexLocker locker(&m_mutex);
    if (!givesWay)
        ++m_waiting;
    bool turn = true;
    while (m_busy || (givesWay && m_waiting > 0)) {
        if (!m_changed.wait(&m_mutex, deadline)) {
            // A gate that became free just as the time ran out is still taken.
            turn = !m_busy && !(givesWay && m_waiting > 0);
            break;
        }
    }
    if (!givesWay) {
        --m_waiting;
        m_changed.wakeAll(); // a pull waiting for nobody to wait
    }
    if (turn)
        m_busy = true;
    return turn;
}

void WriteGate::leave()
{
    const QMutexLocker locker(&m_mutex);
    m_busy = false;
    m_changed.wakeAll();
}
