#pragma once

#include "historyrecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// The kinds of try a testing day counts, each with its own number of tries.
enum class TestDayKind
{
    FreeJump,
    SquatJump,
    CounterMovementJump,
    CounterMovementJumpArmSwing,
    DropJump,
    ContactTime,
    JumpSeries,
};

// Every kind, in the order the dialog lists them.
QList<TestDayKind> AllTestDayKinds();
// The German name ("Freier Sprung", …); windows translate it.
const char* TestDayKindName(TestDayKind kind);
// What a kept measurement counts as on the testing day.
TestDayKind TestDayKindOf(MeasurementKind kind, JumpKind jumpKind);
TestDayKind TestDayKindOf(const MeasurementSummary& summary);

// Who goes next: "reihum" gives each athlete one try before the next one
// gets another; "nacheinander" gives one athlete all tries before the next.
enum class TestDayOrder
{
    RoundRobin,
    OneAfterAnother,
};

// The athletes of the day, their order and how many tries each gets per kind.
struct TestDayPlan
{
    static constexpr int DefaultTries = 3;

    QList<QUuid> athletes;        // in the order of the day
    QMap<TestDayKind, int> tries; // a kind not listed gets DefaultTries
    TestDayOrder order = TestDayOrder::RoundRobin;
    bool chooseNextAutomatically = true;
    // Athletes of the day who sit out (hurt, gone early): no more turns.
    QSet<QUuid> skipped;
    // Tries count from here on (measurements before belong to other days).
    QDateTime startedUtc;

    int triesOf(TestDayKind kind) const { return tries.value(kind, DefaultTries); }

    // The plan as the database keeps it (names and texts, see DayStore) and back.
    QMap<QString, QString> toValues() const;
    static TestDayPlan fromValues(const QMap<QString, QString>& values);

    bool operator==(const TestDayPlan&) const = default;
};

// The athlete (index into plan.athletes) who gets the next try of `kind`
// after a try of the athlete at `current` was kept (or marked invalid).
// `validTries` holds each athlete's tries of that kind that count; invalid
// ones do not. Athletes who sit out get no turn. Nothing when every athlete who
// does not sit out has had all tries of that kind.
//
// "nacheinander": the current athlete until all tries are done, then the
// next one in the day's order who still has tries. "reihum": the next one
// after the current, in the day's order and round again, among those with
// the fewest tries; so an invalid try is made up before the round ends.
std::optional<int> NextAthleteOfTheDay(const TestDayPlan& plan, TestDayKind kind, int current,
                                       const QHash<QUuid, int>& validTries);
