#pragma once

#include "historyrecords.h"
#include "matchange.h"
#include "seriesstore.h"
#include "stringgrid.h"

// The jumps 1..SeriesCount of the store.
QList<JumpRecord> JumpsFromStore(const SeriesStore& store);

// A measurement's raw changes as kept: times since the recording began.
QList<RawChange> RawChangesFromRecord(const MatRecord& record);

// Puts a kept series back as the series page holds a loaded one: the table
// with its header row, one row per jump and an empty last contact row (as a
// measured series ends), and the store with the exact kept values.
// More jumps than the store holds are cut at its capacity.
void LoadSeriesRecord(const QList<JumpRecord>& jumps, StringGrid& table, SeriesStore& store);
