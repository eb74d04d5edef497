#include "simulatedtime.h"

void SimulatedTime::advanceNs(qint64 ns)
{
    const qint64 target = m_now + ns;
    while (!m_actions.empty() && m_actions.begin()->first <= target) {
        auto node = m_actions.extract(m_actions.begin());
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

bool ScriptedMat::pressedAt(qint64 ns) const
{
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
        if (!m_reported) {
            m_reported = true;
            ++reportedFailures;
        }
        return m_last;
    }
    m_reported = false;
    m_last = pressedAt(now);
    return m_last;
}
