// Times from the adapter's own clock against times from modem-status reads,
// in one run on the same course of the mat: an FTDI adapter emulated by
// umockdev below the real libftdi and libusb, its chip clock 0.3 % fast, the
// mat changing every 60 to 160 ms, and the reading thread held for 200 ms
// every two seconds (the emulated reap does not answer meanwhile).
//
// Prints per path the stamp error against the script (stamp minus the
// scripted moment of the change: median, p99 and max of its size, and the
// same apart from the median, the delay common to all stamps that drops out
// of every duration), scripted changes missed, and the CPU of the reading
// thread while measuring (in the emulation it includes umockdev's socket
// round trip of every request).
//
//   umockdev-wrapper build/bench/device/bench_adapterclock [busy=0] [seconds=20] [rate=10000]
//
// busy > 0 starts that many `yes > /dev/null` processes for the run.

#include "emulatedftdi.h"
#include "libftdibackend.h"
#include "mataccess.h"
#include "matsampler.h"
#include "userreport.h"

#include "busyprocesses.h"

#include <QCoreApplication>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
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

struct PathFigures
{
    const char* name;
    size_t changes = 0;
    size_t expected = 0;
    size_t missed = 0;
    double medianMs = 0, p99Ms = 0, maxMs = 0;
    double spreadP99Ms = 0, spreadMaxMs = 0; // |error - median error|
    double cpuPercent = 0;
    QString clock;
    int lossReports = 0;
};

double percentile(std::vector<qint64> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(q * double(values.size()))) - 1;
    return double(values[std::min(rank, values.size() - 1)]) / 1e6;
}

PathFigures measure(EmulatedFtdi& chip, LibFtdiBackend& backend, bool inAdapter, int rateHz,
                    int seconds)
{
    PathFigures figures;
    figures.name = inAdapter ? "im Adapter getaktet" : "Modemstatus";
    PrintingReport report;
    MatAccess mat(backend, report);
    mat.sampleOnOwnThread();
    mat.setSampling(MatSamplingChoice{inAdapter, rateHz});
    mat.ScanUsbDevices();

    // The course: 1.5 s free (the fit settles), then changes every 60 to 160 ms.
    const qint64 origin = MatSampler::nowNs();
    std::vector<qint64> toggles;
    qint64 t = origin + 1'500'000'000;
    for (int i = 0; t < origin + qint64(seconds) * 1'000'000'000; ++i) {
        toggles.push_back(t);
        t += 60'000'000 + qint64((i * 7919) % 100) * 1'000'000 + (i * 104'729) % 1'000'000;
    }
    chip.scriptTimes(false, toggles);

    mat.OpenMatDevice();
    if (inAdapter && !mat.sampledInAdapter()) {
        std::fprintf(stderr, "not sampled in the adapter: %s\n",
                     qUtf8Printable(mat.samplingNote()));
        std::exit(1);
    }
    mat.beginRecord();
    const MatSampler* sampler = mat.sampler();
    const qint64 cpuBefore = sampler->cpuTimeNs();
    const qint64 wallBefore = MatSampler::nowNs();
    qint64 nextStall = origin + 2'000'000'000;
    while (MatSampler::nowNs() < t + 500'000'000) {
        mat.ReadContact();
        if (MatSampler::nowNs() >= nextStall) {
            chip.holdNextReap(200'000'000);
            nextStall += 2'000'000'000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    mat.ReadContact();
    figures.cpuPercent =
        100.0 * double(sampler->cpuTimeNs() - cpuBefore) / double(MatSampler::nowNs() - wallBefore);
    AdapterClockFigures clock;
    if (mat.adapterClock(clock))
        figures.clock = QStringLiteral("gemessen %1 Hz, ±%2 ms")
                            .arg(clock.measuredHz, 0, 'f', 1)
                            .arg(double(clock.uncertaintyNs) / 1e6, 0, 'f', 3);
    mat.endRecord();

    const std::vector<MatChange>& changes = mat.record().changes;
    figures.changes = changes.size();
    figures.expected = toggles.size();
    figures.lossReports = report.errors;
    // Each change against the latest scripted change to the same state at or
    // before its stamp; a change stamped before its scripted moment counts
    // against the next one.
    std::vector<qint64> errors;
    std::vector<bool> matched(toggles.size(), false);
    for (const MatChange& change : changes) {
        auto after = std::upper_bound(toggles.begin(), toggles.end(), change.tNs);
        size_t i = size_t(after - toggles.begin());
        // toggles[k] sets pressed when k is even.
        size_t candidate = i;
        while (candidate > 0 && ((candidate - 1) % 2 == 0) != change.pressed)
            --candidate;
        size_t next = i;
        while (next < toggles.size() && (next % 2 == 0) != change.pressed)
            ++next;
        qint64 best = std::numeric_limits<qint64>::max();
        size_t bestIndex = toggles.size();
        if (candidate > 0) {
            best = change.tNs - toggles[candidate - 1];
            bestIndex = candidate - 1;
        }
        if (next < toggles.size() && std::abs(change.tNs - toggles[next]) < std::abs(best)) {
            best = change.tNs - toggles[next];
            bestIndex = next;
        }
        if (bestIndex < toggles.size()) {
            matched[bestIndex] = true;
            errors.push_back(best);
        }
    }
    figures.missed = size_t(std::count(matched.begin(), matched.end(), false));
    std::vector<qint64> sizes;
    for (qint64 e : errors)
        sizes.push_back(std::abs(e));
    figures.medianMs = percentile(sizes, 0.5);
    figures.p99Ms = percentile(sizes, 0.99);
    figures.maxMs = percentile(sizes, 1.0);
    // Apart from the delay common to all (the host's path): what a duration sees.
    std::vector<qint64> sorted = errors;
    std::sort(sorted.begin(), sorted.end());
    const qint64 common = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::vector<qint64> spread;
    for (qint64 e : errors)
        spread.push_back(std::abs(e - common));
    figures.spreadP99Ms = percentile(spread, 0.99);
    figures.spreadMaxMs = percentile(spread, 1.0);
    mat.CloseMatDevice();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int busy = argc > 1 ? std::max(0, std::atoi(argv[1])) : 0;
    const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 20;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 10'000;

    EmulatedUsbBus bus;
    if (!EmulatedUsbBus::preloaded()) {
        std::fprintf(stderr, "start through umockdev-wrapper\n");
        return 1;
    }
    bus.addRootHub(1);
    EmulatedFtdiSetup setup;
    setup.sysName = QStringLiteral("1-2");
    setup.address = 5;
    setup.description = QByteArrayLiteral("DAXO - USB <-> Matte");
    setup.serial = "DX4711AB";
    setup.clockError = 0.003;
    EmulatedFtdi& chip = bus.addFtdi(setup);
    LibFtdiBackend backend;

    const std::vector<pid_t> busyPids = startBusyProcesses(busy);
    const PathFigures adapter = measure(chip, backend, true, rate, seconds);
    const PathFigures modem = measure(chip, backend, false, rate, seconds);
    stopBusyProcesses(busyPids);

    std::printf("busy processes: %d, %d s per path, 200 ms stall every 2 s, chip clock +0.3 %%\n",
                busy, seconds);
    for (const PathFigures& f : {adapter, modem}) {
        std::printf("%-20s changes %zu of %zu (scripted ones missed %zu), |stamp - script| median "
                    "%.3f ms, p99 %.3f ms, max %.3f ms; apart from the median: p99 %.3f ms, "
                    "max %.3f ms; reading CPU %.2f %%%s%s, reports %d\n",
                    f.name, f.changes, f.expected, f.missed, f.medianMs, f.p99Ms, f.maxMs,
                    f.spreadP99Ms, f.spreadMaxMs, f.cpuPercent, f.clock.isEmpty() ? "" : ", ",
                    qUtf8Printable(f.clock), f.lossReports);
    }
    return 0;
}
