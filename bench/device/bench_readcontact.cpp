// Nanoseconds per ReadContact through MatAccess: the simulated mat (manual and
// script mode) and the scripted test double. Prints one line per backend.
#include "mataccess.h"
#include "scriptedftbackend.h"
#include "simulatedmatbackend.h"
#include "simulatedtime.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

qint64 nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Median of several rounds of `calls` reads, in ns per call; `pressed` counts
// the reads that found the mat pressed so the loop cannot be optimised away.
void measure(const char* name, MatAccess& mat, int calls)
{
    std::vector<double> rounds;
    long pressed = 0;
    for (int round = 0; round < 7; ++round) {
        const qint64 start = nowNs();
        for (int i = 0; i < calls; ++i)
            pressed += mat.ReadContact() ? 1 : 0;
        rounds.push_back(double(nowNs() - start) / calls);
    }
    std::sort(rounds.begin(), rounds.end());
    std::printf("%-44s median %7.1f ns/call  (min %.1f, max %.1f; %d calls x 7; pressed %ld)\n",
                name, rounds[rounds.size() / 2], rounds.front(), rounds.back(), calls, pressed);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int calls = 2'000'000;
    RecordingReport report;

    {
        SimulatedMatBackend backend;
        MatAccess mat(backend, report);
        mat.ScanUsbDevices();
        mat.OpenMatDevice();
        backend.setManualPressed(true);
        measure("simulated mat, manual", mat, calls);
    }
    {
        // The example series: 300 phases, replayed on the real clock.
        SimulatedMatBackend backend;
        MatScript script;
        for (int i = 0; i < 150; ++i) {
            script.add(true, msToNs(3));
            script.add(false, msToNs(450));
        }
        script.loops = true;
        backend.setScript(script);
        MatAccess mat(backend, report);
        mat.ScanUsbDevices();
        mat.OpenMatDevice();
        backend.restartScript();
        measure("simulated mat, script of 300 phases", mat, calls);
    }
    {
        ScriptedFtBackend backend;
        backend.recording = false;
        backend.devices = {ScriptedFtBackend::device("S0", "DAXO - USB <-> Matte")};
        backend.modemStatus = 0x11;
        MatAccess mat(backend, report);
        mat.ScanUsbDevices();
        mat.OpenMatDevice();
        measure("scripted double", mat, calls);
    }
    if (!report.errors.isEmpty()) {
        std::fprintf(stderr, "unexpected reports: %s\n",
                     qPrintable(report.errors.join(QLatin1Char('\n'))));
        return 1;
    }
    return 0;
}
