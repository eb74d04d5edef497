/*
 * Turns the program's arguments into a CommandLine value, supplies the usage text and loads the
 * script of a simulated mat. Parsing touches neither files nor the mat: it records the names it
 * finds, and the script is opened later, when LoadSimulationScript is called with a backend.
 * Failures come back as false together with a German text for the user.
 */
#include "commandline.h"

#include "simulatedmatbackend.h"
#include "userreport.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// Gives the free functions here a tr() whose texts are looked up under the translation context
// "CommandLine".
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};
} // namespace

// Works left to right and stops at the first fault. `result` is assigned only after the last
// argument has passed, so a failed call leaves the caller's value as it was. `errorMessage` may be
// null.
bool parseCommandLine(const QStringList& arguments, CommandLine& result, QString* errorMessage)
{
    CommandLine parsed;
    bool matChosen = false;
    const QString simulate = QStringLiteral("--simulate");
    const QString simulatePrefix = QStringLiteral("--simulate=");
    auto fail = [&](const QString& text) {
        if (errorMessage)
            *errorMessage = text;
        return false;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--check-timing")) {
            if (parsed.checkTiming)
                return fail(Texts::tr("Die Option --check-timing ist mehrfach angegeben."));
            // The argument after the option is taken as the file name whatever it looks like, even
            // with leading dashes. Taking it with ++i keeps the loop from reading it again as an
            // option.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
                return fail(Texts::tr("Bei --check-timing fehlt der Name der Ergebnisdatei."));
            parsed.checkTiming = true;
            parsed.timingFile = arguments[++i];
            continue;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            parsed.help = true;
            continue;
        }
        if (argument == QLatin1String("--check")) {
            parsed.check = true;
            continue;
        }
        if (argument == simulate || argument.startsWith(simulatePrefix)) {
            // One flag covers both forms, so "--simulate --simulate=a.txt" is refused just like
            // the same form given twice.
            if (matChosen)
                return fail(Texts::tr("Die Option --simulate ist mehrfach angegeben."));
            matChosen = true;
            if (argument == simulate) {
                parsed.mat = CommandLine::Mat::SimulatedManual;
            } else {
                // The prefix includes the equals sign: "--simulate=a.txt" leaves "a.txt", while
                // "--simulated" matches neither form and ends as an unknown argument.
                parsed.scriptFile = argument.mid(simulatePrefix.size());
                if (parsed.scriptFile.isEmpty())
                    return fail(Texts::tr("Bei --simulate= fehlt der Name der Skriptdatei."));
                parsed.mat = CommandLine::Mat::SimulatedScript;
            }
            continue;
        }
        return fail(Texts::tr("Unbekanntes Argument: %1").arg(argument));
    }
    result = parsed;
    return true;
}

QString commandLineUsage()
{
    return Texts::tr(
        "Aufruf: plenvik [--simulate | --simulate=DATEI]\n"
        "  (ohne Option)     Kontaktmatte am FTDI-USB-Adapter\n"
        "  --simulate        simulierte Kontaktmatte, von Hand bedient\n"
        "  --simulate=DATEI  simulierte Kontaktmatte, spielt das Skript DATEI ab\n"
        "  -h, --help        diese Hilfe\n"
        "  --check           prüft, ob alles Nötige installiert ist\n"
        "  --check-timing DATEI\n"
        "                    prüft die Zeitmessung ohne Fenster (RTS über die Matte\n"
        "                    oder verbundene Drähte zu CTS) und schreibt das Ergebnis\n"
        "                    als CSV in DATEI, die Kennzahlen in DATEI-zusammenfassung.csv;\n"
        "                    Rückgabewert 0: geprüft, 1: keine Änderung gesehen oder\n"
        "                    Prüfung nicht möglich, 2: falscher Aufruf\n");
}

bool LoadSimulationScript(SimulatedMatBackend& mat, const QString& path, UserReport* report)
{
    QString error;
    if (mat.loadScript(path, &error))
        return true;
    // Started from the desktop, there is no terminal to read it on.
    std::fprintf(stderr, "%s\n", qUtf8Printable(error));
    if (report)
        report->error(error);
    return false;
}
