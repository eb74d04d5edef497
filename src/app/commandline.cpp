#include "commandline.h"

#include "simulatedmatbackend.h"
#include "userreport.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};
} // namespace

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
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            parsed.help = true;
            continue;
        }
        if (argument == QLatin1String("--check")) {
            parsed.check = true;
            continue;
        }
        if (argument == simulate || argument.startsWith(simulatePrefix)) {
            if (matChosen)
                return fail(Texts::tr("Die Option --simulate ist mehrfach angegeben."));
            matChosen = true;
            if (argument == simulate) {
                parsed.mat = CommandLine::Mat::SimulatedManual;
            } else {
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
    return Texts::tr("Aufruf: plenvik [--simulate | --simulate=DATEI]\n"
                     "  (ohne Option)     Kontaktmatte am FTDI-USB-Adapter\n"
                     "  --simulate        simulierte Kontaktmatte, von Hand bedient\n"
                     "  --simulate=DATEI  simulierte Kontaktmatte, spielt das Skript DATEI ab\n"
                     "  -h, --help        diese Hilfe\n"
                     "  --check           prüft, ob alles Nötige installiert ist\n");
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
