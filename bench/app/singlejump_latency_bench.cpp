// Detection latency of the single-jump loop on the real clock: a simulated
// mat replays a looping script, read by the sampling thread as in the
// program, the main window is live (offscreen), and each change's time stamp
// is compared with the moment the script changed.
//
//   bench_singlejump_latency [runs]    (default 80 measurements)

#include "appsettings.h"
#include "eventwait.h"
#include "mataccess.h"
#include "printingreport.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "simulatedmatbackend.h"
#include "singlejumppage.h"
#include "stopwatch.h"
#include "tformmain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The real wait, counting passes and the time spent in debounce waits.
class CountingWait : public EventWait
{
public:
    void WaitMs(qint32 ms) override
    {
        QElapsedTimer t;
        t.start();
        m_real.WaitMs(ms);
        waitNs += t.nsecsElapsed();
    }
    void ProcessMessages() override
    {
        ++passes;
        m_real.ProcessMessages();
    }
    void WaitForEvents(qint32 ms) override
    {
        ++passes;
        m_real.WaitForEvents(ms);
    }
    qint64 passes = 0;
    qint64 waitNs = 0;

private:
    QtEventWait m_real;
};

// Clock reading of the latest change of the looping script at or before `now`.
qint64 latestEdge(const MatScript& script, qint64 replayStart, qint64 now)
{
    const qint64 since = now - replayStart;
    const qint64 cycle = since / script.totalNs();
    const qint64 inCycle = since % script.totalNs();
    qint64 edge = 0;
    for (const MatScript::Phase& phase : script.phases())
        if (phase.startNs <= inCycle)
            edge = phase.startNs;
    return replayStart + cycle * script.totalNs() + edge;
}

double percentile(std::vector<double> sorted, double p)
{
    const size_t index = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[index];
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 80;

    QTemporaryDir dir; // the settings file of the run lands here
    QDir::setCurrent(dir.path());

    MonotonicCounter clock;
    SimulatedMatBackend backend(clock);
    MatScript script;
    // A jump every 0.2 s: 80 ms on the mat, 120 ms in the air.
    script.add(true, 80'000'000);
    script.add(false, 120'000'000);
    script.loops = true;
    backend.setScript(script, QStringLiteral("bench"));

    AppSettings settings;
    PrintingReport report;
    MatAccess mat(backend, report);
    // As in the program: the opened mat is read on a thread of its own.
    mat.sampleOnOwnThread();
    Stopwatch stopwatch(clock);
    CountingWait wait;
    SeriesStore store;
    SeriesStatistics statistics;
    TFormMain window(settings, mat, stopwatch, wait, store, statistics, report);
    window.show();
    QCoreApplication::processEvents();
    backend.restartScript();
    settings.PrellSerie = 20;

    SingleJumpPage& page = *window.TabSheetEinzel;
    std::vector<double> latenciesUs;
    qint64 runStart = 0;
    page.measurement().onEdgeStamped = [&](bool, long double elapsed) {
        // The stopwatch is never restarted here, so a stamp is a clock reading.
        const qint64 stamp = qint64(elapsed * 1e9L);
        const qint64 edge = latestEdge(script, backend.replayStartCount(), stamp);
        // The touch-down seen at the first poll of a run that starts on the
        // mat is no change of the mat.
        if (edge > runStart)
            latenciesUs.push_back(double(stamp - edge) / 1000.0);
    };

    QElapsedTimer total;
    total.start();
    for (int i = 0; i < runs; ++i) {
        runStart = clock.counter();
        page.BitBtnStartEinzelClick();
    }
    const double seconds = double(total.nsecsElapsed()) / 1e9;
    const double pollingSeconds = seconds - double(wait.waitNs) / 1e9;

    if (latenciesUs.empty()) {
        std::fprintf(stderr, "keine Flanken erkannt\n");
        return 1;
    }
    std::vector<double> sorted = latenciesUs;
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "single-jump loop, simulated mat on the real clock, main window live (offscreen)\n");
    std::printf("measurements: %d, edges: %zu, PrellSerie: %d ms, run time: %.2f s\n", runs,
                sorted.size(), settings.PrellSerie, seconds);
    std::printf("latency (time stamp - edge): median %.1f us, p99 %.1f us, max %.1f us\n",
                percentile(sorted, 0.5), percentile(sorted, 0.99), sorted.back());
    std::printf("  min %.1f us, p10 %.1f us, p90 %.1f us\n", sorted.front(),
                percentile(sorted, 0.1), percentile(sorted, 0.9));
    std::printf("passes: %lld, %.0f per second of polling (outside debounce waits), %.0f per "
                "second overall\n",
                static_cast<long long>(wait.passes), double(wait.passes) / pollingSeconds,
                double(wait.passes) / seconds);
    return 0;
}
