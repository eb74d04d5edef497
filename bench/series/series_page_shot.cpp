// Runs a simulated series from a mat script through the series page (in
// simulated time) and saves a picture of the page.
//
//   series_page_shot <script> <picture.png> [series seconds] [files stem]
//
// With a files stem, the table is also saved as <stem>.txt and <stem>.csv.

#include "appsettings.h"
#include "csvfile.h"
#include "graphpage.h"
#include "seriesbenchsupport.h"
#include "seriespage.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "valuesfile.h"

#include <QApplication>
#include <QLocale>
#include <QPixmap>

int main(int argc, char** argv)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    // Checked after QApplication was built, which removes the options it knows, such as -platform,
    // from argc and argv.
    if (argc < 3) {
        std::fprintf(stderr, "usage: series_page_shot <script> <picture.png> [series seconds]\n");
        return 2;
    }
    MatScript script;
    if (!loadMatScript(QString::fromLocal8Bit(argv[1]), script))
        return 1;

    SimulatedTime time;
    SimulatedCounter counter(time);
    Stopwatch stopwatch(counter);
    SimulatedEventWait wait(time);
    ScriptedMat mat(time);
    // Fills the mat before the series starts. After the script's last phase the mat is left free.
    scriptToMat(script, mat);
    AppSettings settings;
    settings.ZeitSerie = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 30;
    SeriesStore store;
    SeriesStatistics statistics;
    PrintingReport report;
    GraphPage graph(settings, store, statistics, report);
    graph.prepareAtStart();
    SeriesPage page(settings, mat, stopwatch, wait, store, graph, report);
    page.prepareTable();
    page.setSeriesStopRequested(true);
    page.resize(page.minimumSize());
    page.show();
    QApplication::processEvents();

    // A second picture while the series runs, in the air after a take-off.
    const QString running = QString::fromLocal8Bit(argv[2]).replace(QLatin1String(".png"),
                                                                    QLatin1String("-laufend.png"));
    // Stands if the loop finds no suitable flight.
    qint64 runningAt = sToNs(15);
    // Takes the first flight that starts after 15 s and lasts more than 300 ms, and aims at its
    // middle: one starting at 16.0 s and lasting 0.4 s gives 16.2 s.
    for (const MatScript::Phase& phase : script.phases()) {
        if (!phase.pressed && phase.startNs > sToNs(15) && phase.durationNs > msToNs(300)) {
            runningAt = phase.startNs + phase.durationNs / 2;
            break;
        }
    }
    // Has to be registered before the click, which runs the whole series. The callback then grabs
    // the page in mid-series, when simulated time gets there.
    time.at(runningAt, [&] { page.grab().save(running); });
    page.BitBtnStartSerieClick();
    // Lets updates still queued at the end of the series take effect before the page is grabbed.
    QApplication::processEvents();
    const QPixmap picture = page.grab();
    if (!picture.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot save %s\n", argv[2]);
        return 1;
    }
    if (argc > 4) {
        const QString stem = QString::fromLocal8Bit(argv[4]);
        QString error;
        // The CSV file is tried only if the values file was written, so `error` belongs to the
        // first step that failed.
        if (!WriteValuesFile(page.table(), stem + QStringLiteral(".txt"), &error) ||
            !WriteCsvFile(page.table(), stem + QStringLiteral(".csv"), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("%d jumps, %d table rows, page %dx%d\n", store.SeriesCount, page.table().rowCount(),
                picture.width(), picture.height());
    // An empty name matches all children. Only direct ones are listed, so the positions are
    // relative to the page itself.
    for (QWidget* child : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect r = child->geometry();
        std::printf("  %-18s %3d,%3d  %3d x %3d\n", qPrintable(child->objectName()), r.x(), r.y(),
                    r.width(), r.height());
    }
    return 0;
}
