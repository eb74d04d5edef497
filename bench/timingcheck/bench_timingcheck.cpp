// The timing check's own figures on an FTDI adapter emulated by umockdev
// below the real libftdi and libusb, RTS wired to CTS in the emulation
// without any delay of its own: what the check finds is the chain of this
// computer (the emulation's socket round trip included). Both ways of
// reading the mat, first idle, then with two busy processes beside it, in
// one run, printed side by side.
//
//   umockdev-wrapper build/bench/timingcheck/bench_timingcheck [changes=200] [busy=2]
//
// Prints per way and load: changes seen of commanded, missed, extra, the
// delay's median, the spread around it (p99, max) and the resolution, and
// the reading thread's CPU while the check ran.

#include "emulatedftdi.h"
#include "libftdibackend.h"
#include "mataccess.h"
#include "printingreport.h"
#include "timingcheckrun.h"

#include "busyprocesses.h"

#include <QCoreApplication>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

struct Row
{
    const char* way;
    int busy = 0;
    TimingCheckRun::State state = TimingCheckRun::State::Ready;
    TimingFigures figures;
    double cpuPercent = 0;
};

Row check(LibFtdiBackend& backend, bool inAdapter, int changes, int busy)
{
    Row row{inAdapter ? "im Adapter getaktet" : "Modemstatus", busy};
    PrintingReport report;
    MatAccess mat(backend, report);
    mat.sampleOnOwnThread();
    mat.setSampling(MatSamplingChoice{inAdapter, 10'000});
    mat.ScanUsbDevices();
    mat.OpenMatDevice();
    if (inAdapter != mat.sampledInAdapter()) {
        std::fprintf(stderr, "not sampled as asked: %s\n", qUtf8Printable(mat.samplingNote()));
        std::exit(1);
    }
    // As before a testing day: the adapter's clock fit spans two seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(inAdapter ? 2'500 : 200));
    TimingCheckRun::Options options;
    options.offsetsNs = TimingPattern::offsetsNs(changes);
    TimingCheckRun run(mat, options);
    const qint64 cpuBefore = mat.sampler()->cpuTimeNs();
    const qint64 wallBefore = MatSampler::nowNs();
    run.start();
    // As the window's timer: a look every 20 ms.
    while (run.poll() == TimingCheckRun::State::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    row.cpuPercent = 100.0 * double(mat.sampler()->cpuTimeNs() - cpuBefore) /
                     double(MatSampler::nowNs() - wallBefore);
    row.state = run.state();
    row.figures = run.analysis().figures;
    mat.CloseMatDevice();
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int changes = argc > 1 ? std::max(10, std::atoi(argv[1])) : TimingPattern::Changes;
    const int busy = argc > 2 ? std::max(0, std::atoi(argv[2])) : 2;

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
    chip.wireRtsToCts(true);
    LibFtdiBackend backend;

    std::vector<Row> rows;
    for (int load : {0, busy}) {
        const std::vector<pid_t> pids = startBusyProcesses(load);
        for (bool inAdapter : {false, true})
            rows.push_back(check(backend, inAdapter, changes, load));
        stopBusyProcesses(pids);
    }

    std::printf("timing check, %d changes, chip clock +0.3 %%, emulated adapter\n", changes);
    std::printf("%-20s %5s %9s %7s %6s %12s %12s %12s %12s %8s\n", "reading", "busy", "seen",
                "missed", "extra", "median [ms]", "p99 [ms]", "max [ms]", "resol. [ms]", "CPU %");
    for (const Row& r : rows) {
        const TimingFigures& f = r.figures;
        if (r.state != TimingCheckRun::State::Finished) {
            std::printf("%-20s %5d   not finished (state %d)\n", r.way, r.busy, int(r.state));
            continue;
        }
        std::printf("%-20s %5d %4d/%-4d %7d %6d %12.3f %12.3f %12.3f %12.3f %8.2f\n", r.way, r.busy,
                    f.seen, f.commanded, f.missed, f.extra, double(f.medianDelayNs) / 1e6,
                    double(f.p99SpreadNs) / 1e6, double(f.maxSpreadNs) / 1e6,
                    double(f.resolutionNs) / 1e6, r.cpuPercent);
    }
    return 0;
}
