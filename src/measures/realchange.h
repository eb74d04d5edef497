#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// A figure together with how it was computed and from how many values, for
// a tooltip; without a value `how` says why there is none.
struct ExplainedFigure
{
    std::optional<double> value;
    int valueCount = 0; // the values it was computed from
    QString how;        // short German text
};

// One athlete's day on one test: the values of the valid tries, in a unit
// where more is better (cm, RSI, W/kg).
struct SeasonDay
{
    QDate date;
    QList<double> values;
};

// The typical error of the test for this athlete: the within-day standard
// deviation pooled over the days,
//   TE = √(Σ within-day squared deviations / Σ (k_i − 1)),
// k_i the tries on day i. Days with one try add nothing; no value without a
// day of at least two tries. valueCount: the tries on days that add.
ExplainedFigure TypicalError(const QList<SeasonDay>& days);

// The minimal detectable change MDC = 1,96 · √2 · TE: a change between two
// days this large is beyond the test's noise with 95 % certainty. No value
// without a typical error.
ExplainedFigure MinimalDetectableChange(const QList<SeasonDay>& days);

// The fewest athletes whose bests give a smallest worthwhile change.
inline constexpr int WorthwhileChangeMinAthletes = 5;

// The smallest worthwhile change SWC = 0,2 · the between-athlete standard
// deviation (n − 1) of the team's bests on the test, one best per athlete.
// No value with fewer than WorthwhileChangeMinAthletes athletes.
ExplainedFigure SmallestWorthwhileChange(const QList<double>& teamBests);

enum class ChangeVerdict
{
    Real,        // |change| above both SWC and MDC
    WithinNoise, // |change| not above SWC or not above MDC
    Unknown      // SWC or MDC missing: not to be shown either way
};

ChangeVerdict JudgeChange(double change, const ExplainedFigure& smallestWorthwhile,
                          const ExplainedFigure& minimalDetectable);

// A day's best and its change from the day before that had tries.
struct DayChange
{
    QDate date;
    double best = 0;
    std::optional<double> change; // none on the first day
    ChangeVerdict verdict = ChangeVerdict::Unknown;
};

struct SeasonChanges
{
    ExplainedFigure typicalError;
    ExplainedFigure minimalDetectableChange;
    ExplainedFigure smallestWorthwhileChange;
    QList<DayChange> days; // by date; days without tries left out
};

// The athlete's season on one test, judged against its noise: `days` the
// athlete's days (any order), `teamBests` one best per athlete of the team.
SeasonChanges SeasonChangesOf(const QList<SeasonDay>& days, const QList<double>& teamBests);
