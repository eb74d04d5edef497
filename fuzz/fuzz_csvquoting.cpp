// Fuzzes the CSV writer's quoting: the input is split into cells (at NUL
// bytes, read as UTF-8), written as one CSV line and read back with the rules
// other programs use (RFC 4180). Every cell must come back unchanged, and a
// cell is quoted exactly when it holds a character from 0 to 32, a double
// quote or a comma.
#include "csvfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

bool needsQuotes(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() <= 32 || c == QLatin1Char('"') || c == QLatin1Char(','))
            return true;
    }
    return false;
}

// Reads one CSV line: fields separated by commas, a field in double quotes may
// hold commas and line breaks, and a doubled quote inside stands for one.
// Returns false on text that is no valid CSV line.
bool parseCsvLine(const QString& line, QStringList& cells)
{
    cells.clear();
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (;;) {
        QString cell;
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= n)
                    return false; // no closing quote
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        cell += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += line[i++];
            }
            if (i < n && line[i] != QLatin1Char(','))
                return false; // text after the closing quote
        } else {
            while (i < n && line[i] != QLatin1Char(',')) {
                if (line[i] == QLatin1Char('"'))
                    return false; // a bare quote in an unquoted field
                cell += line[i++];
            }
        }
        cells.append(cell);
        if (i >= n)
            return true;
        ++i; // the comma
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList cells;
    for (const QByteArray& part : bytes.split('\0'))
        cells.append(QString::fromUtf8(part));

    for (const QString& cell : cells) {
        const QString written = CsvCell(cell);
        const bool quoted = written.size() >= 2 && written.startsWith(QLatin1Char('"')) && written.endsWith(QLatin1Char('"'));
        if (needsQuotes(cell) != quoted)
            std::abort();
        if (!quoted && written != cell)
            std::abort();
    }

    QStringList read;
    if (!parseCsvLine(CsvLine(cells), read) || read != cells)
        std::abort();
    return 0;
}
