#pragma once

#include "matchange.h"

#include <QtGlobal>

#include <optional>

// A change of the mat as a measuring loop takes it.
struct TakenChange
{
    bool pressed = false;
    qint64 tNs = 0;
    // How much earlier the rule's time may lie: the change happened up to
    // its stamp's uncertainty before it was seen, but never earlier than the
    // ready moment counts for (a change taken at the ready moment is exact).
    qint64 uncertaintyNs = 0;
};

// The one rule for time in the measuring loops: a change is taken at the
// later of (a) the moment the loop became ready to look - its start, or the
// nominal end of its debounce wait (the taken change's stamp plus the
// debounce time, whenever the loop really got round to it) - and (b) the
// stamp of the change itself.
//
// So a loop held up by a modal window or a busy machine takes the changes
// that happened meanwhile afterwards, in order, with their own times; and a
// phase shorter than the debounce time still ends at the end of the wait.
class DebouncedChanges
{
public:
    // Reads `record` as the mat fills it; the loop is ready from `readyNs`.
    DebouncedChanges(const MatRecord& record, qint64 readyNs);

    // The loop looks again from `readyNs` on.
    void setReady(qint64 readyNs) { m_readyNs = readyNs; }
    qint64 readyNs() const { return m_readyNs; }

    // The next change away from `loopPressed` (the state the loop believes
    // the mat is in), if what has been read so far decides it. A change
    // taken at the ready moment needs the mat read up to that moment.
    std::optional<TakenChange> next(bool loopPressed);

private:
    const MatRecord& m_record;
    qint64 m_readyNs;
    size_t m_cursor = 0;
    bool m_state; // the mat's state after the changes before m_cursor
};
