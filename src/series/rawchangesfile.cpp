/*
 * Formats the recorded changes of a mat as CSV text and writes it in one step.
 */
#include "rawchangesfile.h"

#include "atomicfile.h"
#include "csvfile.h"
#include "numberformat.h"

QByteArray RawChangesCsvText(const MatRecord& record, qint64 referenceNs)
{
    // The header goes through CsvLine too, so captions with a space are quoted.
    QString text = CsvLine({QStringLiteral("Zeit [s]"), QStringLiteral("Kontakt"),
                            QStringLiteral("Unsicherheit [ms]")}) +
                   QStringLiteral("\r\n");
    for (const MatChange& change : record.changes) {
        // Subtracting whole nanoseconds first keeps full precision: 215000000 ns after the
        // reference become 0.215 s. A change before it gets a negative time.
        const long double seconds = static_cast<long double>(change.tNs - referenceNs) / 1e9L;
        const long double uncertaintyMs = static_cast<long double>(change.uncertaintyNs) / 1e6L;
        text += CsvLine({formatFixed(seconds, 6),
                         change.pressed ? QStringLiteral("1") : QStringLiteral("0"),
                         formatFixed(uncertaintyMs, 3)}) +
                QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

bool WriteRawChangesFile(const MatRecord& record, qint64 referenceNs, const QString& path,
                         QString* errorMessage)
{
    return WriteFileAtomically(path, RawChangesCsvText(record, referenceNs), errorMessage);
}
