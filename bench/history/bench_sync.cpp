// The sync with a club server under load:
//  - a laptop with 1000 waiting measurements (100 000 jumps) catches up
//    with the server (goal: 10 s);
//  - a laptop takes over 2000 changed rows from the server (goal: 2 s);
//  - while a laptop pulls, a measurement ending on it is written at once
//    (goal: the pull holds the local write lock at most 100 ms);
//  - beside them, psql's plain COPY of the same rows into a fresh database
//    of the same schema and out of the server: the catch-up and the first
//    pull should take at most twice as long as those.
//
//   bench_sync --postgres SOCKET_FOLDER_OR_HOST [--user NAME] [--measurements N] [--jumps N]
//
// run-sync-bench.sh starts a throw-away PostgreSQL server for it.

#include "historydatabase.h"
#include "measurementrecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cmath>
#include <cstdio>

namespace {

MeasurementRecord series(const QUuid& athlete, int jumps, int variant)
{
    MeasurementRecord record = NewMeasurementRecord(MeasurementKind::Series);
    record.athleteId = athlete;
    record.startedUtc = record.startedUtc.addSecs(-variant * 60);
    record.prellSerie = 80;
    record.zeitSerie = 60;
    for (int i = 0; i < jumps; ++i) {
        const double flight = 0.4 + 0.1 * std::sin(variant * 7 + i);
        record.jumps.append(
            {0.18 + 0.05 * std::cos(variant + i), flight, flight * flight * 981 / 8});
        record.rawChanges.append({true, i * 600'000'000LL, 1'000});
        record.rawChanges.append({false, i * 600'000'000LL + 200'000'000LL, 1'000});
    }
    return record;
}

MeasurementRecord singleJump(const QUuid& athlete, int variant)
{
    MeasurementRecord record = NewMeasurementRecord(MeasurementKind::SingleJump);
    record.athleteId = athlete;
    record.startedUtc = record.startedUtc.addSecs(-variant);
    record.contactTime = 0.2;
    record.flightTime = 0.45 + variant % 7 / 100.0;
    record.height = record.flightTime * record.flightTime * 981 / 8;
    record.rawChanges = {{false, 0, 1000}, {true, 200'000'000, 1000}, {false, 650'000'000, 1000}};
    return record;
}

bool freshServerDatabase(DatabaseTarget& target, const QString& name)
{
    QSqlDatabase admin =
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
    admin.setHostName(target.host);
    admin.setDatabaseName(QStringLiteral("postgres"));
    admin.setUserName(target.user);
    bool ok = admin.open();
    if (ok) {
        QSqlQuery query(admin);
        ok = query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)) &&
             query.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    }
    admin.close();
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    target.databaseName = name;
    return ok;
}

const char* const CopiedTables[] = {"athletes", "measurements", "jumps", "raw_changes"};

// Runs psql with `commands` on `database`; the milliseconds it took, or -1.
double timedPsql(const DatabaseTarget& server, const QString& database, const QString& commands,
                 bool oneTransaction)
{
    QProcess psql;
    QStringList arguments{QStringLiteral("-X"), QStringLiteral("-q"),
                          QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                          QStringLiteral("-h"), server.host,
                          QStringLiteral("-U"), server.user,
                          QStringLiteral("-d"), database};
    if (oneTransaction)
        arguments.append(QStringLiteral("-1"));
    QElapsedTimer timer;
    timer.start();
    psql.start(QStringLiteral("psql"), arguments);
    psql.write(commands.toUtf8());
    psql.closeWriteChannel();
    if (!psql.waitForFinished(600'000) || psql.exitCode() != 0) {
        std::fprintf(stderr, "psql: %s\n", psql.readAllStandardError().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// The same rows as the sync's: read out with COPY TO, then written with
// COPY FROM into a fresh database of the same schema (keys and references
// checked as in the sync's tables).
struct CopyTimes
{
    double out = -1;
    double in = -1;
};

CopyTimes copyBaseline(DatabaseTarget server, const QString& folder)
{
    CopyTimes times;
    QString out;
    QString in;
    for (const char* table : CopiedTables) {
        const QString file = QStringLiteral("%1/%2.copy").arg(folder, QLatin1String(table));
        out += QStringLiteral("\\copy %1 TO '%2'\n").arg(QLatin1String(table), file);
        in += QStringLiteral("\\copy %1 FROM '%2'\n").arg(QLatin1String(table), file);
    }
    times.out = timedPsql(server, server.databaseName, out, false);
    if (!freshServerDatabase(server, QStringLiteral("bench_copy")))
        return times;
    HistoryDatabase schema;
    if (!schema.open(server)) // the same tables, indexes and references
        return times;
    schema.close();
    times.in = timedPsql(server, server.databaseName, in, true);
    return times;
}

// Writes one measurement after another into `file` on a thread of its own
// (as the measuring pages do while the sending thread pulls) and keeps the
// longest time one took.
class MeasuringMeanwhile
{
public:
    explicit MeasuringMeanwhile(const QString& file)
    {
        m_thread.reset(QThread::create([this, file] {
            HistoryDatabase laptop;
            if (!laptop.open(DatabaseTarget::sqlite(file)))
                return;
            int variant = 0;
            while (!m_stop.load()) {
                QElapsedTimer took;
                took.start();
                laptop.writeMeasurement(singleJump(QUuid(), ++variant));
                m_longestNs = std::max<qint64>(m_longestNs.load(), took.nsecsElapsed());
                QThread::msleep(5);
            }
        }));
        m_thread->start();
    }
    // Stops; the longest write in milliseconds.
    double stop()
    {
        m_stop = true;
        m_thread->wait();
        return double(m_longestNs.load()) / 1e6;
    }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_longestNs{0};
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString host;
    QString user = QStringLiteral("plenvik");
    int measurements = 1000;
    int jumps = 100;
    int pulledRows = 2000;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--postgres"))
            host = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--user"))
            user = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--measurements"))
            measurements = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--jumps"))
            jumps = arguments[i + 1].toInt();
    }
    if (host.isEmpty()) {
        std::fprintf(stderr, "usage: bench_sync --postgres SOCKET_FOLDER_OR_HOST\n");
        return 2;
    }
    QTemporaryDir dir;
    DatabaseTarget server;
    server.kind = DatabaseTarget::Kind::PostgreSQL;
    server.host = host;
    server.user = user;
    if (!freshServerDatabase(server, QStringLiteral("bench_sync"))) {
        std::fprintf(stderr, "cannot create the server database\n");
        return 1;
    }

    // 1. Catching up: measurements kept while the server was away.
    HistoryDatabase laptop;
    if (!laptop.open(DatabaseTarget::sqlite(dir.filePath(QStringLiteral("a.sqlite"))))) {
        std::fprintf(stderr, "%s\n", qPrintable(laptop.lastError()));
        return 1;
    }
    QList<Athlete> athletes;
    for (int i = 0; i < 40; ++i) {
        athletes.append(
            {QUuid::createUuid(), QStringLiteral("Athlet %1").arg(i), 2000 + i % 10, QString()});
        laptop.saveAthlete(athletes.last(), true);
    }
    for (int i = 0; i < measurements; ++i)
        laptop.writeMeasurement(series(athletes[i % athletes.size()].id, jumps, i), true);
    MeasurementRecorder recorder(laptop);
    recorder.setServer(server);
    QElapsedTimer timer;
    timer.start();
    const bool caughtUp = recorder.upload();
    const double catchUpMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("catch up: %d measurements (%d jumps) waiting -> on the server in %.0f ms%s\n",
                measurements, measurements * jumps, catchUpMs,
                caughtUp ? "" : qPrintable(QStringLiteral(" FAILED: ") + recorder.lastError()));

    const CopyTimes copy = copyBaseline(server, dir.path());
    std::printf("plain COPY of the same rows: into a fresh database %.0f ms (catch-up %.1f x),"
                " out of the server %.0f ms\n",
                copy.in, catchUpMs / copy.in, copy.out);

    // 2. Taking over: another laptop pulls what changed (here: 2000 new
    // single jumps of one training, plus the catch-up above for a first pull).
    HistoryDatabase other;
    other.open(DatabaseTarget::sqlite(dir.filePath(QStringLiteral("b.sqlite"))));
    MeasurementRecorder otherRecorder(other);
    otherRecorder.setServer(server);
    MeasuringMeanwhile meanwhile(dir.filePath(QStringLiteral("b.sqlite")));
    QThread::msleep(100); // its first write opens the file
    timer.restart();
    otherRecorder.upload();
    const double firstPullMs = double(timer.nsecsElapsed()) / 1e6;
    const double longestWriteMs = meanwhile.stop();
    std::printf("first pull of the whole server (%d rows): %.0f ms (%.1f x COPY TO); a measurement"
                " ending meanwhile took at most %.0f ms to write\n",
                otherRecorder.lastPulled(), firstPullMs, firstPullMs / copy.out, longestWriteMs);
    for (int i = 0; i < pulledRows; ++i)
        laptop.writeMeasurement(singleJump(athletes[i % athletes.size()].id, i), true);
    recorder.upload();
    timer.restart();
    const bool pulled = otherRecorder.upload();
    std::printf("pull: %d changed rows taken over in %.0f ms%s\n", otherRecorder.lastPulled(),
                double(timer.nsecsElapsed()) / 1e6,
                pulled ? "" : qPrintable(QStringLiteral(" FAILED: ") + otherRecorder.lastError()));
    return caughtUp && pulled ? 0 : 1;
}
