// How long the display for the athlete takes from a new result to its window
// repainted, at 1920 × 1080: a single jump, then a running series whose count
// and last jump change at each landing. Prints median, p99 and max in ms.
//
//   bench_display [updates]        (offscreen, or a display such as Xvfb)
#include "athletedisplaywindow.h"
#include "benchfigures.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int updates = argc > 1 ? std::max(1, atoi(argv[1])) : 600;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AthleteDisplayWindow window(QString{});
    window.resize(1920, 1080);
    window.show();
    QApplication::processEvents();

    std::vector<double> singleMs;
    std::vector<double> seriesMs;
    QElapsedTimer clock;
    for (int i = 0; i < updates; ++i) {
        DisplayReading reading;
        reading.athlete = QStringLiteral("Jana Berger");
        if (i % 2 == 0) {
            reading.mode = DisplayReading::Mode::SingleJump;
            reading.flightTime = 0.4 + 0.0005 * (i % 200);
            reading.height = reading.flightTime * reading.flightTime * 981 / 8;
            reading.contactTime = 0.2 + 0.0003 * (i % 100);
            reading.bestToday = 35.0;
        } else {
            reading.mode = DisplayReading::Mode::SeriesRunning;
            reading.remainingSeconds = 15 - (i / 2) % 15;
            reading.jumps = (i / 2) % 60;
            reading.lastHeight = 20 + (i % 13);
            reading.lastContactTime = 0.18 + 0.001 * (i % 30);
        }
        clock.start();
        window.setReading(reading);
        window.repaint(); // painted now, as the next frame would
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        (reading.mode == DisplayReading::Mode::SingleJump ? singleMs : seriesMs).push_back(ms);
    }
    auto print = [](const char* what, const std::vector<double>& ms) {
        std::printf("%-28s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, ms.size(),
                    percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0));
    };
    std::printf("display 1920x1080, platform %s, load %s\n",
                qUtf8Printable(QGuiApplication::platformName()), qUtf8Printable(loadAverage()));
    print("single jump -> repainted", singleMs);
    print("series landing -> repainted", seriesMs);
    return 0;
}
