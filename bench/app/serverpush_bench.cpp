// How soon a change made on one laptop is on another, and what listening
// laptops cost the club server while idle.
//
// Part 1, two laptops online: laptop A keeps a measurement (its local
// commit starts the clock); laptop B, which does nothing, has it in its own
// database and has told its windows (serverChangesTaken) when the clock
// stops. Prints median and max over the changes (goal: max <= 2 s).
// Part 2: N laptops started, subscribed and left idle: the server's
// connections of the program, and the CPU of the server's processes and of
// the laptops (this process) over the idle time.
//
//   bench/app/run-serverpush-bench.sh BUILD_DIR [--changes 100] [--laptops 30] [--idle 60]

#include "appsettings.h"
#include "benchfigures.h"
#include "historycontroller.h"
#include "printingreport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Laptop
{
    Laptop(const QString& folder, const QString& socketFolder, int number)
    {
        settings.Datenbank.server = true;
        settings.Datenbank.host = socketFolder;
        settings.Datenbank.name = QStringLiteral("plenvik");
        settings.Datenbank.user = QStringLiteral("plenvik");
        controller = std::make_unique<HistoryController>(settings, report, &window);
        controller->databaseFile =
            QDir(folder).filePath(QStringLiteral("laptop-%1.sqlite").arg(number));
        controller->busy = [] { return false; };
        // Only the server's announcements bring the changes.
        controller->pollWithoutListeningMs = 3600 * 1000;
    }
    AppSettings settings;
    PrintingReport report;
    QWidget window;
    std::unique_ptr<HistoryController> controller;
};

MeasurementRecord single()
{
    MeasurementRecord record;
    record.id = QUuid::createUuid();
    record.kind = MeasurementKind::SingleJump;
    record.startedUtc = QDateTime::currentDateTimeUtc();
    record.computer = QStringLiteral("Halle");
    record.contactTime = 0.2;
    record.flightTime = 0.5;
    record.height = 30.65625;
    return record;
}

// CPU seconds of the server: the postmaster and its children.
double serverCpuSeconds(const QString& socketFolder)
{
    QFile pidFile(socketFolder + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray postmaster = pidFile.readLine().trimmed();
    const double tick = double(::sysconf(_SC_CLK_TCK));
    double seconds = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the name in parentheses: state, ppid, ... utime (14), stime (15).
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            continue;
        if (entry.toUtf8() != postmaster && fields[1] != postmaster)
            continue;
        seconds += (fields[11].toDouble() + fields[12].toDouble()) / tick;
    }
    return seconds;
}

double ownCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int programConnections(const QString& socketFolder)
{
    int count = -1;
    {
        QSqlDatabase admin =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("a"));
        admin.setHostName(socketFolder);
        admin.setDatabaseName(QStringLiteral("plenvik"));
        admin.setUserName(QStringLiteral("plenvik"));
        QSqlQuery query(admin);
        if (admin.open() &&
            query.exec(QStringLiteral(
                "SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = 'Plenvik'")) &&
            query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("a"));
    return count;
}

bool settled(HistoryController& laptop)
{
    return QTest::qWaitFor([&] { return !laptop.uploading(); }, 60000);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString socketFolder;
    int changes = 100;
    int laptops = 30;
    int idleSeconds = 60;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--postgres"))
            socketFolder = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--changes"))
            changes = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--laptops"))
            laptops = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--idle"))
            idleSeconds = arguments[i + 1].toInt();
    }
    if (socketFolder.isEmpty()) {
        std::fprintf(stderr, "usage: bench_serverpush --postgres SOCKET_FOLDER [--changes N] "
                             "[--laptops N] [--idle SECONDS]\n");
        return 2;
    }
    QTemporaryDir dir;

    // Part 1: a change on A, seen on B.
    Laptop a(dir.path(), socketFolder, 0);
    Laptop b(dir.path(), socketFolder, 1);
    a.controller->startUp();
    b.controller->startUp();
    if (!settled(*a.controller) || !settled(*b.controller))
        return 1;
    QUuid awaited;
    QElapsedTimer clock;
    double seenAfterMs = -1;
    QObject::connect(b.controller.get(), &HistoryController::serverChangesTaken, [&] {
        if (seenAfterMs < 0 && !awaited.isNull() && b.controller->local().measurement(awaited))
            seenAfterMs = double(clock.nsecsElapsed()) / 1e6;
    });
    std::vector<double> latencies;
    for (int i = 0; i < changes; ++i) {
        const MeasurementRecord record = single();
        awaited = record.id;
        seenAfterMs = -1;
        clock.start();
        a.controller->keep(record);
        if (!QTest::qWaitFor([&] { return seenAfterMs >= 0; }, 20000)) {
            std::fprintf(stderr, "change %d not seen within 20 s\n", i + 1);
            return 1;
        }
        latencies.push_back(seenAfterMs);
        // Apart, as a testing day's tries are.
        QTest::qWait(100);
    }
    std::printf("change on one laptop to another laptop's database and windows, %d changes:\n"
                "  median %.1f ms, p90 %.1f ms, max %.1f ms (goal: max <= 2000 ms)\n",
                changes, percentile(latencies, 0.5), percentile(latencies, 0.9),
                percentile(latencies, 1.0));

    // Part 2: laptops subscribed and idle.
    std::vector<std::unique_ptr<Laptop>> idle;
    for (int i = 0; i < laptops; ++i) {
        idle.push_back(std::make_unique<Laptop>(dir.path(), socketFolder, 10 + i));
        idle.back()->controller->startUp();
    }
    for (const auto& laptop : idle)
        if (!settled(*laptop->controller))
            return 1;
    a.controller.reset();
    b.controller.reset();
    QTest::qWait(2000); // the starts' echoes die down
    const double serverBefore = serverCpuSeconds(socketFolder);
    const double ownBefore = ownCpuSeconds();
    QElapsedTimer idleClock;
    idleClock.start();
    QTest::qWait(idleSeconds * 1000);
    const double wall = double(idleClock.elapsed()) / 1000;
    const double server = serverCpuSeconds(socketFolder) - serverBefore;
    const double own = ownCpuSeconds() - ownBefore;
    std::printf("%d laptops subscribed and idle for %.0f s:\n"
                "  connections of the program on the server: %d\n"
                "  server CPU %.2f s (%.2f %% of a core), laptops' CPU %.2f s (%.3f %% of a "
                "core per laptop)\n",
                laptops, wall, programConnections(socketFolder), server, 100 * server / wall, own,
                100 * own / wall / laptops);
    std::printf("load average %s\n", qUtf8Printable(loadAverage()));
    return 0;
}
