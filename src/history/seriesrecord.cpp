/*
 * Converts a series and its mat changes between the forms used while measuring (SeriesStore,
 * MatRecord, table) and the kept ones (JumpRecord, RawChange). JumpsFromStore and
 * FinalContactFromStore read a store out; LoadSeriesRecord does the reverse and fills table and
 * store together. The store counts jumps from 1 and the lists count from 0, so indices shift by
 * one between them.
 */
#include "seriesrecord.h"

#include "seriestable.h"

QList<JumpRecord> JumpsFromStore(const SeriesStore& store)
{
    QList<JumpRecord> jumps;
    // A SeriesCount above the capacity is cut to it; a negative one gives an empty list.
    const int count = std::min<int>(store.SeriesCount, SeriesCapacity);
    jumps.reserve(std::max(0, count));
    for (int i = 1; i <= count; ++i)
        jumps.append({double(store.SeriesContact[i]), double(store.SeriesFlight[i]),
                      double(store.SeriesHeight[i]), store.SeriesContactUncertainty[i],
                      store.SeriesFlightUncertainty[i]});
    return jumps;
}

double FinalContactFromStore(const SeriesStore& store)
{
    // After 3 jumps the final contact sits at index 4; a full store has no such entry and gives 0.
    const int last = store.SeriesCount + 1;
    if (last < 1 || last > SeriesCapacity)
        return 0;
    return double(store.SeriesContact[last]);
}

QList<RawChange> RawChangesFromRecord(const MatRecord& record)
{
    QList<RawChange> changes;
    changes.reserve(qsizetype(record.changes.size()));
    // A change at 5200 in a recording begun at 5000 is kept as 200.
    for (const MatChange& change : record.changes)
        changes.append({change.pressed, change.tNs - record.startNs, change.uncertaintyNs});
    return changes;
}

MatRecord RecordFromRawChanges(const QList<RawChange>& changes)
{
    MatRecord record;
    record.initialPressed = !changes.isEmpty() && !changes.first().pressed;
    record.changes.reserve(size_t(changes.size()));
    for (const RawChange& change : changes)
        record.changes.push_back({change.pressed, change.timeNs, change.uncertaintyNs});
    // Nothing is known after the last kept change, so the record ends there.
    record.seenUntilNs = changes.isEmpty() ? 0 : changes.last().timeNs;
    return record;
}

qint64 FirstContactInRecord(const MatRecord& record)
{
    if (record.initialPressed)
        return record.startNs;
    for (const MatChange& change : record.changes)
        if (change.pressed)
            return change.tNs;
    return record.startNs;
}

void LoadSeriesRecord(const QList<JumpRecord>& jumps, double finalContact, StringGrid& table,
                      SeriesStore& store)
{
    // The minimum is taken in qsizetype, before narrowing to int.
    const int count = int(std::min<qsizetype>(jumps.size(), SeriesCapacity));
    // Two rows more than jumps, for the header and the final contact: 3 jumps give rows 0 to 4.
    StringGrid loaded(SeriesTableColumns, count + 2);
    for (int column = 1; column < SeriesTableColumns; ++column)
        loaded.setCell(column, 0, seriesHeaderText(column));
    for (int row = 1; row <= count + 1; ++row)
        loaded.setCell(0, row, QString::number(row));
    for (int i = 1; i <= count; ++i) {
        const JumpRecord& jump = jumps[i - 1];
        loaded.setCell(1, i, formatSeriesTime(jump.contactTime));
        loaded.setCell(2, i, formatSeriesTime(jump.flightTime));
        loaded.setCell(3, i, formatSeriesHeight(jump.height));
    }
    // A series that fills the capacity has no place for the final contact, so table and store both
    // go without it.
    if (finalContact > 0 && count < SeriesCapacity)
        loaded.setCell(1, count + 1, formatSeriesTime(finalContact));
    table.assign(loaded);
    // The store is filled from the table first and overwritten with the exact values below; in the
    // other order the rounded ones would remain.
    store.ClearSeries();
    LoadSeriesFromTable(table, store);
    // A measured series shows no count in the corner (a values file does).
    table.setCell(0, 0, QString());
    if (finalContact > 0 && count < SeriesCapacity)
        store.SeriesContact[count + 1] = finalContact;
    // The table shows rounded texts; the store gets the values as measured.
    for (int i = 1; i <= count; ++i) {
        store.SeriesContact[i] = jumps[i - 1].contactTime;
        store.SeriesFlight[i] = jumps[i - 1].flightTime;
        store.SeriesHeight[i] = jumps[i - 1].height;
        store.SeriesContactUncertainty[i] = jumps[i - 1].contactUncertaintyNs;
        store.SeriesFlightUncertainty[i] = jumps[i - 1].flightUncertaintyNs;
    }
}
