/*
 * Turns a table into line-based text and back. Writing puts out both counts and then the cells
 * column by column, and hands the bytes to an atomic file write. Reading goes through stages that
 * each may refuse the file: a size-limited load, the two count lines, then the limits of a series
 * table. Only after these are the cells filled into a separate grid, which replaces the caller's
 * table in one assignment at the end.
 */
#include "valuesfile.h"

#include "atomicfile.h"
#include "seriestable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <vector>

QByteArray ValuesFileText(const StringGrid& table)
{
    const QByteArray newline("\r\n");
    QByteArray text;
    text += QByteArray::number(table.columnCount()) + newline;
    text += QByteArray::number(table.rowCount()) + newline;
    for (int column = 0; column < table.columnCount(); ++column) {
        for (int row = 0; row < table.rowCount(); ++row)
            text += table.cell(column, row).toUtf8() + newline;
    }
    return text;
}

bool WriteValuesFile(const StringGrid& table, const QString& path, QString* errorMessage)
{
    return WriteFileAtomically(path, ValuesFileText(table), errorMessage);
}

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(SeriesFiles)
};

// Where each line of a file starts and ends; a line ends at CR LF, LF or CR.
std::vector<std::pair<qsizetype, qsizetype>> splitLines(const QByteArray& data, qsizetype maxLines)
{
    // Each pair holds the start and the length of a line, without its line end. A line end at the
    // very end of the data adds no empty line after it, while a last line without one still
    // counts.
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    qsizetype start = 0;
    const qsizetype size = data.size();
    while (start < size && qsizetype(lines.size()) < maxLines) {
        qsizetype end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        lines.emplace_back(start, end - start);
        // CR LF is one line end; taken as two, it would put an empty line after each real one. For
        // "a", CR LF, "b" the pairs are (0, 1) and (3, 1).
        if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

enum class CountResult
{
    Ok,
    NotANumber,
    TooLarge
};

// A count line: decimal digits only (surrounding blanks allowed); empty is 0.
CountResult parseCount(QByteArrayView line, int& count)
{
    const QByteArrayView text = line.trimmed();
    count = 0;
    if (text.isEmpty())
        return CountResult::Ok;
    for (char c : text) {
        if (c < '0' || c > '9')
            return CountResult::NotANumber;
    }
    qint64 value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        // Checked after each digit, so value cannot overflow however many digits follow, and the
        // result fits an int. 1000000000 itself still passes.
        if (value > 1'000'000'000)
            return CountResult::TooLarge;
    }
    count = int(value);
    return CountResult::Ok;
}

} // namespace

bool ReadValuesFile(StringGrid& table, const QString& path, QString* errorMessage)
{
    const QString name = QDir::toNativeSeparators(path);
    // Returns false in every case, so a refusal is a single return statement. The caller may pass
    // no errorMessage.
    auto fail = [&](const QString& text) {
        if (errorMessage)
            *errorMessage = text;
        return false;
    };
    auto notSeries = [&](const QString& reason) {
        return fail(Texts::tr("Die Datei „%1“ ist keine Wertedatei einer Serienmessung: %2")
                        .arg(name, reason));
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Texts::tr("Die Datei „%1“ kann nicht geöffnet werden: %2")
                        .arg(name, file.errorString()));
    if (file.size() > ValuesFileMaxBytes)
        return notSeries(
            Texts::tr("Sie ist größer als %1 MB.").arg(ValuesFileMaxBytes / (1024 * 1024)));
    // One byte more than allowed reveals a file that grew or lied about its size.
    // Read in steps: a single read of that size would reserve it up front.
    QByteArray data;
    while (data.size() <= ValuesFileMaxBytes) {
        // Once exactly 16777216 bytes are in, the request shrinks to 1 byte. If that byte arrives,
        // the loop ends and the size check below refuses the file.
        const QByteArray chunk =
            file.read(qMin<qint64>(64 * 1024, ValuesFileMaxBytes + 1 - data.size()));
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    // An empty chunk means either the end of the file or a read error; only the error state tells
    // them apart.
    if (file.error() != QFileDevice::NoError)
        return fail(Texts::tr("Die Datei „%1“ kann nicht gelesen werden: %2")
                        .arg(name, file.errorString()));
    if (data.size() > ValuesFileMaxBytes)
        return notSeries(
            Texts::tr("Sie ist größer als %1 MB.").arg(ValuesFileMaxBytes / (1024 * 1024)));

    // Both counts are checked before they size anything.
    const auto head = splitLines(data, 2);
    int counts[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // A missing line is passed on as an empty one and counts as 0, so an empty file is refused
        // for having 0 columns.
        const QByteArrayView line = i < int(head.size())
                                        ? QByteArrayView(data).sliced(head[i].first, head[i].second)
                                        : QByteArrayView();
        switch (parseCount(line, counts[i])) {
        case CountResult::Ok:
            break;
        case CountResult::NotANumber:
            return notSeries(
                i == 0 ? Texts::tr("Die Spaltenzahl in Zeile 1 ist keine Zahl ohne Vorzeichen.")
                       : Texts::tr("Die Zeilenzahl in Zeile 2 ist keine Zahl ohne Vorzeichen."));
        case CountResult::TooLarge:
            return notSeries(i == 0 ? Texts::tr("Die Spaltenzahl in Zeile 1 ist zu groß.")
                                    : Texts::tr("Die Zeilenzahl in Zeile 2 ist zu groß."));
        }
    }
    const int columns = counts[0];
    const int rows = counts[1];
    if (columns != SeriesTableColumns)
        return notSeries(
            Texts::tr("Sie hat %1 Spalten statt %2.").arg(columns).arg(SeriesTableColumns));
    if (rows < 1)
        return notSeries(Texts::tr("Ihr fehlt die Kopfzeile."));
    // The row count and its limit include the header row, hence the - 1 in both numbers of the
    // message.
    if (rows > SeriesTableMaxRows)
        return notSeries(Texts::tr("Sie hat %1 Datenzeilen; eine Serie hat höchstens %2 (%3 "
                                   "Sprünge und der letzte Kontakt).")
                             .arg(rows - 1)
                             .arg(SeriesTableMaxRows - 1)
                             .arg(SeriesCapacity));

    const qsizetype cellCount = qsizetype(columns) * rows;
    // Splitting stops at the last line needed: 4 columns of 3 rows take 2 + 12 = 14 lines, and
    // whatever follows is not scanned.
    const auto lines = splitLines(data, 2 + cellCount);
    StringGrid loaded(columns, rows);
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            // Skips the two count lines and the full columns before this one: with 3 rows, cell
            // (2, 1) is at index 2 + 2 * 3 + 1 = 9.
            const qsizetype index = 2 + qsizetype(column) * rows + row;
            // Leaves only the inner loop; later columns stop at their first row. The cells not
            // reached keep the empty text they were created with.
            if (index >= qsizetype(lines.size()))
                break;
            const auto [start, length] = lines[size_t(index)];
            loaded.setCell(column, row, QString::fromUtf8(data.constData() + start, length));
        }
    }
    // A listener of the table sees one reset here, and none of the single cells, as loaded has no
    // listener.
    table.assign(loaded);
    return true;
}
