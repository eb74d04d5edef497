#pragma once

#include <QtGlobal>

#include <limits>
#include <utility>
#include <vector>

// The mat's two wires as the adapter's CTS sees them: while the switch is
// closed (someone on the mat) or the wires are bridged, CTS follows RTS, and
// RTS raised reads as pressed; with the switch open CTS reads free whatever
// RTS does. Keeps the moments of the RTS changes, so a sample taken before a
// change still has the old level. A delay (and a jitter cycled over the
// changes) makes CTS follow later, as a slow path would.
//
// Nothing here locks: the simulated mat and the emulated adapter hold it
// behind their own mutex.
class RtsCtsLoop
{
public:
    // From `nowNs` on the wires are bridged (or no longer).
    void setBridged(bool bridged, qint64 nowNs);
    bool bridgedAt(qint64 ns) const;
    // CTS follows each later RTS change after `delayNs` plus the next of `jitterNs`.
    void setDelay(qint64 delayNs, std::vector<qint64> jitterNs = {});
    // RTS was set at `nowNs`; a level it had already is no change.
    void rtsChanged(bool raised, qint64 nowNs);
    // RTS as it reaches CTS at `ns`: raised until the first lowering arrives.
    bool rtsRaisedAt(qint64 ns) const;
    // The state CTS reads at `ns` with the switch open or closed then.
    bool pressedAt(bool switchClosed, qint64 ns) const
    {
        return (switchClosed || bridgedAt(ns)) && rtsRaisedAt(ns);
    }
    // RTS raised again and its past forgotten (the adapter was closed).
    void reset();

private:
    static constexpr size_t KeptChanges = 4096;
    bool m_raisedBefore = true;                      // before the oldest change kept
    bool m_raised = true;                            // as last set
    std::vector<std::pair<qint64, bool>> m_arrivals; // when each change reaches CTS
    qint64 m_bridgedFromNs = std::numeric_limits<qint64>::max();
    qint64 m_bridgedUntilNs = std::numeric_limits<qint64>::max();
    qint64 m_delayNs = 0;
    std::vector<qint64> m_jitterNs;
    size_t m_nextJitter = 0;
};
