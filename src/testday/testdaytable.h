#pragma once

#include "appsettings.h"
#include "historyrecords.h"

#include <QList>
#include <QString>

#include <optional>

// What the tries of a testing day are compared within: one kind of single
// jump (a drop jump with its fall height), the contact time, or the series.
struct Discipline
{
    MeasurementKind kind = MeasurementKind::SingleJump;
    JumpKind jumpKind = JumpKind::Free; // single jumps only
    int fallHeightCm = 0;               // drop jumps only

    auto operator<=>(const Discipline&) const = default;
    bool operator==(const Discipline&) const = default;
};

Discipline DisciplineOf(const MeasurementSummary& measurement);
// "Countermovement Jump", "Drop Jump 40 cm", "Kontaktzeit", "Sprungserie":
// German as files hold it, or translated for the interface.
QString DisciplineName(const Discipline& discipline);
QString DisciplineText(const Discipline& discipline);
// Drop jumps and series are judged by RSI as well.
bool ShowsRsi(const Discipline& discipline);

// How good one try is, higher is better: the height of a single jump, the
// RSI of a drop jump, the mean height of a series, the shortness of a
// contact. Nothing for a try without a value to judge.
std::optional<double> TryScore(const MeasurementSummary& measurement);
// The same value as it is shown: the height in cm, a drop jump's RSI, a
// contact in ms; with the number of decimals it is shown with.
std::optional<double> ShownScore(const MeasurementSummary& measurement);
int ScoreDecimals(const Discipline& discipline);

// The tries of one athlete in one discipline, oldest first, and what the
// valid ones give. Invalid tries are listed but count for nothing, and so
// do doubtful ones (less sure than the limit allows) until accepted.
struct DisciplineResult
{
    QList<MeasurementSummary> tries;
    int best = -1; // index into tries; -1 without a valid try that has a value
    int validTries = 0;
    std::optional<double> meanHeight;      // cm, of the valid tries with a height
    std::optional<double> meanContactTime; // s, of the valid tries with a contact time
    std::optional<double> meanRsi;         // of the valid tries with an RSI

    const MeasurementSummary* bestTry() const { return best >= 0 ? &tries[best] : nullptr; }
};

DisciplineResult ResultOf(const QList<MeasurementSummary>& tries,
                          qint32 uncertaintyLimitUs = AppSettings{}.Messunsicherheit);

struct TestDayRow
{
    Athlete athlete;
    QList<DisciplineResult> results; // one per discipline of the table, in its order
};

// The team's table of one day: one row per athlete, in the order given;
// the disciplines that anybody did that day, in the order of Discipline.
struct TestDayTable
{
    QList<Discipline> disciplines;
    QList<TestDayRow> rows;
    // The limit its doubtful tries were judged by (µs).
    qint32 uncertaintyLimitUs = AppSettings{}.Messunsicherheit;
};

// Measurements of athletes not in `athletes` (and those without athlete)
// are left out.
TestDayTable BuildTestDayTable(const QList<Athlete>& athletes,
                               const QList<MeasurementSummary>& measurements,
                               qint32 uncertaintyLimitUs = AppSettings{}.Messunsicherheit);

// One place of a ranking: the athlete and the best try.
struct RankedTry
{
    int place = 0; // equal scores share a place
    Athlete athlete;
    MeasurementSummary best;
};

// The athletes with a valid try in discipline `index`, best first (ties by name order in the
// table).
QList<RankedTry> Ranking(const TestDayTable& table, int index);
