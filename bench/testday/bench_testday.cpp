// The testing day's team table under load: 40 athletes with 20 measurements
// each on one day (CMJ, drop jumps from 40 cm, contacts and 15-second
// series), kept in a SQLite file. Measured, as the window "Testtag" does it:
// reading the day from the database, building the table, and filling and
// painting the window.
//
//   bench_testday [--repeats N] [--shot FILE.png] [--pdf FILE.pdf] [--csv FILE.csv]
//
// --pdf and --csv write the team report and the day's CSV of that day, for
// looking at them, and say how long each took.

#include "historydatabase.h"
#include "testdayfiles.h"
#include "testdaytable.h"
#include "teamreportpainter.h"
#include "testdaywindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Takes its own copy, so sorting leaves the caller's samples in the order of the rounds. With an
// even count it returns the upper of the two middle values rather than their mean: for 20 rounds
// that is index 10, the 11th smallest. No samples give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Elapsed time since the timer's last start or restart. It is read in nanoseconds and divided as a
// double, so steps shorter than a millisecond still show in the two printed decimals.
double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Builds one made-up measurement that depends only on the two numbers, so repeated runs store the
// same figures. The kind is number % 4, giving each athlete five of each kind in 20. The wrong
// tries are numbers 4, 9, 14 and 19, whose remainders are 0, 1, 2 and 3, so one of each kind is
// invalid.
MeasurementRecord measurementOf(const QUuid& athlete, int athleteNumber, int number,
                                const QDateTime& when)
{
    const int kind = number % 4;
    MeasurementRecord record = NewMeasurementRecord(
        kind == 2 ? MeasurementKind::Contact
                  : (kind == 3 ? MeasurementKind::Series : MeasurementKind::SingleJump));
    record.athleteId = athlete;
    record.startedUtc = when;
    record.prellSerie = 80;
    record.zeitSerie = 15;
    // Sine and cosine keep the figures varied but bounded: flights lie between 0.40 and 0.50 s,
    // contacts between 0.17 and 0.23 s, so the division by the contact below never meets zero.
    const double flight = 0.45 + 0.05 * std::sin(athleteNumber * 3 + number);
    const double contact = 0.2 + 0.03 * std::cos(athleteNumber + number);
    switch (kind) {
    case 0:
        record.jumpKind = JumpKind::Countermovement;
        record.flightTime = flight;
        // Height from flight time, g * t * t / 8 with g in cm/s², so the result is in centimetres:
        // 0.45 s gives 0.2025 * 981 / 8, about 24.8 cm.
        record.height = flight * flight * 981 / 8;
        break;
    case 1:
        record.jumpKind = JumpKind::Drop;
        record.fallHeightCm = 40;
        record.contactTime = contact;
        record.flightTime = flight;
        record.height = flight * flight * 981 / 8;
        record.eka = flight * flight / contact;
        break;
    case 2:
        record.contactTime = contact;
        break;
    default:
        // All 30 jumps share one contact time; only the flight varies, by at most 0.02 s either
        // way.
        for (int i = 0; i < 30; ++i) {
            const double f = flight + 0.02 * std::sin(i);
            record.jumps.append({contact, f, f * f * 981 / 8});
        }
        break;
    }
    // Every fifth a wrong try.
    record.invalid = number % 5 == 4;
    return record;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int repeats = 20;
    QString shot;
    QString pdf;
    QString csv;
    const QStringList args = app.arguments();
    // The bound i + 1 leaves out an option that stands last without a value. A match also steps
    // over its value, so that value is not read as an option itself.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeats"))
            repeats = args[++i].toInt();
        else if (args[i] == QLatin1String("--shot"))
            shot = args[++i];
        else if (args[i] == QLatin1String("--pdf"))
            pdf = args[++i];
        else if (args[i] == QLatin1String("--csv"))
            csv = args[++i];
    }

    // Declared before the database, so it is destroyed after it: the directory with the SQLite
    // file goes only once the database object is gone.
    QTemporaryDir dir;
    HistoryDatabase db;
    if (!db.open(DatabaseTarget::sqlite(dir.filePath(QStringLiteral("verlauf.sqlite"))))) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
        return 1;
    }
    const QDate day(2026, 12, 17);
    QList<Athlete> team;
    for (int a = 0; a < 40; ++a) {
        team << Athlete{QUuid::createUuid(), QStringLiteral("Athlet %1").arg(a + 1, 2, 10, QLatin1Char('0')),
                        std::nullopt, QString()};
        db.saveAthlete(team.last());
        // Athletes start 60 s apart but each one's tries span 19 * 7 = 133 s, so neighbouring
        // athletes' tries interleave in time. The last starts 2473 s after 8:00, at 8:41:13, well
        // within the day.
        for (int m = 0; m < 20; ++m)
            db.writeMeasurement(measurementOf(team.last().id, a, m,
                                              QDateTime(day, QTime(8, 0)).addSecs(a * 60 + m * 7)));
    }
    // Another day's measurements, which the day's query must pass over.
    for (int a = 0; a < 40; ++a)
        for (int m = 0; m < 20; ++m)
            db.writeMeasurement(measurementOf(team[a].id, a, m,
                                              QDateTime(day.addDays(-1), QTime(8, 0)).addSecs(m)));

    std::vector<double> read, build, shown, total;
    // The window is created, shown and its pending events handled before the first round, so
    // opening it is not counted in the fill and paint times.
    TestDayWindow window;
    window.show();
    QApplication::processEvents();
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer all;
        all.start();
        QElapsedTimer step;
        step.start();
        const std::optional<QList<MeasurementSummary>> measurements = db.summariesOn(day);
        const std::optional<QList<Athlete>> athletes = db.athletes();
        read.push_back(ms(step));
        // An empty optional is a failed read. The count must be 40 * 20 = 800; had the other day
        // slipped in it would be 1600. The check comes after the read time is taken, so it counts
        // only towards the total.
        if (!measurements || !athletes || measurements->size() != 800) {
            std::fprintf(stderr, "day not read: %s\n", qPrintable(db.lastError()));
            return 1;
        }
        step.restart();
        const TestDayTable table =
            BuildTestDayTable(TestDayAthletes(*athletes, *measurements), *measurements);
        build.push_back(ms(step));
        step.restart();
        window.setTable(table, day);
        // repaint() paints at once, where update() would only queue the painting for the event
        // loop and leave it outside the measured step.
        window.TabelleTeam->viewport()->repaint();
        window.TabelleVersuche->viewport()->repaint();
        shown.push_back(ms(step));
        total.push_back(ms(all));
    }
    std::printf("team table, 40 athletes x 20 measurements (median of %d):\n", repeats);
    std::printf("  read the day from SQLite   %7.2f ms\n", median(read));
    std::printf("  build the table            %7.2f ms\n", median(build));
    std::printf("  fill and paint the window  %7.2f ms\n", median(shown));
    std::printf("  total                      %7.2f ms (goal <= 100 ms)\n", median(total));
    if (!shot.isEmpty())
        window.grab().save(shot);
    // The table the window holds after the last round; the report and the CSV are made from it
    // without reading the database again.
    const TestDayTable table = window.table();
    QString error;
    if (!pdf.isEmpty()) {
        QElapsedTimer timer;
        timer.start();
        if (!writeTeamReportPdf(BuildTeamReport(table, day), pdf, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        std::printf("  team report PDF            %7.2f ms\n", ms(timer));
    }
    if (!csv.isEmpty()) {
        QElapsedTimer timer;
        timer.start();
        if (!WriteTestDayCsvFile(table, csv, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        std::printf("  day's CSV                  %7.2f ms\n", ms(timer));
    }
    return 0;
}
