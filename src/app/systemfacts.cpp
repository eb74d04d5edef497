#include "systemfacts.h"

#include "historycontroller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSqlDatabase>
#include <QTemporaryFile>

namespace {
// The platform plugins whose libraries load (their own dependencies, such as
// the xcb libraries, are there too), by short name: "xcb", "wayland", ...
QStringList LoadablePlatformPlugins()
{
    QStringList names;
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("libq*.so")}, QDir::Files)) {
        QPluginLoader loader(file.absoluteFilePath());
        if (!loader.load())
            continue;
        QString name = file.completeBaseName().mid(4); // without "libq"
        if (name.startsWith(QLatin1String("wayland")))
            name = QStringLiteral("wayland");
        if (!names.contains(name))
            names << name;
        // Left loaded: unloading Qt's plugins while the program runs is not safe.
    }
    return names;
}

QString InstalledUdevRule()
{
    const QString rule = QStringLiteral("60-plenvik-ftdi.rules");
    const QStringList folders = {
        QStringLiteral("/etc/udev/rules.d"), QStringLiteral("/usr/lib/udev/rules.d"),
        QStringLiteral("/lib/udev/rules.d"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/udev/rules.d")};
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder).filePath(rule));
        if (file.isFile())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return QString();
}

bool CanWriteIn(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("schreibprobe-XXXXXX")));
    return probe.open() && probe.write("x", 1) == 1 && probe.flush();
}

QString SoundOutput()
{
    // The tones go to a PulseAudio server (PipeWire's pipewire-pulse is one
    // too); a sound card or PipeWire alone is not enough.
    const QString server = qEnvironmentVariable("PULSE_SERVER");
    if (!server.isEmpty())
        return QStringLiteral("PulseAudio (%1)").arg(server);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native")))
        return QStringLiteral("PulseAudio (%1/pulse/native)").arg(runtime);
    return QString();
}
} // namespace

SystemFacts CurrentSystemFacts(const QString& ftdiVersion, bool serverChosen)
{
    SystemFacts facts;
    facts.platformPlugins = LoadablePlatformPlugins();
    facts.sqlDrivers = QSqlDatabase::drivers();
    facts.serverChosen = serverChosen;
    facts.ftdiVersion = ftdiVersion;
    facts.udevRule = InstalledUdevRule();
    facts.dataFolder = QFileInfo(HistoryController::defaultDatabaseFile()).absolutePath();
    facts.dataFolderWritable = CanWriteIn(facts.dataFolder);
    facts.soundOutput = SoundOutput();
    return facts;
}
