#pragma once

#include "matchange.h"

#include <QByteArray>
#include <QString>

// The raw changes of a measurement as a CSV file: a header row, then one row
// per change in the order read - the time in seconds since `referenceNs`
// (the series' first contact) with 6 decimals, the state (1 on the mat, 0
// off) and the stamp's uncertainty in milliseconds with 3 decimals. Numbers
// use the locale's decimal separator, quoted as in the CSV file of the table;
// lines end with CR LF; UTF-8 without byte-order mark.
QByteArray RawChangesCsvText(const MatRecord& record, qint64 referenceNs);
// Writes them, replacing any file at `path` in one step. On failure: false,
// a German message, any previous file kept whole.
bool WriteRawChangesFile(const MatRecord& record, qint64 referenceNs, const QString& path,
                         QString* errorMessage);
