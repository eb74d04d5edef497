// The jump-mat measuring program: start-up.
#include "appsettings.h"
#include "commandline.h"
#include "eventwait.h"
#include "libftdibackend.h"
#include "leftbehindthreads.h"
#include "libftdiversion.h"
#include "mataccess.h"
#include "messageboxreport.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "simulatedmatbackend.h"
#include "settingsfile.h"
#include "simulatedmatwindow.h"
#include "stopwatch.h"
#include "systemfacts.h"
#include "tformmain.h"
#include "timingcheckcommand.h"
#include "timingcheckcontroller.h"
#include "translations.h"
#include "usbhotplugwatcher.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QIcon>
#include <QLocale>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// plenvik --check: one line per part the program needs, exit status 0 when
// everything needed is there. Runs without a display.
int RunCheck(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Plenvik"));
    const InterfaceTranslators translators(InterfaceLanguageFor(QLocale().uiLanguages()));
    AppSettings settings;
    ReadSettings(settings, nullptr); // an unreadable file: the defaults (no server)
    const QList<SystemCheckLine> lines =
        CheckSystem(CurrentSystemFacts(LibFtdiVersion(), settings.Datenbank.server));
    std::fprintf(stdout, "%s", qUtf8Printable(SystemCheckText(lines)));
    return SystemCheckPassed(lines) ? 0 : 1;
}

// Without a platform plugin Qt ends the program with its own English text
// before any window: say first, in German, which package brings it.
void SayWhenPlatformPluginMissing()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    if (folder.entryList({QStringLiteral("libqxcb.so"), QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(QCoreApplication::translate(
                         "SystemCheck", "Das Plattform-Plugin fehlt (Paket qt6-qpa-plugins). Das "
                                        "Fenster kann nicht erscheinen.")));
}

bool AskedFor(int argc, char* argv[], const char* option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0)
            return true;
    }
    return false;
}

bool AskedForCheck(int argc, char* argv[])
{
    return AskedFor(argc, argv, "--check");
}

// plenvik --check-timing FILE: the timing check without a window (no display needed).
int RunTimingCheck(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Plenvik"));
    const InterfaceTranslators translators(InterfaceLanguageFor(QLocale().uiLanguages()));
    CommandLine commandLine;
    QString error;
    if (!parseCommandLine(QCoreApplication::arguments().mid(1), commandLine, &error)) {
        std::fprintf(stderr, "%s\n\n%s", qUtf8Printable(error), qUtf8Printable(commandLineUsage()));
        return 2;
    }
    if (commandLine.help) {
        std::fprintf(stdout, "%s", qUtf8Printable(commandLineUsage()));
        return 0;
    }
    TerminalReport report;
    std::unique_ptr<FtBackend> backend;
    TimingCheckCommand command;
    command.file = commandLine.timingFile;
    if (commandLine.mat == CommandLine::Mat::Adapter) {
        backend = std::make_unique<LibFtdiBackend>();
    } else {
        auto simulation = std::make_unique<SimulatedMatBackend>();
        if (commandLine.mat == CommandLine::Mat::SimulatedScript &&
            !LoadSimulationScript(*simulation, commandLine.scriptFile, nullptr))
            return 2;
        // The check bridges the simulated mat's wires, as a person on the mat would.
        SimulatedMatBackend* simulated = simulation.get();
        command.bridgeWires = [simulated](bool bridged) { simulated->setWiresBridged(bridged); };
        backend = std::move(simulation);
    }
    // Read as the settings choose, as every measurement is.
    AppSettings settings;
    ReadSettings(settings, nullptr);
    command.sampling = MatSamplingChoice{settings.Abtastung != 0,
                                         settings.Abtastung != 0 ? settings.Abtastung : 10'000};
    return RunTimingCheckCommand(*backend, command, report);
}
} // namespace

static int RunProgram(int argc, char* argv[]);

int main(int argc, char* argv[])
{
    if (AskedForCheck(argc, argv))
        return RunCheck(argc, argv);
    if (AskedFor(argc, argv, "--check-timing"))
        return RunTimingCheck(argc, argv);
    const int status = RunProgram(argc, argv);
    // A thread still stuck at a silent server (the window did not wait for
    // it) must not find the libraries torn down under it when it wakes: the
    // program ends here, its files written and closed.
    if (LeftBehindThreads::running() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

static int RunProgram(int argc, char* argv[])
{
    SayWhenPlatformPluginMissing();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenvik"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/plenvik.png")));
    // German, or English for a user who asks for it; the toolkit's own
    // buttons and dialogs follow the same choice.
    const InterfaceTranslators translators(InterfaceLanguageFor(QLocale().uiLanguages()));

    CommandLine commandLine;
    QString error;
    if (!parseCommandLine(QApplication::arguments().mid(1), commandLine, &error)) {
        std::fprintf(stderr, "%s\n\n%s", qUtf8Printable(error), qUtf8Printable(commandLineUsage()));
        return 2;
    }
    if (commandLine.help) {
        std::fprintf(stdout, "%s", qUtf8Printable(commandLineUsage()));
        return 0;
    }

    std::unique_ptr<FtBackend> backend;
    SimulatedMatBackend* simulated = nullptr;
    if (commandLine.mat == CommandLine::Mat::Adapter) {
        backend = std::make_unique<LibFtdiBackend>();
    } else {
        auto simulation = std::make_unique<SimulatedMatBackend>();
        // Started from the desktop there is no terminal: the fault comes in a
        // box, except where no screen shows it (offscreen, minimal), as the
        // box could never be closed there.
        MessageBoxReport startReport;
        const bool boxesSeen =
            !QStringList{QStringLiteral("offscreen"), QStringLiteral("minimal")}.contains(
                QGuiApplication::platformName());
        if (commandLine.mat == CommandLine::Mat::SimulatedScript &&
            !LoadSimulationScript(*simulation, commandLine.scriptFile,
                                  boxesSeen ? &startReport : nullptr))
            return 2;
        simulated = simulation.get();
        backend = std::move(simulation);
    }

    // The program's shared state, alive for the whole run.
    AppSettings settings;
    MessageBoxReport report;
    MatAccess mat(*backend, report);
    // The opened mat is read and time-stamped on a thread of its own.
    mat.sampleOnOwnThread();
    MonotonicCounter counter;
    Stopwatch stopwatch(counter);
    QtEventWait wait;
    SeriesStore store;
    SeriesStatistics statistics;

    TFormMain mainWindow(settings, mat, stopwatch, wait, store, statistics, report);
    report.setParentWindow(&mainWindow);
    mainWindow.setSimulationMode(simulated != nullptr);

    // The simulated mat's own window must not keep the program running.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&mainWindow, &TFormMain::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    // A mat plugged in later, or again: libusb tells where it can.
    std::unique_ptr<UsbHotplugWatcher> hotplug;
    if (!simulated) {
        hotplug = std::make_unique<UsbHotplugWatcher>();
        QObject::connect(hotplug.get(), &UsbHotplugWatcher::adapterArrived, &mainWindow,
                         &TFormMain::usbAdaptersChanged);
        QObject::connect(hotplug.get(), &UsbHotplugWatcher::adapterLeft, &mainWindow,
                         &TFormMain::usbAdaptersChanged);
    }

    std::unique_ptr<SimulatedMatWindow> matWindow;
    if (simulated) {
        matWindow = std::make_unique<SimulatedMatWindow>(*simulated);
        matWindow->show();
        mainWindow.setSimulatedMatWindow(matWindow.get());
        // The timing check bridges the simulated mat's wires while it runs.
        mainWindow.timingCheck()->bridgeWires = [simulated](bool bridged) {
            simulated->setWiresBridged(bridged);
        };
    }
    mainWindow.show();
    return app.exec();
}
