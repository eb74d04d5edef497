// Timing accuracy of the series measurement: the real series loop on the
// real clock, reading the simulated mat through the device layer while the
// series page is live (offscreen: table, panel and progress bar repaint).
// The mat replays a generated series with contact bounce; every registered
// contact start and end is compared with the moment the script changed.
//
//   bench_series_timing [jumps=120] [debounce ms=80]

#include "appsettings.h"
#include "benchfigures.h"
#include "graphpage.h"
#include "mataccess.h"
#include "seriesbenchsupport.h"
#include "seriespage.h"
#include "seriesstatistics.h"
#include "seriesstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Counts the reads (one per pass of the loop) on the way to the real mat.
class CountingMat : public Mat
{
public:
    // Keeps references only: the mat and the clock must outlive this object.
    CountingMat(MatAccess& mat, const TickCounter& clock) : m_mat(mat), m_clock(clock) {}
    bool MatFound() const override { return m_mat.MatFound(); }
    void OpenMatDevice() override { m_mat.OpenMatDevice(); }
    bool ReadContact() override
    {
        ++reads;
        // Time between two reads, except across a debounce wait.
        const qint64 now = m_clock.counter();
        // m_last is 0 until the first read, which therefore has no gap. The read after a stamped
        // edge is left out too, since its gap contains the debounce wait.
        if (m_last && !m_afterEdge) {
            const qint64 gap = now - m_last;
            longestGapNs = std::max(longestGapNs, gap);
            // One millisecond in ns. A gap of 1.3 ms counts here, one of 0.9 ms can only raise the
            // longest gap.
            if (gap > 1'000'000)
                ++gapsOver1ms;
        }
        // Cleared on each read, so a stamped edge excludes a single gap and measuring goes on with
        // the next read.
        m_afterEdge = false;
        // The time was taken before the mat is read, so a gap covers the previous read as well as
        // the rest of the loop's pass.
        m_last = now;
        return m_mat.ReadContact();
    }
    // Called from the page's edge hook, between the read that saw the edge and the next one.
    void edgeStamped() { m_afterEdge = true; }
    bool lastReadFailed() const override { return m_mat.lastReadFailed(); }
    void rearmReadReports() override { m_mat.rearmReadReports(); }
    void beginRecord() override { m_mat.beginRecord(); }
    void endRecord() override { m_mat.endRecord(); }
    const MatRecord& record() const override { return m_mat.record(); }
    qint64 reads = 0;
    qint64 longestGapNs = 0;
    int gapsOver1ms = 0;

private:
    MatAccess& m_mat;
    const TickCounter& m_clock;
    qint64 m_last = 0;
    bool m_afterEdge = false;
};

} // namespace

int main(int argc, char** argv)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    const int jumps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    const int debounceMs = argc > 2 ? std::atoi(argv[2]) : 80;

    // The script: 1 s free, then per contact a landing with up to two short
    // bounces (well inside the debounce time), the contact and the flight.
    QRandomGenerator random(2026);
    MatScript script;
    script.add(false, sToNs(1.0));
    std::vector<qint64> touchdowns;
    std::vector<qint64> takeoffs;
    // The upper bound of bounded() is exclusive, and the + 1 brings it in: ms(1, 4) gives 1, 2, 3
    // or 4 ms. With the fixed seed, the same number of jumps gives the same script in every run.
    auto ms = [&](int from, int to) { return msToNs(from + random.bounded(to - from + 1)); };
    for (int contact = 0; contact <= jumps; ++contact) {
        // The length so far is the start of the phase added next. The true landing is thus the
        // first touch, before any bounces, 1.0 s for the first contact.
        touchdowns.push_back(script.totalNs());
        const int bounces = int(random.bounded(3));
        // Two bounces last at most 2 * (4 + 4) = 16 ms. A debounce time shorter than the bounces
        // could let them be registered as contacts of their own.
        for (int b = 0; b < bounces; ++b) {
            script.add(true, ms(1, 4));
            script.add(false, ms(1, 4));
        }
        script.add(true, ms(120, 250));
        if (contact == jumps)
            break; // the last contact stays on the mat until the series ends
        // Taken after the contact phase was added, so it is the moment the mat becomes free. The
        // last contact has none: there is one take-off fewer than landings.
        takeoffs.push_back(script.totalNs());
        script.add(false, ms(250, 450));
    }
    // Prolongs the last contact by 3 s. The series time, rounded up to whole seconds, ends less
    // than 2.5 s after the last landing, so no further edge falls into the series.
    script.add(true, sToNs(3.0));

    MonotonicCounter clock;
    SimulatedMatBackend backend(clock);
    backend.setScript(script, QStringLiteral("bench"));
    PrintingReport report;
    MatAccess access(backend, report);
    access.ScanUsbDevices();
    CountingMat mat(access, clock);

    AppSettings settings;
    settings.PrellSerie = debounceMs;
    // The series ends 1.5 s after the last contact started.
    settings.ZeitSerie = int(std::ceil(double(touchdowns.back() - touchdowns.front()) / 1e9 + 1.5));
    Stopwatch stopwatch(clock);
    QtEventWait wait;
    SeriesStore store;
    SeriesStatistics statistics;
    GraphPage graph(settings, store, statistics, report);
    graph.prepareAtStart();
    SeriesPage page(settings, mat, stopwatch, wait, store, graph, report);
    page.prepareTable();
    page.setSeriesStopRequested(true);
    page.resize(page.minimumSize());
    page.show();
    QApplication::processEvents();

    // An edge as the measurement registered it, with the count of the same clock that drives the
    // simulated mat. Both can therefore be subtracted directly.
    struct Stamp
    {
        bool pressed;
        qint64 at;
    };
    std::vector<Stamp> stamps;
    // Room for all expected edges in advance, so the list does not have to grow inside the timed
    // loop: 120 jumps reserve 488 places for 241 edges.
    stamps.reserve(4 * size_t(jumps) + 8);
    page.measurement().onEdgeStamped = [&](bool pressed, long double) {
        // The clock is read before the counting mat is told, so its bookkeeping adds nothing to
        // the stamp.
        stamps.push_back({pressed, clock.counter()});
        mat.edgeStamped();
    };

    std::printf(
        "series of %d jumps, debounce %d ms, series time %d s, real clock, page live offscreen\n",
        jumps, debounceMs, settings.ZeitSerie);
    mat.OpenMatDevice();
    backend.restartScript(); // the replay starts here
    const qint64 replayStart = backend.replayStartCount();
    const qint64 loopStart = clock.counter();
    rusage before{};
    // The kernel's totals for the whole process, all threads included. Taking them right before
    // and after the series lets the difference leave out the setup.
    getrusage(RUSAGE_SELF, &before);
    page.BitBtnStartSerieClick();
    const qint64 loopEnd = clock.counter();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);

    std::vector<qint64> presses;
    std::vector<qint64> releases;
    // Subtracting the start of the replay puts the stamps on the script's own time scale, where
    // touchdowns and takeoffs already are.
    for (const Stamp& stamp : stamps)
        (stamp.pressed ? presses : releases).push_back(stamp.at - replayStart);

    // Each registered edge belongs to the script edge just before it.
    auto latencies = [](const std::vector<qint64>& truth, const std::vector<qint64>& seen,
                        int& missed, int& extra) {
        // Goes through both lists once, which needs them in ascending order. Landings and
        // take-offs are matched in separate calls, so a stamp is never paired with an edge of the
        // other kind.
        std::vector<double> result;
        size_t t = 0;
        missed = 0;
        extra = 0;
        for (qint64 at : seen) {
            // Moves on to the latest script edge at or before the stamp. With edges at 1.0, 1.5
            // and 2.0 s and stamps at 1.0001 and 2.0001 s, the second stamp passes over 1.5 s,
            // which counts as missed, and gets a latency of 100 us from 2.0 s.
            while (t + 1 < truth.size() && truth[t + 1] <= at) {
                ++missed; // a script edge passed without being registered
                ++t;
            }
            if (t < truth.size() && truth[t] <= at) {
                result.push_back(double(at - truth[t]) / 1000.0);
                ++t;
            } else {
                // No unused script edge lies before the stamp. After 1.0 s has been matched, a
                // stamp at 1.2 s is extra if the next edge comes at 1.5 s.
                ++extra;
            }
        }
        return result;
    };
    int missedPresses = 0, extraPresses = 0, missedReleases = 0, extraReleases = 0;
    std::vector<double> pressLatency = latencies(touchdowns, presses, missedPresses, extraPresses);
    std::vector<double> releaseLatency =
        latencies(takeoffs, releases, missedReleases, extraReleases);
    std::vector<double> all = pressLatency;
    all.insert(all.end(), releaseLatency.begin(), releaseLatency.end());

    const int expectedContacts = jumps + 1;
    // A jump lies between two contacts, so n counted jumps stand for n + 1 contacts.
    const int registered = store.SeriesCount + 1;
    const double loopSeconds = double(loopEnd - loopStart) / 1e9;
    // Reckoned rather than measured, with one full debounce wait per registered edge: 241 edges at
    // 80 ms make 19.28 s.
    const double waitSeconds = double(stamps.size()) * debounceMs / 1000.0;
    std::printf("contacts: expected %d, registered %d (SeriesCount %d); table rows %d\n",
                expectedContacts, registered, store.SeriesCount, page.table().rowCount());
    // The missed figure is the script's edges less the matched ones. It so includes edges after
    // the last stamp, which the matching never reaches.
    std::printf("contact starts: %zu registered, %d missed, %d extra\n", presses.size(),
                int(touchdowns.size()) - int(pressLatency.size()), extraPresses);
    std::printf("contact ends:   %zu registered, %d missed, %d extra\n", releases.size(),
                int(takeoffs.size()) - int(releaseLatency.size()), extraReleases);
    std::printf("detection latency over %zu edges [us]: median %.1f, p99 %.1f, max %.1f\n",
                all.size(), percentile(all, 0.5), percentile(all, 0.99),
                all.empty() ? 0.0 : *std::max_element(all.begin(), all.end()));
    std::printf("  contact starts: median %.1f, p99 %.1f; contact ends: median %.1f, p99 %.1f\n",
                percentile(pressLatency, 0.5), percentile(pressLatency, 0.99),
                percentile(releaseLatency, 0.5), percentile(releaseLatency, 0.99));

    // Measured against true contact and flight times of the script.
    double worstContact = 0, worstFlight = 0;
    // The store counts jumps from 1, the script lists from 0: jump 1 has its contact from
    // touchdowns[0] to takeoffs[0] and its flight from there to touchdowns[1]. The smaller of the
    // two counts keeps the indices inside the lists if more jumps were registered than scripted.
    for (int i = 1; i <= std::min(store.SeriesCount, jumps); ++i) {
        const double trueContact =
            double(takeoffs[size_t(i - 1)] - touchdowns[size_t(i - 1)]) / 1e9;
        const double trueFlight = double(touchdowns[size_t(i)] - takeoffs[size_t(i - 1)]) / 1e9;
        worstContact =
            std::max(worstContact, std::abs(double(store.SeriesContact[i]) - trueContact));
        worstFlight = std::max(worstFlight, std::abs(double(store.SeriesFlight[i]) - trueFlight));
    }
    std::printf("largest error against the script: contact time %.1f us, flight time %.1f us\n",
                worstContact * 1e6, worstFlight * 1e6);
    // The lower bound on the divisor covers runs where the reckoned waits reach or exceed the
    // length of the loop.
    std::printf("loop: %.2f s, %lld passes; %.0f passes/s overall, %.0f passes/s outside the "
                "debounce waits\n",
                loopSeconds, mat.reads, double(mat.reads) / loopSeconds,
                double(mat.reads) / std::max(1e-9, loopSeconds - waitSeconds));
    std::printf(
        "passes: longest gap between two reads (outside the waits) %.1f us, %d gaps over 1 ms; "
        "%ld involuntary and %ld voluntary context switches\n",
        double(mat.longestGapNs) / 1000.0, mat.gapsOver1ms, after.ru_nivcsw - before.ru_nivcsw,
        after.ru_nvcsw - before.ru_nvcsw);
    std::printf("reports: %d errors, %d messages; peak memory %ld KiB\n", report.errors,
                report.messages, peakMemoryKiB());
    // The list of latencies is as long as the list of stamps only if each stamp found its script
    // edge, so extra edges fail here and missing ones in the two counts below. The size of the
    // latencies does not affect the result.
    const bool ok = registered == expectedContacts && all.size() == stamps.size() &&
                    int(pressLatency.size()) == expectedContacts &&
                    int(releaseLatency.size()) == jumps;
    std::printf("%s\n", ok ? "OK: no contact missed or added" : "FAULT: contacts missed or added");
    return ok ? 0 : 1;
}
