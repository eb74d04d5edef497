// Time, page count and size of the PDF report of a series: a generated one
// of N jumps, or one loaded from a values file. With --pdf FILE the report
// is kept there to be looked at (e.g. pdftoppm -png -r 60 FILE page).
//
//   bench_report [--jumps N | --values FILE] [--pdf FILE] [--athlete NAME] [--locale NAME]

#include "seriesreportpainter.h"
#include "seriestable.h"
#include "valuesfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Contacts 0.15-0.30 s, flights 0.35-0.55 s; the table as the series page fills it.
void fillSeries(SeriesStore& store, StringGrid& table, int jumps)
{
    // The fixed seed gives the same series for the same number of jumps, which keeps runs
    // comparable.
    QRandomGenerator random(20261217);
    store.ClearSeries();
    table.setColumnCount(SeriesTableColumns);
    ResetSeriesTable(table);
    // Row 0 stays free of jumps, rows 1 to `jumps` hold them and one more row takes the closing
    // contact: 3 jumps need 5 rows, the last being row 4.
    table.setRowCount(jumps + 2);
    PrepareSeriesTable(table);
    for (int i = 1; i <= jumps; ++i) {
        // bounded(150) yields 0 to 149, so contacts run from 0.150 to 0.299 s in whole
        // milliseconds. The store is filled from index 1, like the table rows.
        store.SeriesContact[i] = 0.15L + random.bounded(150) / 1000.0L;
        store.SeriesFlight[i] = 0.35L + random.bounded(200) / 1000.0L;
        // Centimetres from the flight time: 0.4 s gives 0.16 * 981 / 8 = 19.62.
        store.SeriesHeight[i] = store.SeriesFlight[i] * store.SeriesFlight[i] * 981 / 8;
        table.setCell(1, i, formatSeriesTime(store.SeriesContact[i]));
        table.setCell(2, i, formatSeriesTime(store.SeriesFlight[i]));
        table.setCell(3, i, formatSeriesHeight(store.SeriesHeight[i]));
    }
    // A contact with no flight after it. It stands in the table only; SeriesCount does not include
    // it.
    table.setCell(1, jumps + 1, formatSeriesTime(0.2L));
    store.SeriesCount = jumps;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int jumps = SeriesCapacity;
    QString values, pdf, athlete;
    const QStringList args = app.arguments();
    // Stops one short of the end so that a value always follows; a flag in last place is ignored.
    // A jump count that is no number becomes 0 and is clamped to 1.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--jumps"))
            jumps = std::clamp(args[i + 1].toInt(), 1, SeriesCapacity);
        else if (args[i] == QLatin1String("--values"))
            values = args[i + 1];
        else if (args[i] == QLatin1String("--pdf"))
            pdf = args[i + 1];
        else if (args[i] == QLatin1String("--athlete"))
            athlete = args[i + 1];
        else if (args[i] == QLatin1String("--locale"))
            QLocale::setDefault(QLocale(args[i + 1]));
    }

    // The report is built from both, so they must describe the same series: fillSeries writes them
    // together, while a values file fills the table first and the store is then loaded from it.
    SeriesStore store;
    StringGrid table;
    if (values.isEmpty()) {
        fillSeries(store, table, jumps);
    } else {
        QString error;
        if (!ReadValuesFile(table, values, &error) || !LoadSeriesFromTable(table, store)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    QTemporaryDir scratch;
    // Without --pdf the report goes into the scratch folder, which is removed when main ends; its
    // size is read before that.
    if (pdf.isEmpty())
        pdf = scratch.filePath(QStringLiteral("bericht.pdf"));

    // Set once outside the loop, so each run builds its report from the same input, including the
    // creation time.
    SeriesReportInput input;
    input.createdAt = QDateTime::currentDateTime();
    input.athlete = athlete;
    input.debounceMs = 100;
    input.seriesSeconds = 30;

    const int runs = 5;
    std::vector<qint64> samples;
    QElapsedTimer timer;
    // Each sample covers building the report and writing the PDF. The runs share one path, so the
    // last file is the one whose size is printed.
    for (int r = 0; r < runs; ++r) {
        timer.start();
        const SeriesReport report = buildSeriesReport(store, table, input);
        QString error;
        if (!writeSeriesReportPdf(report, pdf, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        samples.push_back(timer.nsecsElapsed());
    }
    std::sort(samples.begin(), samples.end());
    const SeriesReport report = buildSeriesReport(store, table, input);
    // Serves only to divide the table into pages, with its own file so that the finished PDF stays
    // untouched. Layout and resolution are set before tablePages gets it.
    QPdfWriter probe(scratch.filePath(QStringLiteral("probe.pdf")));
    probe.setPageLayout(seriesReportPageLayout());
    probe.setResolution(600);
    const qsizetype pages = SeriesReportPainter(report).tablePages(probe).size();
    std::printf("series of %d jumps, %lld table rows: %lld pages, %lld bytes\n", store.SeriesCount,
                qlonglong(report.tableRows.size()), qlonglong(pages),
                qlonglong(QFileInfo(pdf).size()));
    // With 5 sorted samples, index 2 is the true middle and the last one the maximum. Nanoseconds
    // / 1e6 are milliseconds: 12 500 000 prints as 12.5.
    std::printf("report as PDF: median %.1f ms, max %.1f ms (%d runs)\n",
                samples[samples.size() / 2] / 1e6, samples.back() / 1e6, runs);
    return 0;
}
