// How long an athlete switch takes to the main window repainted: the next
// athlete of a day of 12 (what Ctrl+Page Down does: the choice, the day's
// state written to the laptop's SQLite database, the results cleared, tool
// bar, results boxes and status bar updated), then the whole window painted.
// Prints median, p99 and max in ms.
//
//   bench_athleteswitch [switches]   (default 400; offscreen, or a display such as Xvfb)

#include "appsettings.h"
#include "athletebar.h"
#include "benchfigures.h"
#include "daycontroller.h"
#include "eventwait.h"
#include "historycontroller.h"
#include "mataccess.h"
#include "printingreport.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "simulatedmatbackend.h"
#include "stopwatch.h"
#include "testdaydialog.h"
#include "tformmain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int switches = argc > 1 ? std::max(1, atoi(argv[1])) : 400;

    QTemporaryDir dir; // the settings file and the database of the run land here
    QDir::setCurrent(dir.path());
    MonotonicCounter clock;
    SimulatedMatBackend backend(clock);
    AppSettings settings;
    PrintingReport report;
    MatAccess mat(backend, report);
    Stopwatch stopwatch(clock);
    QtEventWait wait;
    SeriesStore store;
    SeriesStatistics statistics;
    TFormMain window(settings, mat, stopwatch, wait, store, statistics, report);
    window.history()->databaseFile = dir.filePath(QStringLiteral("verlauf.sqlite"));
    window.show();
    QApplication::processEvents(); // the history opens

    HistoryDatabase& history = window.history()->local();
    for (int i = 0; i < 40; ++i)
        history.saveAthlete({QUuid::createUuid(),
                             QStringLiteral("Athlet %1").arg(i, 2, 10, QLatin1Char('0')),
                             2000 + i % 10, QString()});
    window.day()->runDialog = [](TestDayDialog& dialog) {
        for (int row = 0; row < 12; ++row)
            dialog.athleteList->item(row)->setCheckState(Qt::Checked);
        return true;
    };
    window.day()->editTestDay();

    for (int page : {0, 3}) {
        window.Hauptfenster->setCurrentIndex(page);
        QApplication::processEvents();
        std::vector<double> ms;
        QElapsedTimer timer;
        for (int i = 0; i < switches; ++i) {
            timer.start();
            window.day()->step(1);
            window.repaint(); // painted now, as the next frame would
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            QApplication::processEvents();
        }
        std::printf("athlete switch -> repainted, page %d (%s), platform %s, load %s: n=%zu  "
                    "median %.3f ms  p99 %.3f ms  max %.3f ms\n",
                    page, qUtf8Printable(window.Hauptfenster->tabText(page)),
                    qUtf8Printable(QGuiApplication::platformName()), qUtf8Printable(loadAverage()),
                    ms.size(), percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0));
    }
    std::printf("position after the run: %s\n",
                qUtf8Printable(window.day()->bar()->position->text()));
    return 0;
}
