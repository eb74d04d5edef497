/*
 * Builds CSV text in steps, from cell to line to whole table, and hands the bytes on to be written
 * in one go.
 */
#include "csvfile.h"

#include "atomicfile.h"

QString CsvCell(const QString& text)
{
    bool quote = false;
    for (QChar c : text) {
        // Character 32 is the space. A decimal comma needs quotes too: 0,215 becomes "0,215".
        if (c.unicode() <= 32 || c == QLatin1Char('"') || c == QLatin1Char(',')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the enclosing ones are added, or those would be doubled as
    // well.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvLine(const QStringList& cells)
{
    QStringList written;
    written.reserve(cells.size());
    for (const QString& cell : cells)
        written.append(CsvCell(cell));
    return written.join(QLatin1Char(','));
}

QByteArray CsvText(const StringGrid& table)
{
    QByteArray text;
    for (int row = 0; row < table.rowCount(); ++row)
        text += CsvLine(table.row(row)).toUtf8() + "\r\n";
    return text;
}

bool WriteCsvFile(const StringGrid& table, const QString& path, QString* errorMessage)
{
    return WriteFileAtomically(path, CsvText(table), errorMessage);
}
