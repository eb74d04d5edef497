/*
 * Selects the athletes of a test day and turns the day's table into CSV text and a team report.
 * The CSV goes athlete by athlete with one line per try, while the report goes discipline by
 * discipline with one row per ranked athlete. Both use a discipline's position in the table as the
 * index into each row's results, so the two lists must keep the same order and length. The table
 * is only read, and values that are missing or do not apply become an empty cell in the CSV and a
 * dash in the report.
 */
#include "testdayfiles.h"

#include "atomicfile.h"
#include "csvfile.h"
#include "historycsv.h"
#include "numberformat.h"
#include "seriestable.h"

#include <QLocale>
#include <QSet>

QList<Athlete> TestDayAthletes(const QList<Athlete>& athletes,
                               const QList<MeasurementSummary>& measurementsOfTheDay,
                               const QList<QUuid>& dayList)
{
    // The day list sets the order, so it drives the outer loop; an id listed twice would give its
    // athlete twice.
    QList<Athlete> result;
    for (const QUuid& id : dayList)
        for (const Athlete& athlete : athletes)
            if (athlete.id == id)
                result.append(athlete); // a deleted one is left out
    // Athletes measured that day but not on the list follow in the order of `athletes`. The set
    // makes several measurements count once, and those without an athlete are skipped. With
    // athletes A, B, C, the list C and measurements of B, B and C, the result is C, B.
    QSet<QUuid> present;
    for (const MeasurementSummary& m : measurementsOfTheDay)
        if (!m.athleteId.isNull())
            present.insert(m.athleteId);
    for (const Athlete& athlete : athletes)
        if (present.contains(athlete.id) && !dayList.contains(athlete.id))
            result.append(athlete);
    return result;
}

namespace {

QString optionalIndex(const std::optional<double>& value, int decimals)
{
    // The locale's decimal separator, as in the series CSV file.
    return value ? formatFixed(*value, decimals) : QString();
}

} // namespace

QByteArray TestDayCsvText(const TestDayTable& table)
{
    // These 13 headings must stay in step with the 13 cells built for each try below, since only
    // their position links them.
    QByteArray text =
        CsvLine({QStringLiteral("Athlet"), QStringLiteral("Art"), QStringLiteral("Fallhöhe"),
                 QStringLiteral("Datum"), QStringLiteral("Sprünge"), QStringLiteral("Kontaktzeit"),
                 QStringLiteral("Flugzeit"), QStringLiteral("Höhe"), QStringLiteral("EKA"),
                 QStringLiteral("RSI"), QStringLiteral("Gültigkeit"), QStringLiteral("Bester"),
                 QStringLiteral("Unsicherheit_ms")})
            .toUtf8() +
        "\r\n";
    for (const TestDayRow& row : table.rows) {
        for (qsizetype d = 0; d < table.disciplines.size(); ++d) {
            const Discipline& discipline = table.disciplines[d];
            const DisciplineResult& result = row.results[d];
            // An athlete without tries in a discipline gets no line for it.
            for (qsizetype t = 0; t < result.tries.size(); ++t) {
                const MeasurementSummary& m = result.tries[t];
                const bool single = m.kind == MeasurementKind::SingleJump;
                const bool contact = m.meanContactTime > 0;
                // A value that does not apply stays empty, so that it cannot be read as a measured
                // 0. The start is written in the computer's local time without a zone. A negative
                // uncertainty also gives an empty cell; otherwise nanoseconds become milliseconds,
                // 1250000 giving 1.25 with three decimals.
                const QStringList cells{
                    row.athlete.name,
                    DisciplineName(discipline),
                    discipline.fallHeightCm > 0 ? QString::number(discipline.fallHeightCm)
                                                : QString(),
                    m.startedUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    m.kind == MeasurementKind::Contact ? QString() : QString::number(m.jumpCount),
                    contact ? formatSeriesTime(m.meanContactTime) : QString(),
                    single ? formatSeriesTime(m.flightTime) : QString(),
                    m.jumpCount > 0 ? formatSeriesHeight(m.meanHeight) : QString(),
                    single ? optionalIndex(ElasticityIndex(m.flightTime, m.meanContactTime), 3)
                           : QString(),
                    optionalIndex(m.reactiveStrengthIndex(), 2),
                    m.invalid ? QStringLiteral("ungültig") : QStringLiteral("gültig"),
                    t == result.best ? QStringLiteral("ja") : QString(),
                    m.worstUncertaintyNs >= 0 ? formatFixed(m.worstUncertaintyNs / 1e6L, 3)
                                              : QString()};
                text += SpreadsheetCsvLine(cells).toUtf8() + "\r\n";
            }
        }
    }
    return text;
}

bool WriteTestDayCsvFile(const TestDayTable& table, const QString& path, QString* errorMessage)
{
    return WriteFileAtomically(path, TestDayCsvText(table), errorMessage);
}

// `day` goes into the title only; the table is taken as it is, without a check that it belongs to
// that date.
TeamReport BuildTeamReport(const TestDayTable& table, const QDate& day)
{
    // Like the series report, the team report is written in German.
    TeamReport report;
    report.title = QStringLiteral("Testtag %1").arg(day.toString(QStringLiteral("dd.MM.yyyy")));
    const QLocale german(QLocale::German, QLocale::Germany);
    // Fixed to German whatever the program's locale, unlike the CSV: 31.5 becomes "31,5".
    auto number = [&](double value, int decimals) { return german.toString(value, 'f', decimals); };
    for (qsizetype d = 0; d < table.disciplines.size(); ++d) {
        const Discipline& discipline = table.disciplines[d];
        TeamReportSection section;
        section.title = DisciplineName(discipline);
        section.header = {QStringLiteral("Platz"),
                          QStringLiteral("Athlet"),
                          QStringLiteral("Bester Versuch"),
                          QStringLiteral("Höhe [cm]"),
                          QStringLiteral("Kontaktzeit [ms]"),
                          QStringLiteral("RSI"),
                          QStringLiteral("Mittlere Höhe [cm]")};
        for (const RankedTry& ranked : Ranking(table, int(d))) {
            const MeasurementSummary& m = ranked.best;
            // The ranking brings the athlete and the best try but not the mean height, so the
            // athlete's row is looked up by id. The pointer refers into `table` and stays null
            // when no row matches, which the last column shows as a dash.
            const DisciplineResult* result = nullptr;
            for (const TestDayRow& row : table.rows)
                if (row.athlete.id == ranked.athlete.id)
                    result = &row.results[d];
            const std::optional<double> rsi = m.reactiveStrengthIndex();
            // The value the ranking goes by, as the team table shows it.
            const std::optional<double> best = ShownScore(m);
            // The contact time is multiplied by 1000 to fit its heading in ms: 0.185 is shown as
            // 185.
            section.rows.append(
                {QString::number(ranked.place), ranked.athlete.name,
                 best ? number(*best, ScoreDecimals(discipline)) : QStringLiteral("–"),
                 m.jumpCount > 0 ? number(m.meanHeight, 1) : QStringLiteral("–"),
                 m.meanContactTime > 0 ? number(m.meanContactTime * 1000, 0) : QStringLiteral("–"),
                 rsi ? number(*rsi, 2) : QStringLiteral("–"),
                 result && result->meanHeight ? number(*result->meanHeight, 1)
                                              : QStringLiteral("–")});
        }
        // Appended even without rows, so a discipline nobody is ranked in still appears with its
        // header.
        report.sections.append(section);
    }
    return report;
}
