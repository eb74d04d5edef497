/*
 * Plays a pattern of RTS switches in simulated time and records the resulting contact changes.
 * Nothing moves between calls: ReadContact() carries out the commands due by now, then moves
 * arrived changes into the record.
 */
#include "loopedmat.h"

void LoopedMat::beginRecord()
{
    m_record = MatRecord{};
    m_record.initialPressed = m_raised && wired;
    m_record.startNs = m_time.nowNs();
    m_record.seenUntilNs = m_time.nowNs();
    m_recording = true;
}

bool LoopedMat::playRtsPattern(const std::vector<qint64>& offsetsNs)
{
    if (!canDrive || m_playing)
        return false;
    m_offsets = offsetsNs;
    m_baseNs = m_time.nowNs();
    m_next = 0;
    m_playing = true;
    m_cancelled = false;
    m_log = RtsDriveLog{};
    return true;
}

bool LoopedMat::ReadContact()
{
    const qint64 now = m_time.nowNs();
    // A late read catches up on several commands, each stamped with its due time rather than the
    // read's.
    while (m_playing && !m_cancelled && m_next < m_offsets.size() &&
           m_baseNs + m_offsets[m_next] <= now) {
        const qint64 at = m_baseNs + m_offsets[m_next];
        // Even indexes lower RTS and odd ones raise it, so a pattern starts by lowering.
        const bool raised = m_next % 2 == 1;
        if (int(m_next) == failingCommand) {
            m_log.failure = QStringLiteral("FT_SetRTS - General IO error...");
            m_cancelled = true;
            break;
        }
        m_log.commands.push_back(RtsCommand{raised, at, 20'000});
        m_raised = raised;
        const qint64 jitter = jitterNs.empty() ? 0 : jitterNs[m_next % jitterNs.size()];
        if (wired)
            m_inFlight.push_back(MatChange{raised, at + delayNs + jitter, uncertaintyNs});
        ++m_next;
    }
    // A cancel takes effect here, at the next read.
    if (m_playing && (m_cancelled || m_next == m_offsets.size())) {
        m_playing = false;
        m_raised = true; // raised again at the end
        m_log.ended = true;
    }
    // Changes leave in command order, so a front one not yet due holds back those behind it.
    while (!m_inFlight.empty() && m_inFlight.front().tNs <= now) {
        if (m_recording)
            m_record.changes.push_back(m_inFlight.front());
        m_inFlight.pop_front();
    }
    if (m_recording)
        m_record.seenUntilNs = now;
    // Follows the command at once; delay and jitter show only in the recorded changes.
    return m_raised && wired;
}
