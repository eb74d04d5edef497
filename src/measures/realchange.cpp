/*
 * Judges whether an athlete's change from one day to the next stands out from the noise of the
 * test. pooledSpread gathers the within-day scatter, from which the typical error and the minimal
 * detectable change follow; the team's bests give the smallest worthwhile change separately.
 * SeasonChangesOf computes these figures first, then walks the days by date and passes each change
 * to JudgeChange with the two thresholds. A figure that can't be computed carries no value but a
 * text saying why, and the verdicts then stay Unknown.
 */
#include "realchange.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {
// Gives the free functions of this file a tr() with the translation context "RealChange".
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(RealChange)
};

// The within-day spread of an athlete's tries, pooled over the days.
struct PooledSpread
{
    double squares = 0; // Σ squared deviations from each day's mean
    int degrees = 0;    // Σ (k_i − 1)
    int tries = 0;      // on days with at least two tries
    int days = 0;       // with at least two tries
};

// Each day is measured against its own mean, so progress from day to day doesn't count as scatter.
// Days with 30 and 32, with 31 alone, and with 33, 34 and 35 give squares 2 + 2 = 4, degrees 1 + 2
// = 3, tries 5 and days 2; the typical error is then √(4/3) ≈ 1.15.
PooledSpread pooledSpread(const QList<SeasonDay>& days)
{
    PooledSpread spread;
    for (const SeasonDay& day : days) {
        const qsizetype k = day.values.size();
        if (k < 2)
            continue;
        double mean = 0;
        for (double value : day.values)
            mean += value / double(k);
        for (double value : day.values)
            spread.squares += (value - mean) * (value - mean);
        spread.degrees += int(k - 1);
        spread.tries += int(k);
        ++spread.days;
    }
    return spread;
}

ExplainedFigure typicalErrorOf(const PooledSpread& spread)
{
    ExplainedFigure figure;
    figure.valueCount = spread.tries;
    // Each counted day adds at least 1 to the degrees, so 0 means that no day had two tries; the
    // return keeps the division below from being 0 / 0.
    if (spread.degrees == 0) {
        figure.how = Texts::tr("Kein typischer Fehler: kein Tag mit mindestens 2 Versuchen.");
        return figure;
    }
    figure.value = std::sqrt(spread.squares / spread.degrees);
    figure.how = spread.days == 1 ? Texts::tr("Typischer Fehler aus %1 Versuchen an einem Tag "
                                              "(Standardabweichung innerhalb des Tages)")
                                        .arg(spread.tries)
                                  : Texts::tr("Typischer Fehler aus %1 Versuchen an %2 Tagen "
                                              "(Standardabweichung innerhalb der Tage, gepoolt)")
                                        .arg(spread.tries)
                                        .arg(spread.days);
    return figure;
}

} // namespace

ExplainedFigure TypicalError(const QList<SeasonDay>& days)
{
    return typicalErrorOf(pooledSpread(days));
}

ExplainedFigure MinimalDetectableChange(const QList<SeasonDay>& days)
{
    const PooledSpread spread = pooledSpread(days);
    // Starts from the typical error to take over its valueCount; value and text are replaced
    // below. A typical error of 1.15 becomes a change of about 3.2.
    ExplainedFigure figure = typicalErrorOf(spread);
    if (!figure.value) {
        figure.how =
            Texts::tr("Keine kleinste messbare Änderung: kein Tag mit mindestens 2 Versuchen.");
        return figure;
    }
    // Two days' values each carry the typical error: their difference √2 of
    // it, and 1,96 of that covers 95 % of the noise.
    figure.value = 1.96 * std::sqrt(2.0) * *figure.value;
    figure.how = spread.days == 1
                     ? Texts::tr("Kleinste messbare Änderung = 1,96 · √2 · typischer Fehler "
                                 "aus %1 Versuchen an einem Tag")
                           .arg(spread.tries)
                     : Texts::tr("Kleinste messbare Änderung = 1,96 · √2 · typischer Fehler "
                                 "aus %1 Versuchen an %2 Tagen")
                           .arg(spread.tries)
                           .arg(spread.days);
    return figure;
}

ExplainedFigure SmallestWorthwhileChange(const QList<double>& teamBests)
{
    ExplainedFigure figure;
    const qsizetype n = teamBests.size();
    figure.valueCount = int(n);
    if (n < WorthwhileChangeMinAthletes) {
        figure.how = Texts::tr("Keine kleinste bedeutsame Änderung: Bestwerte von nur %1 "
                               "Athleten, nötig sind mindestens %2.")
                         .arg(n)
                         .arg(WorthwhileChangeMinAthletes);
        return figure;
    }
    double mean = 0;
    for (double best : teamBests)
        mean += best / double(n);
    double squares = 0;
    for (double best : teamBests)
        squares += (best - mean) * (best - mean);
    // The team is a sample of athletes, so the spread is taken with n − 1.
    figure.value = 0.2 * std::sqrt(squares / double(n - 1));
    figure.how = Texts::tr("Kleinste bedeutsame Änderung = 0,2 · Standardabweichung der "
                           "Bestwerte von %1 Athleten")
                     .arg(n);
    return figure;
}

ChangeVerdict JudgeChange(double change, const ExplainedFigure& smallestWorthwhile,
                          const ExplainedFigure& minimalDetectable)
{
    if (!smallestWorthwhile.value || !minimalDetectable.value)
        return ChangeVerdict::Unknown;
    const double size = std::fabs(change);
    // Both comparisons are strict: a change exactly as large as a threshold still counts as noise.
    // The sign was dropped before, so a loss is judged like a gain.
    return size > *smallestWorthwhile.value && size > *minimalDetectable.value
               ? ChangeVerdict::Real
               : ChangeVerdict::WithinNoise;
}

SeasonChanges SeasonChangesOf(const QList<SeasonDay>& days, const QList<double>& teamBests)
{
    SeasonChanges season;
    season.typicalError = TypicalError(days);
    season.minimalDetectableChange = MinimalDetectableChange(days);
    season.smallestWorthwhileChange = SmallestWorthwhileChange(teamBests);

    // Sorts a copy, as the caller's list is const. The stable sort keeps entries of the same date
    // in their given order; they stay separate days, each compared with the one before.
    QList<SeasonDay> byDate = days;
    std::stable_sort(byDate.begin(), byDate.end(),
                     [](const SeasonDay& a, const SeasonDay& b) { return a.date < b.date; });
    for (const SeasonDay& day : byDate) {
        // Must come before max_element, which has no element to point to in an empty list.
        if (day.values.isEmpty())
            continue;
        DayChange result;
        result.date = day.date;
        result.best = *std::max_element(day.values.begin(), day.values.end());
        if (!season.days.isEmpty()) {
            // Compares with the last day kept, however long ago. Bests of 34, a day without tries
            // and then 38 give a change of +4, which is Real with thresholds of 0.63 and 3.2. The
            // first day skips this and keeps no change and the verdict Unknown.
            result.change = result.best - season.days.last().best;
            result.verdict = JudgeChange(*result.change, season.smallestWorthwhileChange,
                                         season.minimalDetectableChange);
        }
        season.days << result;
    }
    return season;
}
