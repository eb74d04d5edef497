#pragma once

#include "historyrecords.h"
#include "matchange.h"
#include "seriesstore.h"
#include "stringgrid.h"

// The jumps 1..SeriesCount of the store.
QList<JumpRecord> JumpsFromStore(const SeriesStore& store);
// The contact after the last jump (the table's last row), in seconds; 0 when
// it has no contact time (stopped on the mat) or lies past the store.
double FinalContactFromStore(const SeriesStore& store);

// A measurement's raw changes as kept: times since the recording began.
QList<RawChange> RawChangesFromRecord(const MatRecord& record);
// Kept raw changes back as a record that began at 0. The state at the start
// is not kept: a first change that is a release means the mat was pressed.
MatRecord RecordFromRawChanges(const QList<RawChange>& changes);
// The moment a series loop takes as the first contact in such a record: the
// start when the mat was pressed then, else the first press (0 without one).
qint64 FirstContactInRecord(const MatRecord& record);

// Puts a kept series back as it was measured: the table with its header row
// (corner cell empty), one row per jump and the last contact's row with its
// contact time (empty when 0), and the store with the exact kept values,
// the last contact included. More jumps than the store holds are cut at its
// capacity.
void LoadSeriesRecord(const QList<JumpRecord>& jumps, double finalContact, StringGrid& table,
                      SeriesStore& store);
