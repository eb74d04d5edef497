/*
 * Queues key changes and passes them on when their delay has run out. press and release judge a
 * new event against m_target, the state after the whole queue, while passOnDue compares with
 * m_held, the state last emitted. The delay is the same for each entry, so due times ascend and
 * one timer for the front entry is enough.
 */
#include "keyhold.h"

#include <QTimer>

KeyHold::KeyHold(std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), m_delay(delay), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &KeyHold::passOnDue);
}

void KeyHold::press(quint64 timestamp, bool autoRepeat)
{
    if (autoRepeat)
        return;
    // The press of a repeat pair whose release was not marked as one.
    if (!m_pending.empty() && !m_pending.back().held && m_pending.back().timestamp == timestamp) {
        // With a release stamped 500 still waiting, a press stamped 500 removes it, and the hold
        // goes on unbroken.
        m_pending.pop_back();
        m_target = true;
        scheduleNext();
        return;
    }
    if (!m_target)
        enqueue(true, timestamp);
}

void KeyHold::release(quint64 timestamp, bool autoRepeat)
{
    if (autoRepeat || !m_target)
        return;
    enqueue(false, timestamp);
}

void KeyHold::letGo()
{
    m_pending.clear();
    m_timer->stop();
    m_target = false;
    if (m_held) {
        m_held = false;
        emit changed(false);
    }
}

void KeyHold::enqueue(bool held, quint64 timestamp)
{
    m_target = held;
    m_pending.push_back(Pending{held, timestamp, std::chrono::steady_clock::now() + m_delay});
    scheduleNext();
}

void KeyHold::passOnDue()
{
    const auto now = std::chrono::steady_clock::now();
    while (!m_pending.empty() && m_pending.front().due <= now) {
        const bool held = m_pending.front().held;
        m_pending.pop_front();
        if (held != m_held) {
            m_held = held;
            emit changed(held);
        }
    }
    scheduleNext();
}

void KeyHold::scheduleNext()
{
    if (m_pending.empty()) {
        m_timer->stop();
        return;
    }
    // Rounded up, so 119.2 ms becomes 120 and the timer is not set short of the due time.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
        m_pending.front().due - std::chrono::steady_clock::now());
    m_timer->start(std::max(wait, std::chrono::milliseconds(0)));
}
