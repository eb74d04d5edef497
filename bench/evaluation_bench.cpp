// Times of the evaluation pages with a full series: showing the statistics
// page, drawing each view of the graph page and handling one mouse move over
// the graph chart. With --shots DIR it also saves pictures of both pages.
//
//   bench_evaluation [--jumps N] [--shots DIR] [--locale NAME]

#include "graphpage.h"
#include "statisticspage.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>
#include <QValueAxis>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class SilentReport : public UserReport
{
public:
    void error(const QString&) override {}
    void message(const QString&) override {}
};

// A plausible series: contacts 0.15-0.30 s, flights 0.35-0.55 s, heights
// from the flight time.
void fillSeries(SeriesStore& store, int jumps)
{
    QRandomGenerator random(20261216);
    store.ClearSeries();
    for (int i = 1; i <= jumps; ++i) {
        const long double contact =
            0.15L + random.bounded(150) / 1000.0L + random.bounded(1000) / 1e7L;
        const long double flight =
            0.35L + random.bounded(200) / 1000.0L + random.bounded(1000) / 1e7L;
        store.SeriesContact[i] = contact;
        store.SeriesFlight[i] = flight;
        store.SeriesHeight[i] = flight * flight * 981 / 8;
    }
    store.SeriesCount = jumps;
}

double ms(qint64 ns)
{
    return ns / 1e6;
}

void report(const char* what, std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    const qint64 median = samples[samples.size() / 2];
    std::printf("%-44s median %8.3f ms   max %8.3f ms   (%zu runs)\n", what, ms(median),
                ms(samples.back()), samples.size());
}

template <typename F> std::vector<qint64> timeRuns(int runs, F&& f)
{
    std::vector<qint64> samples;
    QElapsedTimer timer;
    for (int r = 0; r < runs; ++r) {
        timer.start();
        f();
        samples.push_back(timer.nsecsElapsed());
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int jumps = SeriesCapacity;
    QString shots;
    QSize pageSize(592, 329); // a page of the main window
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--jumps"))
            jumps = std::clamp(args[i + 1].toInt(), 1, SeriesCapacity);
        else if (args[i] == QLatin1String("--shots"))
            shots = args[i + 1];
        else if (args[i] == QLatin1String("--size"))
            pageSize = QSize(args[i + 1].section(QLatin1Char('x'), 0, 0).toInt(),
                             args[i + 1].section(QLatin1Char('x'), 1, 1).toInt());
        else if (args[i] == QLatin1String("--locale"))
            QLocale::setDefault(QLocale(args[i + 1]));
    }

    AppSettings settings;
    settings.SerieZeigeMW = settings.SerieZeigeXGitter = settings.SerieZeigeYGitter = true;
    settings.SerieZeigeCursor = true;
    SeriesStore store;
    fillSeries(store, jumps);
    SeriesStatistics statistics;
    SilentReport silent;

    StatisticsPage statisticsPage(store, statistics);
    statisticsPage.resize(pageSize);
    statisticsPage.show();
    GraphPage graphPage(settings, store, statistics, silent);
    graphPage.resize(pageSize);
    graphPage.prepareAtStart();
    graphPage.applySwitches();
    if (!QTest::qWaitForWindowExposed(&statisticsPage))
        return 1;

    std::printf("series of %d jumps, platform %s\n", jumps,
                qPrintable(QGuiApplication::platformName()));
    std::printf("page size %dx%d; smallest sizes: statistics %dx%d, graph %dx%d\n",
                pageSize.width(), pageSize.height(), statisticsPage.minimumSizeHint().width(),
                statisticsPage.minimumSizeHint().height(), graphPage.minimumSizeHint().width(),
                graphPage.minimumSizeHint().height());
    const int moveCount = args.contains(QLatin1String("--quick")) ? 100 : 1000;
    const int runs = !shots.isEmpty() || args.contains(QLatin1String("--quick")) ? 1 : 20;

    report("statistics page: show handler",
           timeRuns(runs, [&] { statisticsPage.TabSheetStatistikShow(); }));
    report("statistics page: show handler + paint", timeRuns(runs, [&] {
               statisticsPage.TabSheetStatistikShow();
               QCoreApplication::processEvents(); // the charts' deferred layout
               statisticsPage.grab();
           }));
    if (!shots.isEmpty())
        statisticsPage.grab().save(shots + QStringLiteral("/evaluation-statistik.png"));

    // As after a series: the contact and flight lines through the series page's calls.
    // One window at a time: offscreen, the mouse goes to the window on top.
    statisticsPage.hide();
    graphPage.show();
    if (!QTest::qWaitForWindowExposed(&graphPage))
        return 1;
    report("graph page: ClearChartGrafik + fill (series end)", timeRuns(runs, [&] {
               graphPage.ClearChartGrafik();
               for (int i = 1; i <= store.SeriesCount; ++i)
                   graphPage.addContactFlightPoint(i, double(store.SeriesContact[i]),
                                                   double(store.SeriesFlight[i]));
               QCoreApplication::processEvents(); // hands the points to the lines
           }));
    report("graph page: show handler (statistics + redraw)",
           timeRuns(runs, [&] { graphPage.TabSheetGrafikShow(); }));

    QMenu* menu = graphPage.findChild<QMenu*>(QStringLiteral("PopupMenuSerieGrafik"));
    QChart* chart = graphPage.chart();
    QWidget* viewport = graphPage.chartView()->viewport();
    for (QAction* action : menu->actions()) {
        const QByteArray name = action->objectName().toUtf8();
        report(("view " + name + ": handler").constData(),
               timeRuns(runs, [&] { action->trigger(); }));
        report(("view " + name + ": handler + paint").constData(), timeRuns(runs, [&] {
                   action->trigger();
                   QCoreApplication::processEvents();
                   graphPage.grab();
               }));

        QCoreApplication::processEvents();
        // The cursor on a jump near the middle of the series.
        const int jump = std::max(1, store.SeriesCount / 2 - 1);
        QLineSeries* reference =
            graphPage.findChild<QLineSeries*>(QStringLiteral("ChartSerieLineSeriesKStat"));
        const qint32 view = graphPage.CurrentGraphView();
        const long double value = view == BarKZeit ? store.SeriesContact[jump]
                                  : (view == BarHoehe || view == LinieKoHo)
                                      ? store.SeriesHeight[jump]
                                      : store.SeriesFlight[jump];
        const QPointF at = chart->mapToPosition(QPointF(jump, double(value)), reference);
        const QPoint pixel = graphPage.chartView()->mapFromScene(chart->mapToScene(at));
        QTest::mouseMove(viewport, pixel);
        QTest::qWait(50); // the chart settles its layout
        if (!shots.isEmpty())
            std::printf("cursor at %d,%d: %s\n", pixel.x(), pixel.y(),
                        qPrintable(graphPage.findChild<QLabel*>(QStringLiteral("LblY"))->text()));
        if (!shots.isEmpty())
            graphPage.grab().save(shots + QStringLiteral("/evaluation-grafik-") +
                                  action->objectName().mid(8) + QStringLiteral(".png"));
    }

    // Mouse moves across the plot area: the handler as the event arrives, and
    // the handler with the repaint it causes.
    menu->actions().at(3)->trigger(); // LinieKoFl
    const QRectF plot = chart->plotArea();
    std::vector<QPoint> path;
    for (int i = 0; i < moveCount; ++i) {
        const QPointF p(plot.left() + plot.width() * ((i * 37) % 1000) / 1000.0,
                        plot.top() + plot.height() * ((i * 53) % 1000) / 1000.0);
        path.push_back(graphPage.chartView()->mapFromScene(chart->mapToScene(p)));
    }
    // The handler alone (conversion, lookup, lines, labels); the real event
    // through QTest (which also runs the event loop, so the chart repaints
    // there); and the event with a forced full repaint of the chart.
    std::vector<qint64> handler, moves, movesPainted;
    QElapsedTimer timer;
    for (const QPoint& p : path) {
        const QPointF item = chart->mapFromScene(graphPage.chartView()->mapToScene(p));
        timer.start();
        graphPage.ChartGrafikMouseMove(item);
        handler.push_back(timer.nsecsElapsed());
    }
    QCoreApplication::processEvents();
    for (const QPoint& p : path) {
        timer.start();
        QTest::mouseMove(viewport, p);
        moves.push_back(timer.nsecsElapsed());
    }
    for (const QPoint& p : path) {
        timer.start();
        QTest::mouseMove(viewport, p + QPoint(1, 0));
        graphPage.chartView()->viewport()->repaint();
        movesPainted.push_back(timer.nsecsElapsed());
    }
    report("mouse move: handler", handler);
    report("mouse move: event via QTest (with repaint)", moves);
    report("mouse move: event + forced full repaint", movesPainted);

    // The same moves over the bars of the contact times.
    menu->actions().at(0)->trigger(); // BarKZeit
    QCoreApplication::processEvents();
    std::vector<qint64> barMoves;
    for (const QPoint& p : path) {
        timer.start();
        QTest::mouseMove(viewport, p);
        barMoves.push_back(timer.nsecsElapsed());
    }
    report("mouse move over bars: event via QTest", barMoves);

    // The first move after the chart changed (the other view drawn and
    // painted).
    std::vector<qint64> firstMoves;
    for (int r = 0; r < runs; ++r) {
        menu->actions().at(r % 2 == 0 ? 3 : 0)->trigger(); // LinieKoFl, BarKZeit
        QCoreApplication::processEvents();
        timer.start();
        QTest::mouseMove(viewport, path[r % path.size()]);
        firstMoves.push_back(timer.nsecsElapsed());
    }
    report("mouse move: first after a view change", firstMoves);
    return 0;
}
