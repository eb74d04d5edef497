// The tones for real: the main window runs a scripted series and a single
// jump on a simulated mat on the real clock, the tones go through the
// program's own sound output to a PulseAudio null sink (with-sound-server.sh starts it), and
// parec records the sink's monitor. Every tone must begin within 30 ms of
// the moment it belongs to, and no other sound may be heard.

#include "appsettings.h"
#include "eventwait.h"
#include "historycontroller.h"
#include "mataccess.h"
#include "monitorrecorder.h"
#include "seriesmeasurement.h"
#include "seriespage.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "simulatedmatbackend.h"
#include "singlejumppage.h"
#include "soundcontroller.h"
#include "soundoutput.h"
#include "stopwatch.h"
#include "tformmain.h"
#include "userreport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <csignal>
#include <ctime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MsNs = 1'000'000;
constexpr qint64 AllowedNs = 30 * MsNs;

class SilentReport : public UserReport
{
public:
    void error(const QString& text) override { messages << text; }
    void message(const QString& text) override { messages << text; }
    QStringList messages;
};

struct Expected
{
    QString name;
    qint64 atNs;
};

} // namespace

class TestSoundOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tonesSoundAtTheirMoments();
    void silentWithoutDevice();
    void stoppedServerHoldsNeitherToneNorClose();

private:
    QString m_monitor;
};

void TestSoundOutput::initTestCase()
{
    m_monitor = qEnvironmentVariable("PLENVIK_SOUND_MONITOR");
    QStandardPaths::setTestModeEnabled(true);
}

void TestSoundOutput::tonesSoundAtTheirMoments()
{
    const QString problem = qEnvironmentVariable("PLENVIK_SOUND_SERVER_PROBLEM");
    if (m_monitor.isEmpty())
        QSKIP(qPrintable(problem.isEmpty()
                             ? u"Kein Tonserver: mit tests/sound/with-sound-server.sh starten"_s
                             : problem));
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    MonotonicCounter clock;
    SimulatedMatBackend backend(clock);
    SilentReport report;
    MatAccess mat(backend, report);
    mat.sampleOnOwnThread();
    Stopwatch stopwatch(clock);
    QtEventWait wait;
    SeriesStore store;
    SeriesStatistics statistics;
    AppSettings settings;
    TFormMain window(settings, mat, stopwatch, wait, store, statistics, report);
    // A history of this run's own, not one a program of another version left behind.
    window.history()->databaseFile = dir.filePath(u"verlauf.sqlite"_s);
    window.show();
    // After the settings file was read at the first showing.
    settings.PrellSerie = 20;
    settings.ZeitSerie = 5;
    QVERIFY(window.sound());
    MonitorRecorder recorder;
    QString error;
    QVERIFY2(recorder.start(m_monitor, &error), qPrintable(error));
    // The output opens with the window, ahead of the first measurement. A
    // fresh null sink takes its first data in one long block (up to 2 s):
    // the program has been up that long before anyone presses Start.
    QTest::qWait(2500);
    QCOMPARE(window.sound()->problem(), QString());

    QList<Expected> expected;
    // The series: off the mat for 0.6 s after the script starts, then jumps.
    MatScript series;
    series.add(false, 600 * MsNs);
    for (int jump = 0; jump < 12; ++jump) {
        series.add(true, 200 * MsNs);
        series.add(false, 350 * MsNs);
    }
    backend.setScript(series, u"serie"_s);
    SeriesPage& seriesPage = *window.TabSheetSerie;
    connect(&seriesPage, &SeriesPage::seriesStatusShown, this, [&](SeriesObserver::Status status) {
        if (status == SeriesObserver::Status::Waiting) {
            expected.append({u"Bereit (Serie)"_s, clock.counter()});
            QTimer::singleShot(0, this, [&] { backend.restartScript(); });
        }
    });
    seriesPage.BitBtnStartSerieClick();
    const qint64 firstContact = seriesPage.measurement().firstContactNs();
    QVERIFY(firstContact > expected.constFirst().atNs);
    QVERIFY(store.SeriesCount >= 8);
    const qint64 seriesEnd = firstContact + qint64(settings.ZeitSerie) * 1000 * MsNs;
    for (int left = 3; left >= 1; --left)
        expected.append({u"Countdown %1"_s.arg(left), seriesEnd - left * 1000 * MsNs});
    expected.append({u"Ende der Serie"_s, seriesEnd});
    QTest::qWait(1500);

    // A single jump: on the mat, take-off, landing.
    MatScript jump;
    jump.add(false, 400 * MsNs);
    jump.add(true, 300 * MsNs);
    jump.add(false, 450 * MsNs);
    jump.add(true, 1000 * MsNs);
    backend.setScript(jump, u"sprung"_s);
    SingleJumpPage& singlePage = *window.TabSheetEinzel;
    connect(&singlePage, &SingleJumpPage::matStateShown, this, [&](MatPanelState state) {
        if (state == MatPanelState::Armed) {
            expected.append({u"Bereit (Sprung)"_s, clock.counter()});
            QTimer::singleShot(0, this, [&] { backend.restartScript(); });
        }
    });
    singlePage.BitBtnStartEinzelClick();
    QVERIFY(singlePage.measurement().results().complete);
    expected.append({u"Ende des Sprungs"_s, backend.replayStartCount() + 1150 * MsNs});
    QTest::qWait(1200);
    recorder.stop();

    QVERIFY2(recorder.sampleCount() > 48000, "parec recorded nothing");
    const QList<qint64> onsets = recorder.onsetsNs();
    QStringList table;
    for (qsizetype i = 0; i < std::max(onsets.size(), expected.size()); ++i) {
        const QString name = i < expected.size() ? expected[i].name : u"(unerwartet)"_s;
        if (i < onsets.size() && i < expected.size())
            table << u"%1: %2 ms"_s.arg(name).arg(double(onsets[i] - expected[i].atNs) / MsNs, 0,
                                                  'f', 1);
        else
            table << u"%1: kein Gegenstück"_s.arg(name);
    }
    QStringList heard;
    for (qint64 onset : onsets)
        heard << QString::number(double(onset - expected.constFirst().atNs) / MsNs, 'f', 1);
    table << u"gehört (ms nach dem ersten Ereignis): "_s + heard.join(u", "_s);
    qInfo().noquote() << u"Einsatz der Töne nach ihrem Ereignis:\n  "_s + table.join(u"\n  "_s);
    QCOMPARE(onsets.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(std::abs(onsets[i] - expected[i].atNs) <= AllowedNs, qPrintable(table[i]));
    QVERIFY2(report.messages.isEmpty(), qPrintable(report.messages.join(u" | "_s)));
}

// Run with PULSE_SERVER naming no server: a measurement runs as ever, silent,
// and the status bar says so in one line; no message box.
void TestSoundOutput::silentWithoutDevice()
{
    if (!m_monitor.isEmpty())
        QSKIP("Es gibt ein Tonausgabegerät");
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    MonotonicCounter clock;
    SimulatedMatBackend backend(clock);
    SilentReport report;
    MatAccess mat(backend, report);
    mat.sampleOnOwnThread();
    Stopwatch stopwatch(clock);
    QtEventWait wait;
    SeriesStore store;
    SeriesStatistics statistics;
    AppSettings settings;
    settings.PrellSerie = 20;
    TFormMain window(settings, mat, stopwatch, wait, store, statistics, report);
    // A history of this run's own, not one a program of another version left behind.
    window.history()->databaseFile = dir.filePath(u"verlauf.sqlite"_s);
    window.show();
    auto* panel = window.findChild<QLabel*>(u"StatusPanelKlang"_s);
    QVERIFY(panel);
    QTRY_VERIFY(!window.sound()->problem().isEmpty());
    QVERIFY(panel->isHidden()); // nothing was to sound yet

    MatScript jump;
    jump.add(false, 100 * MsNs);
    jump.add(true, 200 * MsNs);
    jump.add(false, 300 * MsNs);
    jump.add(true, 500 * MsNs);
    backend.setScript(jump, u"sprung"_s);
    QTimer::singleShot(50, this, [&] { backend.restartScript(); });
    window.TabSheetEinzel->BitBtnStartEinzelClick();
    QVERIFY(window.TabSheetEinzel->measurement().results().complete);
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->text(), u"Töne aus"_s);
    QCOMPARE(panel->toolTip(), u"Kein Tonausgabegerät gefunden: Töne aus."_s);
    QCOMPARE(panel->accessibleName(), panel->text());
    // In full sight beside the simulation warning.
    QVERIFY(panel->width() >= panel->sizeHint().width());
    QVERIFY(panel->geometry().right() <= window.statusBar()->width());
    QVERIFY(QApplication::topLevelWidgets().size() >= 1);
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY2(!top->inherits("QMessageBox") || !top->isVisible(), "message box shown");
    QVERIFY2(report.messages.isEmpty(), qPrintable(report.messages.join(u" | "_s)));

    // Tones switched off: the line goes with the next measurement.
    settings.Klang.enabled = false;
    QTimer::singleShot(50, this, [&] { backend.restartScript(); });
    window.TabSheetEinzel->BitBtnStartEinzelClick();
    QVERIFY(panel->isHidden());
}

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The sound server stopped (SIGSTOP) for as long as it lives, then resumed.
struct StoppedServer
{
    explicit StoppedServer(pid_t server) : pid(server) { ::kill(pid, SIGSTOP); }
    ~StoppedServer() { ::kill(pid, SIGCONT); }
    pid_t pid;
};

// An output that plays: opened, the fresh null sink past its first long
// block, and a measurement's ready tone heard.
std::unique_ptr<SoundOutput> playingOutput()
{
    auto output = std::make_unique<SoundOutput>();
    output->prepare();
    QTest::qWait(2500);
    QSignalSpy played(output.get(), &SoundOutput::tonePlayed);
    output->post([at = monotonicNs()](ToneSchedule& s) { s.singleJumpStarted(at); });
    if (!played.wait(5000))
        return nullptr;
    return output;
}

} // namespace

// A sound server stopped with SIGSTOP while the tones play (a measurement
// waits for its athlete): writing gives up after its deadline and says so,
// and closing returns while the server is still stopped, whether the sound
// thread waits in a write or to connect again. A close that waited for the
// server would run into the test's time limit.
void TestSoundOutput::stoppedServerHoldsNeitherToneNorClose()
{
    const pid_t server = pid_t(qEnvironmentVariableIntValue("PLENVIK_SOUND_SERVER_PID"));
    if (m_monitor.isEmpty() || server <= 0)
        QSKIP("Kein eigener Tonserver: mit tests/sound/with-sound-server.sh starten");
    QStringList closeTimes;
    {
        std::unique_ptr<SoundOutput> output = playingOutput();
        QVERIFY(output);
        StoppedServer stopped(server);
        QTest::qWait(500); // the server's buffer is full: the thread waits in a write
        QElapsedTimer close;
        close.start();
        output.reset();
        closeTimes << u"in einem Schreibvorgang: %1 ms"_s.arg(close.elapsed());
    }
    {
        std::unique_ptr<SoundOutput> output = playingOutput();
        QVERIFY(output);
        QSignalSpy problems(output.get(), &SoundOutput::problemChanged);
        StoppedServer stopped(server);
        QTRY_VERIFY_WITH_TIMEOUT(!problems.isEmpty(), 10000);
        QCOMPARE(problems.constLast().constFirst().toString(),
                 u"Die Tonausgabe ist gestört: Töne aus."_s);
        // The next measurement tries again: connecting waits for the server.
        output->post([at = monotonicNs()](ToneSchedule& s) { s.measurementEnded(at); });
        output->post([at = monotonicNs()](ToneSchedule& s) { s.singleJumpStarted(at); });
        QTest::qWait(500);
        QElapsedTimer close;
        close.start();
        output.reset();
        closeTimes << u"beim Verbinden: %1 ms"_s.arg(close.elapsed());
    }
    qInfo().noquote() << u"Schließen bei angehaltenem Tonserver: "_s + closeTimes.join(u", "_s);
}

QTEST_MAIN(TestSoundOutput)
#include "test_soundoutput.moc"
