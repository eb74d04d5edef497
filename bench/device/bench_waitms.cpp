// Accuracy of QtEventWait::WaitMs and the CPU it uses while waiting, with a
// QCoreApplication running: requested vs actual over many waits, once on a
// quiet event loop and once with a 10 ms timer firing throughout.
#include "eventwait.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// Reads the monotonic clock, so a change to the system's time of day during a wait cannot distort
// a difference between two readings.
qint64 nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// User plus system time of the whole process, all threads included; only the difference between
// two calls is meaningful.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void run(const char* name, int waits, int ms)
{
    QtEventWait wait;
    std::vector<double> actual;
    const double cpuBefore = cpuSeconds();
    const qint64 wallBefore = nowNs();
    for (int i = 0; i < waits; ++i) {
        const qint64 start = nowNs();
        wait.WaitMs(ms);
        actual.push_back(double(nowNs() - start) / 1e6);
    }
    const double wall = double(nowNs() - wallBefore) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    std::vector<double> sorted = actual;
    std::sort(sorted.begin(), sorted.end());
    // With an even number of waits the median is the upper of the two middle values: for 50 waits,
    // index 25, the 26th smallest. The percentage is relative to one core.
    std::printf("%-28s %d x WaitMs(%d): actual median %.3f ms, min %.3f, max %.3f; "
                "CPU %.3f s of %.3f s wall = %.2f %%\n",
                name, waits, ms, sorted[sorted.size() / 2], sorted.front(), sorted.back(), cpu,
                wall, 100.0 * cpu / wall);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int waits = argc > 1 ? std::atoi(argv[1]) : 50;
    const int ms = argc > 2 ? std::atoi(argv[2]) : 80;

    run("quiet event loop", waits, ms);

    // The ticks are delivered only while the event loop is processed, so the count shows whether
    // WaitMs keeps handling events. 50 waits of 80 ms last about 4 s, room for roughly 400 ticks.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    run("10 ms timer running", waits, ms);
    ticker.stop();
    std::printf("timer events handled during the waits: %d\n", ticks);
    return 0;
}
