#pragma once

#include "stringgrid.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A cell as the CSV file holds it: enclosed in double quotes, with every
// double quote doubled, when it contains a character from 0 to 32, a double
// quote or a comma; unchanged otherwise.
QString CsvCell(const QString& text);
// The cells joined by commas.
QString CsvLine(const QStringList& cells);
// One line per table row, header row included, each ended by CR LF; UTF-8
// without byte-order mark.
QByteArray CsvText(const StringGrid& table);
// Writes the table as CSV, replacing any file at `path` in one step.
// On failure: false, a German message, any previous file kept whole.
bool WriteCsvFile(const StringGrid& table, const QString& path, QString* errorMessage);
