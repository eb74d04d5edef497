/*
 * Replays a record's kept raw changes with another debounce time and returns a copy whose measured
 * values come from that replay. A single jump takes its values straight from the replay's result;
 * a series goes through a SeriesStore, from which the jumps and the final contact are read back.
 */
#include "reevaluation.h"

#include "replay.h"
#include "seriesrecord.h"
#include "seriesstore.h"

#include <memory>

std::optional<MeasurementRecord> EvaluatedAgain(const MeasurementRecord& record, qint32 prellMs)
{
    if (record.kind == MeasurementKind::Contact || record.rawChanges.isEmpty())
        return std::nullopt;
    const MatRecord changes = RecordFromRawChanges(record.rawChanges);
    MeasurementRecord result = record;
    // Set together with the new values, so the record names the debounce time that produced them.
    result.prellSerie = prellMs;
    if (record.kind == MeasurementKind::SingleJump) {
        const std::optional<SingleJumpResults> jump =
            ReplaySingleJump(changes, record.jumpKind, prellMs);
        // Without a landing among the kept changes the jump stays undecided.
        if (!jump || !jump->complete)
            return std::nullopt;
        result.contactTime = double(jump->contactTime);
        result.flightTime = double(jump->flightTime);
        result.height = double(jump->height);
        result.eka = double(jump->eka);
        result.contactUncertaintyNs = jump->contactUncertaintyNs;
        result.flightUncertaintyNs = jump->flightUncertaintyNs;
        return result;
    }
    // Three arrays of 1001 long doubles: not for the stack.
    auto store = std::make_unique<SeriesStore>();
    // zeitSerie stays the record's own; the store is read only after a successful replay.
    if (!ReplaySeries(changes, prellMs, record.zeitSerie, *store))
        return std::nullopt;
    result.jumps = JumpsFromStore(*store);
    result.contactTime = FinalContactFromStore(*store);
    return result;
}
