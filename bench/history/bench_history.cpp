// The history database under load:
//  - writing a finished 1000-jump series (one transaction) to SQLite and,
//    when a server is given, to PostgreSQL;
//  - opening the history of an athlete with 500 measurements and 50 000
//    jumps in the "Verlauf" window, until table and chart are painted.
//
//   bench_history [--postgres SOCKET_FOLDER_OR_HOST] [--user NAME] [--repeats N] [--shot FILE.png]
//
// run-history-bench.sh starts a throw-away PostgreSQL server for it.

#include "historydatabase.h"
#include "historywindow.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Sorts its own copy, so the caller's values keep the order of the runs. An even count takes the
// upper of the two middle values: with four values, index 2 is the third smallest. An empty list
// gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Jump values depend only on `variant` and the jump's index, so the same arguments give the same
// jumps while a new variant shifts the waves. Flights stay within 0.3 to 0.5 s, contacts within
// 0.13 to 0.23 s.
MeasurementRecord series(const QUuid& athlete, int jumps, const QDateTime& when, int variant)
{
    MeasurementRecord record = NewMeasurementRecord(MeasurementKind::Series);
    record.athleteId = athlete;
    record.startedUtc = when;
    record.prellSerie = 80;
    record.zeitSerie = 300;
    for (int i = 0; i < jumps; ++i) {
        const double flight = 0.4 + 0.1 * std::sin(variant * 7 + i);
        // Height in centimetres from the flight time, g * t * t / 8 with g = 981 cm/s²: a flight
        // of 0.4 s gives 0.16 * 981 / 8 = 19.62.
        record.jumps.append({0.18 + 0.05 * std::cos(variant + i), flight, flight * flight * 981 / 8});
        // Two changes per jump on a fixed grid in nanoseconds, independent of the contact and
        // flight above: jump 1 gets 600 ms and 800 ms. So 1000 jumps make the 2000 raw changes
        // named in the printed result.
        record.rawChanges.append({true, i * 600'000'000LL, 1'000});
        record.rawChanges.append({false, i * 600'000'000LL + 200'000'000LL, 1'000});
    }
    return record;
}

// `repeats` must be at least 1, because the maximum is read through the iterator of a non-empty
// list; main ensures it. The first failed write ends the benchmark without a result.
bool benchWrite(const char* label, const DatabaseTarget& target, int repeats)
{
    HistoryDatabase db;
    if (!db.open(target)) {
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(db.lastError()));
        return false;
    }
    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
        // Built before the timer starts, so that generating the jumps does not count as writing
        // time.
        const MeasurementRecord record = series(QUuid(), 1000, QDateTime::currentDateTimeUtc(), r);
        QElapsedTimer timer;
        timer.start();
        if (!db.writeMeasurement(record, true)) {
            std::fprintf(stderr, "%s: %s\n", label, qPrintable(db.lastError()));
            return false;
        }
        times.push_back(ms(timer));
    }
    std::printf("%-11s 1000-jump series written (with 2000 raw changes): median %.1f ms, "
                "max %.1f ms over %d writes\n",
                label, median(times), *std::max_element(times.begin(), times.end()), repeats);
    return true;
}

bool benchOpen(const char* label, const DatabaseTarget& target, int repeats, const QString& shot)
{
    HistoryDatabase db;
    if (!db.open(target)) {
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(db.lastError()));
        return false;
    }
    // Saved before the measurements that carry its id. The id is new in each call, and the window
    // is later opened with it.
    const Athlete athlete{QUuid::createUuid(), QStringLiteral("Bench Athletin"), 2000, QString()};
    db.saveAthlete(athlete);
    QElapsedTimer fill;
    fill.start();
    const QDateTime first(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
    // 500 measurements of 100 jumps, each on its own day. The 500 and 50 000 are repeated as fixed
    // text in the messages and in the row check below, so they have to change together.
    for (int m = 0; m < 500; ++m)
        if (!db.writeMeasurement(series(athlete.id, 100, first.addDays(m), m))) {
            std::fprintf(stderr, "%s: %s\n", label, qPrintable(db.lastError()));
            return false;
        }
    std::printf("%-11s filled 500 measurements / 50 000 jumps in %.0f ms\n", label, ms(fill));

    std::vector<double> times;
    std::vector<double> queries;
    for (int r = 0; r < repeats; ++r) {
        // A new window each round, so no round finds a table already filled. It is shown and its
        // events are handled before the timer starts, which keeps the first show out of the
        // result.
        HistoryWindow window;
        window.setDatabases(&db, &db, QStringLiteral("Bench"));
        window.show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        window.reload(athlete.id);
        // An intermediate reading: the timer runs on, so the total taken after painting includes
        // this part.
        const double query = ms(timer);
        // Shown: table and chart laid out and painted once.
        window.TabelleMessungen->viewport()->repaint();
        // repaint() paints at once, where update() would only queue the work, so the painting
        // falls inside the measured time.
        window.ChartVerlauf->viewport()->repaint();
        QApplication::processEvents();
        times.push_back(ms(timer));
        queries.push_back(query);
        // A time for the wrong number of rows would mean nothing, so the benchmark fails instead
        // of reporting it.
        if (window.TabelleMessungen->rowCount() != 500) {
            std::fprintf(stderr, "%s: %d rows instead of 500\n", label,
                         window.TabelleMessungen->rowCount());
            return false;
        }
        // Taken after the round's times are stored, so saving the picture is not measured.
        if (r == 0 && !shot.isEmpty())
            window.grab().save(shot);
    }
    // The two medians are sorted separately and may come from different rounds. The goal is only
    // printed; a slower result still returns true.
    std::printf("%-11s history of 500 measurements shown (table and chart painted): "
                "median %.1f ms (reading and filling %.1f ms), max %.1f ms over %d openings "
                "[goal <= 100 ms]\n",
                label, median(times), median(queries),
                *std::max_element(times.begin(), times.end()), repeats);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    QString postgres;
    QString user = QStringLiteral("plenvik");
    QString shot;
    int repeats = 10;
    const QStringList args = QApplication::arguments();
    // Reads flag and value in pairs; a last flag without a value is ignored. A repeat count that
    // is no number becomes 0 and is raised to 1.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--postgres"))
            postgres = args[i + 1];
        else if (args[i] == QLatin1String("--user"))
            user = args[i + 1];
        else if (args[i] == QLatin1String("--repeats"))
            repeats = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--shot"))
            shot = args[i + 1];
    }

    // Each benchmark gets its own SQLite file, so the series written by the first do not weigh on
    // the second. The folder goes away with `dir`, after both have closed their databases.
    QTemporaryDir dir;
    bool ok = benchWrite("SQLite", DatabaseTarget::sqlite(dir.filePath(QStringLiteral("w.sqlite"))),
                         repeats) &&
              benchOpen("SQLite", DatabaseTarget::sqlite(dir.filePath(QStringLiteral("o.sqlite"))),
                        repeats, shot);
    // Runs only after SQLite succeeded and a server was named; otherwise the exit code rests on
    // SQLite alone. The empty picture path keeps the SQLite picture from being overwritten.
    if (ok && !postgres.isEmpty()) {
        DatabaseTarget target;
        target.kind = DatabaseTarget::Kind::PostgreSQL;
        target.host = postgres;
        target.user = user;
        target.databaseName = QStringLiteral("plenvik");
        ok = benchWrite("PostgreSQL", target, repeats) &&
             benchOpen("PostgreSQL", target, repeats, QString());
    }
    return ok ? 0 : 1;
}
