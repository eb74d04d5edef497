// Exact times whatever the window does: a series of at least 100 jumps from
// the simulated mat, read by the real sampling thread, into the live series
// page (offscreen), while the window's thread is stalled for 30 ms after
// every landing and a modal window stays open for 1.5 s during the series.
//
// Prints missed and extra contacts against the script, the stamp error
// split into the read period (first read that saw a change, from the
// change) and the software-added delay (stamp minus that read's return),
// and the sampling thread's CPU while measuring and while idle (mat open,
// nothing running).
//
//   bench_sampled_series [busy=0] [jumps=110]
//
// busy > 0 starts that many `yes > /dev/null` processes for the run (two on
// this two-core machine give the loaded figures).

#include "appsettings.h"
#include "benchfigures.h"
#include "eventwait.h"
#include "graphchartdata.h"
#include "mataccess.h"
#include "matsampler.h"
#include "seriespage.h"
#include "seriesstore.h"
#include "simulatedmatbackend.h"
#include "stringgrid.h"
#include "userreport.h"

#include "busyprocesses.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

class PrintingReport : public UserReport
{
public:
    void error(const QString& text) override
    {
        std::fprintf(stderr, "Fehler: %s\n", qUtf8Printable(text));
        ++errors;
    }
    void message(const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }
    int errors = 0;
};

// The simulated mat, noting the return of every read that sees a new state.
// Only the sampling thread reads; the notes are looked at after it ended.
class NotingBackend : public SimulatedMatBackend
{
public:
    struct FirstRead
    {
        bool pressed;
        qint64 returnNs;
    };
    FT_STATUS getModemStatus(FT_HANDLE handle, quint32& word) override
    {
        const FT_STATUS status = SimulatedMatBackend::getModemStatus(handle, word);
        const qint64 returned = MatSampler::nowNs();
        const bool pressed = (word & 0x10u) != 0;
        if (status == FT_OK && pressed != m_last) {
            m_last = pressed;
            firstReads.push_back({pressed, returned});
        }
        return status;
    }
    std::vector<FirstRead> firstReads;

private:
    bool m_last = false;
};

struct NoGraph : GraphChartData
{
    void ClearChartGrafik() override {}
    void addContactFlightPoint(int, double, double) override {}
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    const int busy = argc > 1 ? std::max(0, std::atoi(argv[1])) : 0;
    const int jumps = argc > 2 ? std::max(100, std::atoi(argv[2])) : 110;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    // 0.5 s off, then jumps of 0.12 s on the mat and 0.18 s in the air.
    constexpr qint64 LeadNs = 500'000'000;
    constexpr qint64 ContactNs = 120'000'000;
    constexpr qint64 FlightNs = 180'000'000;
    MatScript script;
    script.add(false, LeadNs);
    for (int i = 0; i < jumps + 1; ++i) {
        script.add(true, ContactNs);
        script.add(false, FlightNs);
    }
    NotingBackend backend;
    // Room for every change in advance: no allocation inside the thread's reads.
    backend.firstReads.reserve(size_t(4 * jumps + 16));
    backend.setScript(script, QStringLiteral("bench"));

    PrintingReport report;
    MatAccess mat(backend, report);
    mat.sampleOnOwnThread();
    mat.ScanUsbDevices();
    mat.OpenMatDevice();
    const MatSampler* sampler = mat.sampler();

    AppSettings settings;
    settings.PrellSerie = 50;
    // The series ends halfway through contact jumps + 1 (it counts `jumps` flights).
    settings.ZeitSerie =
        int(std::ceil(double(jumps * (ContactNs + FlightNs) + ContactNs / 2) / 1e9));
    MonotonicCounter clock;
    Stopwatch stopwatch(clock);
    QtEventWait wait;
    SeriesStore store;
    NoGraph graph;
    SeriesPage page(settings, mat, stopwatch, wait, store, graph, report);
    page.prepareTable();
    page.setSeriesStopRequested(true);
    page.resize(page.minimumSize());
    page.show();
    QApplication::processEvents();

    const std::vector<pid_t> busyPids = startBusyProcesses(busy);
    std::this_thread::sleep_for(std::chrono::seconds(1));

    // Idle: the mat open, nothing measuring.
    const qint64 idleCpu0 = sampler->cpuTimeNs();
    QElapsedTimer idle;
    idle.start();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double idleCpu = double(sampler->cpuTimeNs() - idleCpu0) / double(idle.nsecsElapsed());

    // The window's thread stalls 30 ms each time a landing adds a table row.
    int seenRows = page.table().rowCount();
    QTimer stall;
    stall.setInterval(1);
    QObject::connect(&stall, &QTimer::timeout, [&] {
        if (page.table().rowCount() > seenRows) {
            seenRows = page.table().rowCount();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    stall.start();
    // A modal window for 1.5 s, 10 s into the series.
    QElapsedTimer modalOpen;
    qint64 modalNs = 0;
    QTimer::singleShot(10'500, [&] {
        QDialog modal(&page);
        modal.setModal(true);
        QTimer::singleShot(1500, &modal, &QDialog::accept);
        modalOpen.start();
        modal.exec();
        modalNs = modalOpen.nsecsElapsed();
    });

    const qint64 runCpu0 = sampler->cpuTimeNs();
    QElapsedTimer run;
    run.start();
    backend.restartScript();
    const qint64 replayStart = backend.replayStartCount();
    page.BitBtnStartSerieClick();
    const double runCpu = double(sampler->cpuTimeNs() - runCpu0) / double(run.nsecsElapsed());
    stall.stop();
    const ThreadPriority priority = sampler->priority();
    const ReadPeriodFigures periods = sampler->readPeriods();
    const MatRecord record = mat.record();
    mat.CloseMatDevice(); // the thread has ended: its notes can be read
    stopBusyProcesses(busyPids);

    // Missed and extra contacts: the series counts `jumps` complete jumps.
    const int contactsExpected = jumps + 1;
    const int contactsSeen = page.table().rowCount() - 1;
    int wrongValues = 0;
    for (int i = 1; i <= std::min(store.SeriesCount, jumps); ++i) {
        if (std::fabs(double(store.SeriesContact[i]) - 0.12) > 0.002 ||
            std::fabs(double(store.SeriesFlight[i]) - 0.18) > 0.002)
            ++wrongValues;
    }

    // Stamp error of every raw change of the series against the script.
    std::vector<double> readPart;
    std::vector<double> softwarePart;
    int unmatched = 0;
    size_t read = 0;
    for (const MatChange& change : record.changes) {
        // The script's change this stamp belongs to: the latest at or before it.
        const qint64 sinceStart = change.tNs - replayStart;
        qint64 truth = -1;
        for (const MatScript::Phase& phase : script.phases())
            if (phase.startNs <= sinceStart && phase.pressed == change.pressed)
                truth = replayStart + phase.startNs;
        // The first read that saw it: the first new state of that kind since the change.
        while (read < backend.firstReads.size() &&
               !(backend.firstReads[read].pressed == change.pressed &&
                 backend.firstReads[read].returnNs >= truth))
            ++read;
        if (truth < 0 || read >= backend.firstReads.size() ||
            backend.firstReads[read].returnNs > change.tNs) {
            ++unmatched;
            continue;
        }
        const qint64 returned = backend.firstReads[read].returnNs;
        readPart.push_back(double(returned - truth) / 1e6);
        softwarePart.push_back(double(change.tNs - returned) / 1e6);
        ++read;
    }

    std::printf("busy processes: %d, load average at the end: %s, sampling thread: %s\n", busy,
                qPrintable(loadAverage()), threadPriorityName(priority));
    std::printf("series: %d s, %d jumps counted (expected %d), contacts %d (expected %d): "
                "missed %d, extra %d; values off by more than 2 ms: %d\n",
                settings.ZeitSerie, store.SeriesCount, jumps, contactsSeen, contactsExpected,
                std::max(0, contactsExpected - contactsSeen),
                std::max(0, contactsSeen - contactsExpected), wrongValues);
    std::printf("modal window open for %.0f ms; reports: %d\n", double(modalNs) / 1e6,
                report.errors);
    std::printf("raw changes: %zu (%d without a matching read)\n", record.changes.size(),
                unmatched);
    std::printf("read period part (ms):      p50 %.4f  p99 %.4f  max %.4f\n",
                percentile(readPart, 0.5), percentile(readPart, 0.99),
                readPart.empty() ? 0.0 : *std::max_element(readPart.begin(), readPart.end()));
    std::printf("software-added part (ms):   p50 %.4f  p99 %.4f  max %.4f\n",
                percentile(softwarePart, 0.5), percentile(softwarePart, 0.99),
                softwarePart.empty() ? 0.0
                                     : *std::max_element(softwarePart.begin(), softwarePart.end()));
    std::printf("read period while measuring (ms): mean %.4f  p99 %.4f  max %.4f\n",
                periods.meanNs / 1e6, double(periods.p99Ns) / 1e6, double(periods.maxNs) / 1e6);
    std::printf("sampling thread CPU: measuring %.2f %%, idle %.2f %%\n", runCpu * 100,
                idleCpu * 100);
    return 0;
}
