/*
 * Groups a day's measurements by discipline and athlete, sums up each group and ranks the
 * athletes. BuildTestDayTable sorts by start time, files each measurement under its discipline and
 * lets ResultOf find the best try and the means; Ranking then compares the best tries of one
 * discipline. TryScore is the single measure behind both the best try and the places, while
 * ShownScore converts it for display. A discipline's index in the table is also its index in each
 * row's results, and Ranking relies on that.
 */
#include "testdaytable.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <map>

Discipline DisciplineOf(const MeasurementSummary& measurement)
{
    // Fields that do not apply keep their defaults, so measurements differing only in them fall
    // into the same discipline. Drop jumps from 30 cm and 40 cm stay apart, while a fall height on
    // another jump is ignored.
    Discipline discipline;
    discipline.kind = measurement.kind;
    if (measurement.kind == MeasurementKind::SingleJump) {
        discipline.jumpKind = measurement.jumpKind;
        if (measurement.jumpKind == JumpKind::Drop)
            discipline.fallHeightCm = measurement.fallHeightCm;
    }
    return discipline;
}

namespace {

QString disciplineWords(const Discipline& discipline, bool translated)
{
    auto text = [&](const char* german) {
        return translated ? QCoreApplication::translate("Discipline", german)
                          : QString::fromUtf8(german);
    };
    switch (discipline.kind) {
    case MeasurementKind::Contact:
        return text(QT_TRANSLATE_NOOP("Discipline", "Kontaktzeit"));
    case MeasurementKind::Series:
        return text(QT_TRANSLATE_NOOP("Discipline", "Sprungserie"));
    case MeasurementKind::SingleJump:
        break;
    }
    const QString name =
        translated ? JumpKindText(discipline.jumpKind) : JumpKindName(discipline.jumpKind);
    if (discipline.jumpKind != JumpKind::Drop)
        return name;
    // The whole pattern is translatable, so a translation can move the name and the height.
    return text(QT_TRANSLATE_NOOP("Discipline", "%1 %2 cm")).arg(name).arg(discipline.fallHeightCm);
}

double mean(const QList<double>& values)
{
    // The list must not be empty, or this divides zero by zero; ResultOf checks before each call.
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / double(values.size());
}

} // namespace

QString DisciplineName(const Discipline& discipline)
{
    return disciplineWords(discipline, false);
}

QString DisciplineText(const Discipline& discipline)
{
    return disciplineWords(discipline, true);
}

bool ShowsRsi(const Discipline& discipline)
{
    return discipline.kind == MeasurementKind::Series ||
           (discipline.kind == MeasurementKind::SingleJump &&
            discipline.jumpKind == JumpKind::Drop);
}

std::optional<double> TryScore(const MeasurementSummary& m)
{
    switch (m.kind) {
    case MeasurementKind::Contact:
        if (m.meanContactTime <= 0)
            return std::nullopt;
        // Negated so that shorter is better: 0.18 s scores -0.18 and beats 0.20 s with -0.20.
        return -m.meanContactTime;
    case MeasurementKind::Series:
        if (m.jumpCount == 0)
            return std::nullopt;
        return m.meanHeight;
    case MeasurementKind::SingleJump:
        if (m.jumpKind == JumpKind::Drop)
            return m.reactiveStrengthIndex();
        if (m.bestHeight <= 0)
            return std::nullopt;
        return m.bestHeight;
    }
    return std::nullopt;
}

std::optional<double> ShownScore(const MeasurementSummary& m)
{
    const std::optional<double> score = TryScore(m);
    if (!score)
        return std::nullopt;
    // Undoes the sign from TryScore and turns seconds into milliseconds: -0.18 becomes 180.
    return m.kind == MeasurementKind::Contact ? -*score * 1000 : *score;
}

int ScoreDecimals(const Discipline& d)
{
    if (d.kind == MeasurementKind::Contact)
        return 0;
    return d.kind == MeasurementKind::SingleJump && d.jumpKind == JumpKind::Drop ? 2 : 1;
}

DisciplineResult ResultOf(const QList<MeasurementSummary>& tries, qint32 uncertaintyLimitUs)
{
    DisciplineResult result;
    result.tries = tries;
    std::optional<double> bestScore;
    QList<double> heights;
    QList<double> contacts;
    QList<double> indices;
    for (qsizetype i = 0; i < tries.size(); ++i) {
        const MeasurementSummary& m = tries[i];
        // Skipped tries stay in result.tries, so `best` must be an index into the full list, not a
        // count of valid tries.
        if (m.invalid || IsDoubtfulTry(m, uncertaintyLimitUs))
            continue;
        // Counted before the score is known: a valid try without a value raises validTries but
        // cannot become the best.
        ++result.validTries;
        const std::optional<double> score = TryScore(m);
        // The first of equal tries stays the best.
        if (score && (!bestScore || *score > *bestScore)) {
            bestScore = score;
            result.best = int(i);
        }
        // Each mean has its own condition, so the three can rest on different numbers of tries.
        if (m.jumpCount > 0)
            heights.append(m.meanHeight);
        if (m.meanContactTime > 0)
            contacts.append(m.meanContactTime);
        if (const std::optional<double> rsi = m.reactiveStrengthIndex())
            indices.append(*rsi);
    }
    if (!heights.isEmpty())
        result.meanHeight = mean(heights);
    if (!contacts.isEmpty())
        result.meanContactTime = mean(contacts);
    if (!indices.isEmpty())
        result.meanRsi = mean(indices);
    return result;
}

TestDayTable BuildTestDayTable(const QList<Athlete>& athletes,
                               const QList<MeasurementSummary>& measurements,
                               qint32 uncertaintyLimitUs)
{
    QHash<QUuid, qsizetype> rowOf;
    // If an id occurs twice, the later row gets its measurements.
    for (qsizetype i = 0; i < athletes.size(); ++i)
        rowOf.insert(athletes[i].id, i);
    // Per athlete and discipline the tries, oldest first.
    std::map<Discipline, QList<QList<MeasurementSummary>>> tries;
    QList<MeasurementSummary> sorted = measurements;
    // Sorting before the split leaves each athlete's list oldest first, so among equal scores the
    // earliest try becomes the best. Equal start times keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MeasurementSummary& a, const MeasurementSummary& b) {
                         return a.startedUtc < b.startedUtc;
                     });
    for (const MeasurementSummary& m : std::as_const(sorted)) {
        const auto row = rowOf.constFind(m.athleteId);
        if (m.athleteId.isNull() || row == rowOf.constEnd())
            continue;
        QList<QList<MeasurementSummary>>& perAthlete = tries[DisciplineOf(m)];
        // The first measurement of a discipline creates a list for each athlete, so those without
        // a try in it still get an empty result and the rows stay equally long.
        if (perAthlete.isEmpty())
            perAthlete.resize(athletes.size());
        perAthlete[*row].append(m);
    }
    TestDayTable table;
    table.uncertaintyLimitUs = uncertaintyLimitUs;
    for (const Athlete& athlete : athletes)
        table.rows.append({athlete, {}});
    // The map runs in the order of Discipline, so a drop jump from 30 cm comes before one from 40
    // cm. Appending to the disciplines and to each row in the same pass keeps their indices
    // matching.
    for (const auto& [discipline, perAthlete] : tries) {
        table.disciplines.append(discipline);
        for (qsizetype i = 0; i < athletes.size(); ++i)
            table.rows[i].results.append(ResultOf(perAthlete[i], uncertaintyLimitUs));
    }
    return table;
}

QList<RankedTry> Ranking(const TestDayTable& table, int index)
{
    QList<RankedTry> ranking;
    if (index < 0 || index >= table.disciplines.size())
        return ranking;
    for (const TestDayRow& row : table.rows)
        if (const MeasurementSummary* best = row.results[index].bestTry())
            ranking.append({0, row.athlete, *best});
    // A best try always has a score, because ResultOf sets `best` only with one; that is why
    // TryScore can be dereferenced here and below.
    std::stable_sort(ranking.begin(), ranking.end(), [](const RankedTry& a, const RankedTry& b) {
        return *TryScore(a.best) > *TryScore(b.best);
    });
    // Scores 40, 38, 38, 35 get places 1, 2, 2, 4: a tie takes the place before it, and the next
    // athlete's place counts everyone ahead.
    for (qsizetype i = 0; i < ranking.size(); ++i)
        ranking[i].place = i > 0 && *TryScore(ranking[i].best) == *TryScore(ranking[i - 1].best)
                               ? ranking[i - 1].place
                               : int(i) + 1;
    return ranking;
}
