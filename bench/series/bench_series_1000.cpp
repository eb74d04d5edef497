// A full series of 1000 jumps on the series page: how long the end of the
// series takes (table, series chart and graph chart), and saving and loading
// the values file and writing the CSV file. The series itself runs in
// simulated time (a scripted mat), so only the work of the program counts.
//
//   bench_series_1000 [repeats=5]

#include "appsettings.h"
#include "graphpage.h"
#include "seriesbenchsupport.h"
#include "serieschartview.h"
#include "seriespage.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "seriestable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

// Takes the list by value, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values: with 4 values index 2, the third smallest. An empty list gives
// 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    // A count below 1, or text that atoi reads as 0, becomes 1, so the medians at the end have at
    // least one value each.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // "ohne-grafik": a graph chart that takes the points and draws nothing,
    // to tell the series page's share from the graph page's.
    const bool withGraph = !(argc > 2 && QByteArray(argv[2]) == "ohne-grafik");

    SimulatedTime time;
    SimulatedCounter counter(time);
    Stopwatch stopwatch(counter);
    SimulatedEventWait wait(time, 1'000'000);
    ScriptedMat mat(time);
    // 1001 contacts of 0.15 s with flights of 0.35 s: contact 1001 completes
    // jump 1000 and ends the series (the store is full).
    for (int i = 0; i <= SeriesCapacity; ++i) {
        // Contact i = 0 lands at 1.0 s and leaves at 1.15 s, and the next one lands at 1.5 s,
        // which makes the flight 0.35 s. The last contact, i = 1000, lands at 501.0 s.
        const double start = 1.0 + 0.5 * i;
        mat.set(sToNs(start), true).set(sToNs(start + 0.15), false);
    }
    AppSettings settings;
    // Must stay longer than the scripted 501 s. Otherwise the series time would end the series
    // before the store is full.
    settings.ZeitSerie = 600;
    // Debounce in ms. It has to be shorter than the 150 ms contacts and the 350 ms flights of the
    // script.
    settings.PrellSerie = 80;
    SeriesStore store;
    SeriesStatistics statistics;
    PrintingReport report;
    GraphPage graphPage(settings, store, statistics, report);
    graphPage.prepareAtStart();
    graphPage.resize(600, 330);
    if (withGraph)
        graphPage.show();
    struct NoGraph : GraphChartData
    {
        void ClearChartGrafik() override {}
        void addContactFlightPoint(int, double, double) override {}
    } noGraph;
    // The two operands are different classes, so one is cast to the shared base. The reference
    // then names the chosen object itself and no copy is made.
    GraphChartData& graph = withGraph ? static_cast<GraphChartData&>(graphPage) : noGraph;
    SeriesPage page(settings, mat, stopwatch, wait, store, graph, report);
    page.prepareTable();
    page.setSeriesStopRequested(true);
    page.resize(page.minimumSize());
    page.show();
    QApplication::processEvents();

    QElapsedTimer sinceLastEdge;
    // Restarted at each stamped edge, so once the series has returned it has run since the last
    // contact. It counts real time, although the series runs in simulated time.
    page.measurement().onEdgeStamped = [&](bool, long double) { sinceLastEdge.start(); };
    QElapsedTimer whole;
    whole.start();
    page.BitBtnStartSerieClick();
    // Read directly after the click returns: anything put in between would count as part of the
    // end of the series.
    const double endSteps = ms(sinceLastEdge);
    QElapsedTimer paint;
    paint.start();
    // Widgets repaint through queued events, so the drawing still pending happens here and is
    // timed apart from the filling.
    QApplication::processEvents();
    const double endPaint = ms(paint);
    const double wholeSeries = ms(whole);
    std::printf("graph page: %s\n", withGraph ? "GraphPage" : "none (points dropped)");
    std::printf("series: %d jumps, %d table rows (simulated %.0f s in %.0f ms of real time)\n",
                store.SeriesCount, page.table().rowCount(), double(time.nowNs()) / 1e9,
                wholeSeries);
    std::printf("end of the series (last contact to charts filled): %.2f ms, then drawing both "
                "pages: %.2f ms\n",
                endSteps, endPaint);

    {
        QElapsedTimer timer;
        timer.start();
        // Fills both charts once more from the same store. It has to come before the load loop
        // below, which replaces the store's content.
        RefillSeriesCharts(store, *page.chart(), graph);
        std::printf("  of which refilling the charts alone: %.2f ms\n", ms(timer));
        timer.start();
        QApplication::processEvents();
        std::printf("  and drawing them: %.2f ms\n", ms(timer));
    }

    QTemporaryDir dir;
    QString chosen;
    // Holds `chosen` by reference, so setting the variable before a click decides which file the
    // page gets without a dialog. The copy made for opening refers to the same variable.
    page.chooseSaveFileName = [&](const QString&) { return chosen; };
    page.chooseOpenFileName = page.chooseSaveFileName;
    std::vector<double> save, load, loadPaint, csv;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;
        chosen = dir.filePath(QStringLiteral("serie"));
        timer.start();
        page.MenuItemSaveClick();
        save.push_back(ms(timer));

        // The save above was given the bare stem; loading names the file with its suffix. The
        // order matters, as each round loads what it has just saved.
        chosen = dir.filePath(QStringLiteral("serie.txt"));
        timer.start();
        page.MenuItemLoadClick();
        load.push_back(ms(timer));
        timer.start();
        QApplication::processEvents();
        loadPaint.push_back(ms(timer));

        chosen = dir.filePath(QStringLiteral("serie"));
        timer.start();
        page.MenuItemSaveCSVClick();
        csv.push_back(ms(timer));
    }
    std::printf(
        "values file (%lld bytes): save %.2f ms, load with table, store and charts %.2f ms, "
        "then drawing %.2f ms (median of %d)\n",
        QFileInfo(dir.filePath(QStringLiteral("serie.txt"))).size(), median(save), median(load),
        median(loadPaint), repeats);
    std::printf("CSV file (%lld bytes): write %.2f ms (median of %d)\n",
                QFileInfo(dir.filePath(QStringLiteral("serie.csv"))).size(), median(csv), repeats);
    std::printf(
        "after loading: SeriesCount %d; reports: %d errors, %d messages; peak memory %ld KiB\n",
        store.SeriesCount, report.errors, report.messages, peakMemoryKiB());
    // SeriesCount is what the last load left in the store, so exit code 0 needs all the jumps to
    // have survived the way through the file as well. Messages alone do not fail the run.
    return store.SeriesCount == SeriesCapacity && report.errors == 0 ? 0 : 1;
}
