// Fuzzes the values-file reader: any bytes as a values file. The reader must
// refuse or load them without touching memory it does not own or allocating
// by a count it has not checked; a table it loads must survive writing and
// reading it again, and loading it into the series store; the graph page's
// axis arithmetic on the loaded values must stay defined and give finite
// ranges (UndefinedBehaviorSanitizer checks every conversion on the way).
#include "graphview.h"
#include "seriestable.h"
#include "stringgrid.h"
#include "valuesfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* scratch = nullptr;

void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

using Quantity = std::array<long double, SeriesCapacity + 1>;

// The value axis of one view: the quantities it draws, as lines or as bars.
void checkValueAxis(const SeriesStore& store, std::initializer_list<const Quantity*> quantities,
                    bool bars)
{
    ValueExtent extent;
    const int count = std::min<int>(store.SeriesCount, SeriesCapacity);
    for (const Quantity* quantity : quantities)
        for (int i = 1; i <= count; ++i)
            extent.include(double((*quantity)[i]));
    const NiceAxisRange r = graphValueAxis(extent, bars);
    if (!std::isfinite(r.min) || !std::isfinite(r.max) || !(r.max > r.min) || r.tickCount < 2 ||
        r.decimals < 0)
        std::abort();
}

void checkGraph(const SeriesStore& store)
{
    checkValueAxis(store, {&store.SeriesContact, &store.SeriesFlight}, false); // LinieKoFl
    checkValueAxis(store, {&store.SeriesContact, &store.SeriesHeight}, false); // LinieKoHo
    checkValueAxis(store, {&store.SeriesHeight}, true);                        // BarHoehe
    checkValueAxis(store, {&store.SeriesFlight}, true);                        // BarFZeit
    checkValueAxis(store, {&store.SeriesContact}, true);                       // BarKZeit
    if (jumpTickInterval(std::max(1, store.SeriesCount)) < 1)
        std::abort();
    // The cursor over the first, a middle and the last jump, at a value of the jump itself.
    const int count = std::min<int>(store.SeriesCount, SeriesCapacity);
    if (count < 1)
        return;
    for (const int jump : {1, (count + 1) / 2, count}) {
        for (qint32 view = LinieKoFl; view <= BarKZeit; ++view) {
            const auto reading = readCursor(store, view, jump, double(store.SeriesFlight[jump]));
            if (!reading || reading->jump != jump)
                std::abort();
            if (jump == count)
                formatCursorValue(reading->value);
        }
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
    if (table.columnCount() != SeriesTableColumns || table.rowCount() < 1 ||
        table.rowCount() > SeriesTableMaxRows)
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
    checkGraph(store);
    return 0;
}
