#pragma once

#include "stringgrid.h"

#include <QByteArray>
#include <QString>

// The values text file: the column count, the row count, then every cell's
// text in column-major order, one line each; UTF-8 without byte-order mark,
// CR LF after every line.
QByteArray ValuesFileText(const StringGrid& table);

// Writes the table as a values file, replacing any file at `path` in one
// step. On failure: false, a German message, any previous file kept whole.
bool WriteValuesFile(const StringGrid& table, const QString& path, QString* errorMessage);

// The largest values file read at all; a series table of 1000 jumps takes
// some 30 KB.
inline constexpr qint64 ValuesFileMaxBytes = 16 * 1024 * 1024;

// Reads a values file of the series table into `table`. The whole file is
// read and checked first; the table is replaced only when it describes a
// series table: both counts plain non-negative decimal numbers (an empty or
// missing count line reads as 0), 4 columns, a header row and at most 1001
// data rows. Missing cell lines at the end read as empty texts, extra lines
// are ignored, and a line is read whole however long. Lines may end with
// CR LF, LF or CR. Otherwise: false, a German message, `table` unchanged.
bool ReadValuesFile(StringGrid& table, const QString& path, QString* errorMessage);
