// From the end of a series to the onset of its end tone, on the real clock:
// the main window runs timed series on a simulated mat (offscreen), the
// tones go through the program's sound output to a PulseAudio null sink, and parec
// records its monitor. Also the countdown beeps against their seconds.
//
//   tests/sound/with-sound-server.sh build/bench/sound/bench_endtone [series]
//   (default 8 series of 5 s)

#include "appsettings.h"
#include "eventwait.h"
#include "mataccess.h"
#include "monitorrecorder.h"
#include "seriespage.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "simulatedmatbackend.h"
#include "soundcontroller.h"
#include "soundoutput.h"
#include "stopwatch.h"
#include "tformmain.h"
#include "userreport.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Nanoseconds in a millisecond. The 64-bit type matters: 5 s are 5,000,000,000 ns, too many for a
// 32-bit int.
constexpr qint64 MsNs = 1'000'000;

class PrintingReport : public UserReport
{
public:
    void error(const QString& text) override
    {
        std::fprintf(stderr, "Fehler: %s\n", qUtf8Printable(text));
    }
    void message(const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }
};

// Sorts its own copy, so the caller's order stays. With 8 values the median is the upper middle
// one, ms[4]. The empty case returns early, because front() and back() need a value.
void printFigures(const char* what, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("%s: none\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s: n %zu, min %.1f ms, median %.1f ms, max %.1f ms\n", what, ms.size(),
                ms.front(), ms[ms.size() / 2], ms.back());
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    // The name of the monitor to record comes from the environment. Without it the program ends
    // before it builds a window.
    const QString monitor = qEnvironmentVariable("PLENVIK_SOUND_MONITOR");
    if (monitor.isEmpty()) {
        std::fprintf(stderr, "Kein Tonserver (%s): mit tests/sound/with-sound-server.sh starten\n",
                     qUtf8Printable(qEnvironmentVariable("PLENVIK_SOUND_SERVER_PROBLEM")));
        return 1;
    }
    // Sends Qt's standard paths to separate test locations. This has to come before the window is
    // built, so that its files are not looked for in the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    MonotonicCounter clock;
    SimulatedMatBackend backend(clock);
    PrintingReport report;
    MatAccess mat(backend, report);
    mat.sampleOnOwnThread();
    Stopwatch stopwatch(clock);
    QtEventWait wait;
    SeriesStore store;
    SeriesStatistics statistics;
    AppSettings settings;
    TFormMain window(settings, mat, stopwatch, wait, store, statistics, report);
    window.show();
    // After the settings file was read at the first showing.
    settings.PrellSerie = 20;
    settings.ZeitSerie = 5;
    // A fresh null sink takes its first data in one long block (up to 2 s).
    QTest::qWait(2500);
    if (!window.sound()->problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(window.sound()->problem()));
        return 1;
    }

    MatScript script;
    // The script lasts 0.5 + 11 * 0.55 = 6.55 s. A 5 s series starting with the contact at 0.5 s
    // ends at 5.5 s, while the jumps are still going on.
    script.add(false, 500 * MsNs);
    for (int jump = 0; jump < 11; ++jump) {
        script.add(true, 200 * MsNs);
        script.add(false, 350 * MsNs);
    }
    backend.setScript(script, QStringLiteral("bench"));
    SeriesPage& page = *window.TabSheetSerie;
    QObject::connect(&page, &SeriesPage::seriesStatusShown, &page,
                     [&](SeriesObserver::Status status) {
                         // Starts the script afresh for each series, so the first landing comes
                         // 500 ms after the restart. The zero timer puts the restart off until the
                         // event loop runs again, after the page's signal has been handled.
                         if (status == SeriesObserver::Status::Waiting)
                             QTimer::singleShot(0, &page, [&] { backend.restartScript(); });
                     });

    int played = 0;
    // With the page as context the counter is raised in the page's thread. It serves only the
    // message about a wrong number of tones.
    QObject::connect(&window.sound()->output(), &SoundOutput::tonePlayed, &page,
                     [&played] { ++played; });
    MonitorRecorder recorder;
    QString error;
    if (!recorder.start(monitor, &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    // Gives the recording a lead before the first series, whose ready tone must already be heard.
    QTest::qWait(300);
    std::vector<qint64> ends;
    for (int run = 0; run < runs; ++run) {
        page.BitBtnStartSerieClick();
        // The due end is the first contact plus the series time: a first contact at 10.0 s gives
        // 15.0 s. It is noted right after each run, before the next series brings a new first
        // contact.
        ends.push_back(page.measurement().firstContactNs() +
                       qint64(settings.ZeitSerie) * 1000 * MsNs);
        // Leaves time for the end tone to sound and be recorded before the next series or the stop
        // of the recorder.
        QTest::qWait(1000);
    }
    recorder.stop();

    // Each series sounds five tones: ready, three beeps, end.
    const QList<qint64> onsets = recorder.onsetsNs();
    // Tones are told apart by their position alone, so a single lost or added one would shift all
    // that follow. The default 8 series need exactly 40 onsets, otherwise no figures are printed.
    if (onsets.size() != qsizetype(ends.size()) * 5) {
        std::fprintf(
            stderr,
            "%lld Töne gehört, %zu erwartet (%lld Proben aufgenommen, %d Töne ausgegeben)\n",
            static_cast<long long>(onsets.size()), ends.size() * 5,
            static_cast<long long>(recorder.sampleCount()), played);
        return 1;
    }
    std::vector<double> endMs;
    std::vector<double> beepMs;
    for (size_t run = 0; run < ends.size(); ++run) {
        // Run 2 begins at onset 10: 10 is the ready tone, 11 to 13 are the beeps and 14 is the end
        // tone.
        const qsizetype first = qsizetype(run) * 5;
        endMs.push_back(double(onsets[first + 4] - ends[run]) / MsNs);
        // The beeps are due 3, 2 and 1 s before the end. For an end at 15.0 s the first is due at
        // 12.0 s, and an onset at 12.03 s gives 30 ms. Positive figures mean late, negative ones
        // early.
        for (int beep = 0; beep < 3; ++beep)
            beepMs.push_back(
                double(onsets[first + 1 + beep] - (ends[run] - (3 - beep) * 1000 * MsNs)) / MsNs);
    }
    std::printf(
        "series of %d s on a simulated mat, main window live (offscreen), PulseAudio null sink\n",
        settings.ZeitSerie);
    printFigures("series end -> end tone onset", endMs);
    printFigures("countdown second -> beep onset", beepMs);
    return 0;
}
