/*
 * Turns a testing day's plan into text pairs and back, sorts measurements into the kinds of try
 * the plan counts, and picks who goes next. Writing and reading share their key names and both
 * walk AllTestDayKinds, so the number of tries of a kind absent from that list would be neither
 * kept nor restored. Choosing the next athlete holds no state: the caller passes the plan, the
 * current index and the counts of valid tries, and gets an index or nothing.
 */
#include "testdayplan.h"

#include <QStringList>

#include <algorithm>
#include <climits>

QList<TestDayKind> AllTestDayKinds()
{
    return {TestDayKind::FreeJump,
            TestDayKind::SquatJump,
            TestDayKind::CounterMovementJump,
            TestDayKind::CounterMovementJumpArmSwing,
            TestDayKind::DropJump,
            TestDayKind::ContactTime,
            TestDayKind::JumpSeries};
}

const char* TestDayKindName(TestDayKind kind)
{
    switch (kind) {
    case TestDayKind::FreeJump:
        return QT_TRANSLATE_NOOP("TestDayPlan", "Freier Sprung");
    case TestDayKind::SquatJump:
        return QT_TRANSLATE_NOOP("TestDayPlan", "Squat Jump");
    case TestDayKind::CounterMovementJump:
        return QT_TRANSLATE_NOOP("TestDayPlan", "Countermovement Jump");
    case TestDayKind::CounterMovementJumpArmSwing:
        return QT_TRANSLATE_NOOP("TestDayPlan", "CMJ mit Armschwung");
    case TestDayKind::DropJump:
        return QT_TRANSLATE_NOOP("TestDayPlan", "Drop Jump");
    case TestDayKind::ContactTime:
        return QT_TRANSLATE_NOOP("TestDayPlan", "Kontaktzeit");
    case TestDayKind::JumpSeries:
        return QT_TRANSLATE_NOOP("TestDayPlan", "Sprungserie");
    }
    // Reached only by a value outside the enumeration. Without a default case the compiler can
    // warn when a new kind has no name.
    return "";
}

namespace {

// The names the database keeps; never change one that was written.
QString keyOfTries(TestDayKind kind)
{
    // The enumerator's number is part of the key: DropJump is 4 and gives "tries.4". Reordering
    // TestDayKind or inserting in its middle would attach kept numbers to other kinds, so new
    // kinds belong at its end.
    return QStringLiteral("tries.%1").arg(int(kind));
}

QString idsText(const QList<QUuid>& ids)
{
    QStringList texts;
    for (const QUuid& id : ids)
        texts << id.toString(QUuid::WithoutBraces);
    return texts.join(QLatin1Char(' '));
}

QList<QUuid> idsOf(const QString& text)
{
    QList<QUuid> ids;
    for (const QString& id : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QUuid uuid(id);
        // Text that is no UUID becomes a null id and is dropped; a repeated id keeps its first
        // place.
        if (!uuid.isNull() && !ids.contains(uuid))
            ids << uuid;
    }
    return ids;
}

} // namespace

TestDayKind TestDayKindOf(MeasurementKind kind, JumpKind jumpKind)
{
    // The jump kind matters only for single jumps; contacts and series return before it is looked
    // at.
    switch (kind) {
    case MeasurementKind::Contact:
        return TestDayKind::ContactTime;
    case MeasurementKind::Series:
        return TestDayKind::JumpSeries;
    case MeasurementKind::SingleJump:
        break;
    }
    switch (jumpKind) {
    case JumpKind::Squat:
        return TestDayKind::SquatJump;
    case JumpKind::Countermovement:
        return TestDayKind::CounterMovementJump;
    case JumpKind::CountermovementArmSwing:
        return TestDayKind::CounterMovementJumpArmSwing;
    case JumpKind::Drop:
        return TestDayKind::DropJump;
    case JumpKind::Free:
        break;
    }
    return TestDayKind::FreeJump;
}

TestDayKind TestDayKindOf(const MeasurementSummary& summary)
{
    return TestDayKindOf(summary.kind, summary.jumpKind);
}

QMap<QString, QString> TestDayPlan::toValues() const
{
    // Those who sit out in the day's order, so that the text is always the same.
    QList<QUuid> sittingOut;
    // Walking the athletes also leaves out skipped ids that are not on the day's list.
    for (const QUuid& id : athletes)
        if (skipped.contains(id))
            sittingOut << id;
    QMap<QString, QString> values{
        {QStringLiteral("athletes"), idsText(athletes)},
        {QStringLiteral("skipped"), idsText(sittingOut)},
        {QStringLiteral("order"), order == TestDayOrder::RoundRobin
                                      ? QStringLiteral("reihum")
                                      : QStringLiteral("nacheinander")},
        {QStringLiteral("auto_next"),
         chooseNextAutomatically ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("started_utc"), startedUtc.toUTC().toString(Qt::ISODateWithMs)},
    };
    // A kind without an entry is written as DefaultTries and comes back as an explicit entry, so a
    // plan read back can differ from the written one under operator== while triesOf answers the
    // same.
    for (TestDayKind kind : AllTestDayKinds())
        values.insert(keyOfTries(kind), QString::number(triesOf(kind)));
    return values;
}

TestDayPlan TestDayPlan::fromValues(const QMap<QString, QString>& values)
{
    TestDayPlan plan;
    plan.athletes = idsOf(values.value(QStringLiteral("athletes")));
    // Needs plan.athletes filled first, since only athletes of the day can sit out.
    for (const QUuid& id : idsOf(values.value(QStringLiteral("skipped"))))
        if (plan.athletes.contains(id))
            plan.skipped.insert(id);
    plan.order = values.value(QStringLiteral("order")) == QLatin1String("nacheinander")
                     ? TestDayOrder::OneAfterAnother
                     : TestDayOrder::RoundRobin;
    plan.chooseNextAutomatically = values.value(QStringLiteral("auto_next")) != QLatin1String("0");
    plan.startedUtc =
        QDateTime::fromString(values.value(QStringLiteral("started_utc")), Qt::ISODateWithMs);
    for (TestDayKind kind : AllTestDayKinds()) {
        bool ok = false;
        const int tries = values.value(keyOfTries(kind)).toInt(&ok);
        // Missing or unreadable text and numbers below 1 leave the kind unlisted, so triesOf falls
        // back to DefaultTries.
        if (ok && tries >= 1)
            plan.tries.insert(kind, tries);
    }
    return plan;
}

std::optional<int> NextAthleteOfTheDay(const TestDayPlan& plan, TestDayKind kind, int current,
                                       const QHash<QUuid, int>& validTries)
{
    const int count = int(plan.athletes.size());
    const int wanted = plan.triesOf(kind);
    // An athlete without an entry in validTries counts as having 0 tries.
    const auto open = [&](int index) {
        const QUuid& id = plan.athletes[index];
        return !plan.skipped.contains(id) && validTries.value(id) < wanted;
    };
    if (count == 0)
        return std::nullopt;
    const bool noneYet = current < 0 || current >= count;
    if (plan.order == TestDayOrder::OneAfterAnother) {
        const int from = noneYet ? 0 : current;
        // Starts at the current athlete, who keeps the turn until the wanted number is reached.
        // With 4 athletes and current 2 the order is 2, 3, 0, 1.
        for (int step = 0; step < count; ++step) {
            const int index = (from + step) % count;
            if (open(index))
                return index;
        }
        return std::nullopt;
    }
    // INT_MAX remains only if nobody has a turn left.
    int fewest = INT_MAX;
    for (int index = 0; index < count; ++index)
        if (open(index))
            fewest = std::min(fewest, validTries.value(plan.athletes[index]));
    if (fewest == INT_MAX)
        return std::nullopt;
    if (noneYet)
        current = count - 1; // so that the first athlete comes first
    // The others after the current one first; the current one last.
    for (int step = 1; step <= count; ++step) {
        // With valid tries 1, 0, 0 and current 1 (whose try was invalid), index 2 goes next. Then
        // the counts are 1, 0, 1 with current 2: index 0 is passed over for having more than the
        // fewest, and index 1 makes up the try.
        const int index = (current + step) % count;
        if (open(index) && validTries.value(plan.athletes[index]) == fewest)
            return index;
    }
    return std::nullopt;
}
