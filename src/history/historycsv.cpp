/*
 * Turns measurements into CSV text that a spreadsheet can open without taking a name for a
 * formula. HistoryCsvText builds a header and then lines with the same eleven columns for each
 * kind of measurement, leaving cells empty where a kind has no value. Its data lines pass through
 * SpreadsheetCsvLine, which first protects a cell with SpreadsheetSafeCell and then quotes it.
 * WriteHistoryCsvFile hands the finished text on to be written.
 */
#include "historycsv.h"

#include "atomicfile.h"
#include "csvfile.h"
#include "seriestable.h"

#include "numberformat.h"

#include <QLocale>

#include <algorithm>

namespace {

// The larger of two uncertainties in ms with 3 decimals; empty when neither
// is known (values kept before uncertainties were).
QString UncertaintyCell(qint64 a, qint64 b = UnknownUncertainty)
{
    // The larger value wins, so one known uncertainty is enough beside a negative, unknown one.
    // Nanoseconds become milliseconds: 1500000 and 400000 give 1.5 ms.
    const qint64 worst = std::max(a, b);
    return worst < 0 ? QString() : formatFixed(worst / 1e6L, 3);
}

bool startsFormula(QChar c)
{
    return QStringView(u"=+-@\t\r").contains(c);
}

bool splitsCells(QChar c)
{
    return QStringView(u",;\t\r\n").contains(c);
}

} // namespace

// Puts an apostrophe before a formula character wherever a cell may begin, also after a separator
// inside the text, as a spreadsheet may split there: "=1+1" becomes "'=1+1" and "a;=b" becomes
// "a;'=b".
QString SpreadsheetSafeCell(const QString& cell)
{
    if (cell.isEmpty())
        return cell;
    bool number = false;
    // Numbers in the program's locale or in C notation stay as they are; otherwise the minus of
    // "-5" would get an apostrophe and turn the number into text.
    QLocale().toDouble(cell, &number);
    if (!number)
        QLocale::c().toDouble(cell, &number);
    if (number)
        return cell;
    QString safe;
    safe.reserve(cell.size() + 1);
    bool cellStart = true; // where a spreadsheet may begin a cell
    for (QChar c : cell) {
        // Leading spaces do not end the start of a cell, so " =x" becomes " '=x".
        if (cellStart && c != QLatin1Char(' ')) {
            if (startsFormula(c))
                safe += QLatin1Char('\'');
            cellStart = false;
        }
        safe += c;
        // Checked after the character is added: a tab both starts a formula and splits cells, so
        // what follows it is again at a cell start.
        if (splitsCells(c))
            cellStart = true;
    }
    return safe;
}

QString SpreadsheetCsvLine(const QStringList& cells)
{
    QStringList written;
    written.reserve(cells.size());
    for (const QString& cell : cells) {
        const QString safe = SpreadsheetSafeCell(cell);
        QString quoted = CsvCell(safe);
        // CsvCell left the cell unquoted, but a spreadsheet that splits at semicolons would break
        // "a;b" in two.
        if (quoted == safe && safe.contains(QLatin1Char(';')))
            quoted = QLatin1Char('"') + safe + QLatin1Char('"'); // holds no double quote
        written.append(quoted);
    }
    return written.join(QLatin1Char(','));
}

QByteArray HistoryCsvText(const QList<ExportedMeasurement>& measurements)
{
    QByteArray text =
        CsvLine({QStringLiteral("Athlet"), QStringLiteral("Datum"), QStringLiteral("Art"),
                 QStringLiteral("Sprung"), QStringLiteral("Kontaktzeit"),
                 QStringLiteral("Flugzeit"), QStringLiteral("Höhe"), QStringLiteral("Sprungart"),
                 QStringLiteral("Fallhöhe"), QStringLiteral("Gültigkeit"),
                 QStringLiteral("Unsicherheit_ms")})
            .toUtf8() +
        "\r\n";
    for (const ExportedMeasurement& exported : measurements) {
        const MeasurementRecord& record = exported.record;
        const QStringList head{
            exported.athleteName,
            record.startedUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            MeasurementKindName(record.kind)};
        // Jump kind is filled for single jumps only, and the fall height only when such a jump is
        // a drop jump.
        const bool single = record.kind == MeasurementKind::SingleJump;
        const QStringList tail{
            single ? JumpKindName(record.jumpKind) : QString(),
            single && record.jumpKind == JumpKind::Drop ? QString::number(record.fallHeightCm)
                                                        : QString(),
            record.invalid ? QStringLiteral("ungültig") : QStringLiteral("gültig")};
        // Three head cells, four values, three tail cells and the uncertainty make the eleven of
        // the header; `values` must therefore hold exactly four.
        auto line = [&](const QStringList& values, const QString& uncertainty) {
            text += SpreadsheetCsvLine(head + values + tail + QStringList{uncertainty}).toUtf8() +
                    "\r\n";
        };
        switch (record.kind) {
        case MeasurementKind::SingleJump:
            line({QStringLiteral("1"), formatSeriesTime(record.contactTime),
                  formatSeriesTime(record.flightTime), formatSeriesHeight(record.height)},
                 UncertaintyCell(record.contactUncertaintyNs, record.flightUncertaintyNs));
            break;
        case MeasurementKind::Contact:
            line({QString(), formatSeriesTime(record.contactTime), QString(), QString()},
                 UncertaintyCell(record.contactUncertaintyNs));
            break;
        case MeasurementKind::Series:
            // A series without jumps still gets one line, so the measurement does not vanish from
            // the export; one with three jumps gets three, numbered from 1.
            if (record.jumps.isEmpty())
                line({QString(), QString(), QString(), QString()}, QString());
            for (qsizetype i = 0; i < record.jumps.size(); ++i) {
                const JumpRecord& jump = record.jumps[i];
                line({QString::number(i + 1), formatSeriesTime(jump.contactTime),
                      formatSeriesTime(jump.flightTime), formatSeriesHeight(jump.height)},
                     UncertaintyCell(jump.contactUncertaintyNs, jump.flightUncertaintyNs));
            }
            break;
        }
    }
    return text;
}

bool WriteHistoryCsvFile(const QList<ExportedMeasurement>& measurements, const QString& path,
                         QString* errorMessage)
{
    return WriteFileAtomically(path, HistoryCsvText(measurements), errorMessage);
}
