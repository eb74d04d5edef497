/*
 * Walks the record once with a cursor: changes up to the ready moment merge into one state, later
 * ones are examined singly.
 */
#include "debouncedchanges.h"

#include <algorithm>

DebouncedChanges::DebouncedChanges(const MatRecord& record, qint64 readyNs)
    : m_record(record), m_readyNs(readyNs), m_state(record.initialPressed)
{
}

std::optional<TakenChange> DebouncedChanges::next(bool loopPressed)
{
    // The state at the ready moment is known only once the mat was read up to it.
    if (m_record.seenUntilNs < m_readyNs)
        return std::nullopt;
    const std::vector<MatChange>& changes = m_record.changes;
    // A press and its release both inside the wait cancel out here.
    while (m_cursor < changes.size() && changes[m_cursor].tNs <= m_readyNs)
        m_state = changes[m_cursor++].pressed;
    if (m_state != loopPressed)
        return TakenChange{m_state, m_readyNs};
    while (m_cursor < changes.size()) {
        const MatChange& change = changes[m_cursor++];
        m_state = change.pressed;
        // Ready at 100 ns, a change at 103 ns with uncertainty 5 gets 3.
        if (change.pressed != loopPressed)
            return TakenChange{change.pressed, change.tNs,
                               std::min(change.uncertaintyNs, change.tNs - m_readyNs)};
    }
    return std::nullopt;
}
