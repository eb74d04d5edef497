/*
 * Moves a simulated nanosecond clock by hand, so a measuring loop can be tested without sleeping.
 * Waits and event passes push the clock forward through advanceNs, which runs the actions that
 * fall due. The mat works out its state from the same clock at each read. Changes are collected
 * only between beginRecord and endRecord.
 */
#include "simulatedtime.h"

void SimulatedTime::advanceNs(qint64 ns)
{
    const qint64 target = m_now + ns;
    // The first entry is looked up afresh each round, so an action may schedule another that still
    // falls within this advance.
    while (!m_actions.empty() && m_actions.begin()->first <= target) {
        auto node = m_actions.extract(m_actions.begin());
        // An action scheduled for a moment already past runs now and does not turn the clock back.
        m_now = std::max(m_now, node.key());
        node.mapped()();
    }
    m_now = target;
}

void SimulatedTime::at(qint64 atNs, std::function<void()> action)
{
    m_actions.emplace(atNs, std::move(action));
}

void SimulatedEventWait::WaitMs(qint32 ms)
{
    waits.push_back(ms);
    if (ms > 0)
        m_time.advanceNs(qint64(ms) * 1'000'000);
}

void SimulatedEventWait::ProcessMessages()
{
    ++passes;
    m_time.advanceNs(m_passNs);
    while (!m_holds.empty() && m_holds.begin()->first <= m_time.nowNs()) {
        const qint64 forNs = m_holds.begin()->second;
        // Erased before the advance, so an action that handles events during the hold does not
        // meet the same hold again.
        m_holds.erase(m_holds.begin());
        m_time.advanceNs(forNs);
    }
}

void SimulatedEventWait::WaitForEvents(qint32)
{
    ProcessMessages();
}

ScriptedMat& ScriptedMat::set(qint64 fromNs, bool pressed)
{
    m_states[fromNs] = pressed;
    return *this;
}

ScriptedMat& ScriptedMat::failReads(qint64 fromNs, qint64 untilNs)
{
    m_failures.emplace_back(fromNs, untilNs);
    return *this;
}

ScriptedMat& ScriptedMat::overflowAt(qint64 atNs)
{
    m_overflowAt = atNs;
    return *this;
}

bool ScriptedMat::pressedAt(qint64 ns) const
{
    // The entry before the first later one is in force: with entries at 10 and 20, time 20 reads
    // the second.
    auto it = m_states.upper_bound(ns);
    if (it == m_states.begin())
        return false;
    return std::prev(it)->second;
}

bool ScriptedMat::ReadContact()
{
    ++reads;
    const qint64 now = m_time.nowNs();
    m_lastFailed = false;
    for (const auto& [from, until] : m_failures) {
        if (now >= from && now < until)
            m_lastFailed = true;
    }
    if (m_lastFailed) {
        // A run of failing reads counts once, until a good read or rearmReadReports.
        if (!m_reported) {
            m_reported = true;
            ++reportedFailures;
        }
        return m_last;
    }
    m_reported = false;
    if (m_recording) {
        // Every change since the last read, at its own moment.
        bool state = pressedAt(m_record.seenUntilNs);
        for (auto it = m_states.upper_bound(m_record.seenUntilNs);
             it != m_states.end() && it->first <= now; ++it) {
            if (it->second != state) {
                state = it->second;
                m_record.changes.push_back(MatChange{state, it->first, 0});
            }
        }
        // A failed read returns earlier and leaves this mark alone, so the next good read still
        // records the changes in between.
        m_record.seenUntilNs = now;
        if (now >= m_overflowAt)
            m_record.overflowed = true;
    }
    m_last = pressedAt(now);
    return m_last;
}

void ScriptedMat::beginRecord()
{
    m_record = MatRecord{};
    m_record.startNs = m_time.nowNs();
    m_record.seenUntilNs = m_time.nowNs();
    m_record.initialPressed = pressedAt(m_time.nowNs());
    m_recording = true;
}
