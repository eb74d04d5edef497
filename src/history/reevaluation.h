#pragma once

#include "historyrecords.h"

#include <optional>

// A single jump or series evaluated again from its kept raw changes with
// the debounce time `prellMs`, by the measuring loop itself: the record
// with the new values, jumps and debounce time; id, athlete, time, kind and
// raw changes as they were. Nothing for a contact, for a measurement
// without raw changes, while a measurement runs, and for a single jump whose
// kept changes end before the new evaluation finds its landing (they end
// with the landing that ended the measurement).
std::optional<MeasurementRecord> EvaluatedAgain(const MeasurementRecord& record, qint32 prellMs);
