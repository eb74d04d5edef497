#pragma once

#include "historyrecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A cell that a spreadsheet would take for a formula (it begins with "=",
// "+", "-", "@", a tab or a carriage return, as a name from a server may)
// gets a leading apostrophe, so it is shown as text and never run. The same
// holds after every character a spreadsheet may split cells or lines on
// (",", ";", tab, line breaks) inside the text, and after blanks there, so
// the cell stays harmless whatever separator the spreadsheet picks. Numbers
// stay numbers.
QString SpreadsheetSafeCell(const QString& cell);
// A line of the exports for spreadsheets: each cell made formula-safe, then
// written as the series CSV file writes it, except that a cell holding a
// ";" is quoted as well (a spreadsheet that splits on ";" keeps it whole).
QString SpreadsheetCsvLine(const QStringList& cells);

// One measurement with the name of its athlete (empty: none) for the export.
struct ExportedMeasurement
{
    QString athleteName;
    MeasurementRecord record;
};

// The measurements as CSV, one line per jump after a header line: athlete,
// date and time (local, yyyy-MM-dd HH:mm:ss), kind, jump number, contact
// time and flight time in seconds with 3 decimals, height in centimetres
// with 1 decimal, then the kind of jump of a single jump ("Freier Sprung",
// ...), a drop jump's fall height in cm, "gültig" or "ungültig", and how
// far the line's least sure time may be off in ms (empty: unknown). A
// single jump gives one line, a contact one line without
// flight and height, a series without jumps one line without values. Cells
// are written by SpreadsheetCsvLine; CR LF, UTF-8.
QByteArray HistoryCsvText(const QList<ExportedMeasurement>& measurements);
// Writes that text, replacing any file at `path` in one step. On failure:
// false, a German message, any previous file kept whole.
bool WriteHistoryCsvFile(const QList<ExportedMeasurement>& measurements, const QString& path,
                         QString* errorMessage);
