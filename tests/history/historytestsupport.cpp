/*
 * Gives the history tests their databases and sample data. Environment variables decide between a
 * SQLite file and a PostgreSQL test server; the server's location comes from a state file, and a
 * script stops and starts it. freshTestDatabase() hides that choice from the tests, and
 * sampleSeries() supplies records that reveal rounding or lost fields.
 */
#include "historytestsupport.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// The first line of the state file is the server's folder. It is empty if the file cannot be read,
// which freshTestDatabase() reports as a missing server.
QString serverFolder()
{
    QFile state(qEnvironmentVariable("PLENVIK_TEST_PG_STATE"));
    if (!state.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(state.readLine()).trimmed();
}

} // namespace

bool testingPostgres()
{
    return qEnvironmentVariable("PLENVIK_TEST_DATABASE") == QLatin1String("postgresql");
}

// The caller passes an empty error text, as success is judged by its still being empty at the end.
// For SQLite nothing is deleted, so the file is new only if the folder has none of that name.
DatabaseTarget freshTestDatabase(const QString& name, const QString& folder, QString* error)
{
    if (!testingPostgres())
        return DatabaseTarget::sqlite(folder + QLatin1Char('/') + name + QStringLiteral(".sqlite"));
    DatabaseTarget target;
    target.kind = DatabaseTarget::Kind::PostgreSQL;
    target.host = serverFolder();
    // PostgreSQL folds the unquoted name in CREATE DATABASE to lower case but takes the name in a
    // connection literally; both must agree.
    target.databaseName = name.toLower();
    target.user = QStringLiteral("plenvik");
    if (target.host.isEmpty()) {
        *error = QStringLiteral("no test server (PLENVIK_TEST_PG_STATE)");
        return {};
    }
    {
        QSqlDatabase admin =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        admin.setHostName(target.host);
        // A database cannot be dropped over a connection to itself, so this goes through another
        // one.
        admin.setDatabaseName(QStringLiteral("plenvik"));
        admin.setUserName(target.user);
        if (!admin.open()) {
            *error = admin.lastError().text();
        } else {
            QSqlQuery query(admin);
            if (!query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                .arg(target.databaseName)) ||
                !query.exec(QStringLiteral("CREATE DATABASE %1").arg(target.databaseName)))
                *error = query.lastError().text();
        }
        admin.close();
    }
    // Only after the block above: Qt wants no QSqlDatabase object or query left on a connection
    // that is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    if (error && !error->isEmpty())
        return {};
    return target;
}

bool controlTestServer(const QString& command)
{
    return QProcess::execute(QStringLiteral("bash"),
                             {qEnvironmentVariable("PLENVIK_TEST_PG_SCRIPT"), command,
                              qEnvironmentVariable("PLENVIK_TEST_PG_STATE")}) == 0;
}

// Everything but the ids follows from the jump's index, so two calls with the same arguments give
// equal records.
MeasurementRecord sampleSeries(const QUuid& id, const QUuid& athlete, int jumps)
{
    MeasurementRecord record;
    record.id = id;
    record.athleteId = athlete;
    record.kind = MeasurementKind::Series;
    record.startedUtc = QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, 589), Qt::UTC);
    record.computer = QStringLiteral("Halle-Süd");
    record.prellSerie = 80;
    record.zeitSerie = 300;
    for (int i = 0; i < jumps; ++i) {
        // Values whose decimal form is long, so that any rounding on the way shows.
        const double contact = 0.1 + i / 3.0e4;
        const double flight = 0.45 + std::sin(i) / 7.0;
        // Uncertainties as measured (ns), one of each kind unknown, as a
        // jump of a loaded series has them.
        record.jumps.append({contact, flight, flight * flight * 981.0 / 8.0,
                             i % 5 == 3 ? UnknownUncertainty : 1'251 + 100'003LL * i,
                             i % 7 == 4 ? UnknownUncertainty : 90'000'017LL + i});
        // Two raw changes for each jump. The second lies about 100 s after the first, so the list
        // is not in order of time. The cast keeps the product from overflowing an int.
        record.rawChanges.append({true, qint64(i) * 1'000'000'007LL, 1'234 + i});
        record.rawChanges.append({false, qint64(i) * 1'000'000'007LL + 99'999'999'999LL, 17});
    }
    return record;
}
