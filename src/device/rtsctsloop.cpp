/*
 * Works out when each RTS change reaches CTS and answers what level was there at a given moment.
 * rtsChanged() stores arrival times in rising order, and rtsRaisedAt() finds the last one at or
 * before the moment asked for by binary search. Bridging is a single span of time with an open end
 * while it lasts.
 */
#include "rtsctsloop.h"

#include <algorithm>

void RtsCtsLoop::setBridged(bool bridged, qint64 nowNs)
{
    if (bridged) {
        // Bridging again while bridged keeps the first start; a new span replaces the one before
        // it.
        if (!bridgedAt(nowNs)) {
            m_bridgedFromNs = nowNs;
            m_bridgedUntilNs = std::numeric_limits<qint64>::max();
        }
    } else if (bridgedAt(nowNs)) {
        m_bridgedUntilNs = nowNs;
    }
}

bool RtsCtsLoop::bridgedAt(qint64 ns) const
{
    return ns >= m_bridgedFromNs && ns < m_bridgedUntilNs;
}

void RtsCtsLoop::setDelay(qint64 delayNs, std::vector<qint64> jitterNs)
{
    m_delayNs = delayNs;
    m_jitterNs = std::move(jitterNs);
    m_nextJitter = 0;
}

void RtsCtsLoop::rtsChanged(bool raised, qint64 nowNs)
{
    if (raised == m_raised)
        return;
    m_raised = raised;
    qint64 arrival = nowNs + m_delayNs;
    if (!m_jitterNs.empty())
        arrival += m_jitterNs[m_nextJitter++ % m_jitterNs.size()];
    // A change never overtakes the one before it on the wire.
    if (!m_arrivals.empty())
        arrival = std::max(arrival, m_arrivals.back().first + 1);
    if (m_arrivals.size() >= KeptChanges) {
        // The dropped change lives on as the level before the oldest one kept.
        m_raisedBefore = m_arrivals.front().second;
        m_arrivals.erase(m_arrivals.begin());
    }
    m_arrivals.emplace_back(arrival, raised);
}

bool RtsCtsLoop::rtsRaisedAt(qint64 ns) const
{
    const auto after = std::upper_bound(
        m_arrivals.begin(), m_arrivals.end(), ns,
        [](qint64 t, const std::pair<qint64, bool>& change) { return t < change.first; });
    return after == m_arrivals.begin() ? m_raisedBefore : std::prev(after)->second;
}

void RtsCtsLoop::reset()
{
    m_raisedBefore = true;
    m_raised = true;
    m_arrivals.clear();
    m_nextJitter = 0;
}
