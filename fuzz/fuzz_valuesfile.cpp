// Fuzzes the values-file reader: any bytes as a values file. The reader must
// refuse or load them without touching memory it does not own or allocating
// by a count it has not checked; a table it loads must survive writing and
// reading it again, and loading it into the series store.
#include "seriestable.h"
#include "stringgrid.h"
#include "valuesfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* scratch = nullptr;

void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    scratch = new QTemporaryDir;
    if (!scratch->isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratch->filePath(QStringLiteral("serie.txt"));
    writeFile(path, data, size);

    StringGrid table(2, 3);
    table.setCell(1, 1, QStringLiteral("vorher"));
    const StringGrid before = table;
    QString message;
    if (!ReadValuesFile(table, path, &message)) {
        // A refused file leaves the table as it was and says why.
        if (!(table == before) || message.isEmpty())
            std::abort();
        return 0;
    }
    if (table.columnCount() != SeriesTableColumns || table.rowCount() < 1 || table.rowCount() > SeriesTableMaxRows)
        std::abort();

    // What was loaded is written back and reads as the same table.
    const QByteArray written = ValuesFileText(table);
    writeFile(path, reinterpret_cast<const uint8_t*>(written.constData()), size_t(written.size()));
    StringGrid again;
    if (!ReadValuesFile(again, path, &message) || !(again == table))
        std::abort();

    SeriesStore store;
    if (!LoadSeriesFromTable(table, store) || store.SeriesCount != table.rowCount() - 2)
        std::abort();
    return 0;
}
