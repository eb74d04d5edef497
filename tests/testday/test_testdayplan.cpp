/*
 * Tests who jumps next on a test day, how a day's plan survives being stored, and how the roster
 * finds and steps through athletes. The tables of cases write athletes as letters, which the
 * helpers turn into positions in one fixed list of ids. Each _data slot supplies the rows for the
 * slot of the same name, which builds a fresh plan or roster for every row.
 */
#include "athleteroster.h"
#include "testdayplan.h"

#include <QTest>

namespace {

// Athletes A, B, C, D in the day's order.
const QList<QUuid> Ids{QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(),
                       QUuid::createUuid()};

// Takes 'A' to 'D' only, as the result indexes the four Ids: 'C' gives 2.
int indexOf(QChar letter)
{
    return letter.unicode() - 'A';
}

// "A1 B0": A has one valid try, B none, the others none.
QHash<QUuid, int> tries(const QString& counts)
{
    // An athlete who is not named gets no entry at all, not an entry of zero, so the code under
    // test also has to cope with a missing count.
    QHash<QUuid, int> result;
    // Skipping empty parts matters for the rows with no tries: an empty text would otherwise give
    // one empty part, which has no first letter to read.
    for (const QString& part : counts.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.insert(Ids[indexOf(part.at(0))], part.mid(1).toInt());
    return result;
}

QSet<QUuid> athletes(const QString& letters)
{
    QSet<QUuid> result;
    for (QChar letter : letters)
        result.insert(Ids[indexOf(letter)]);
    return result;
}

} // namespace

class TestTestDayPlan : public QObject
{
    Q_OBJECT
private slots:
    void nextAthlete_data();
    void nextAthlete();
    void planRoundTripsThroughTheStoredValues();
    void rosterFindsOnlyWhatWasTyped_data();
    void rosterFindsOnlyWhatWasTyped();
    void rosterStepsRoundTheEnds();
};

void TestTestDayPlan::nextAthlete_data()
{
    QTest::addColumn<bool>("roundRobin");
    QTest::addColumn<QChar>("current"); // '-': none yet
    QTest::addColumn<QString>("validTries");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QChar>("next"); // '-': every try done

    // Three tries each. "reihum": one try each, then round again.
    QTest::newRow("reihum: first try") << true << QChar(u'-') << ""
                                       << "" << QChar(u'A');
    QTest::newRow("reihum: A tried") << true << QChar(u'A') << "A1"
                                     << "" << QChar(u'B');
    // All four have one try, so the search wraps from D to the front of the list.
    QTest::newRow("reihum: D ends the round") << true << QChar(u'D') << "A1 B1 C1 D1"
                                              << "" << QChar(u'A');
    // B's try was invalid: the round goes on, B makes it up before the next.
    QTest::newRow("reihum: B invalid") << true << QChar(u'B') << "A1"
                                       << "" << QChar(u'C');
    // After D the search starts again at A. A, C and D have one try each and B has none, so B is
    // behind the others and comes first.
    QTest::newRow("reihum: B makes up") << true << QChar(u'D') << "A1 C1 D1"
                                        << "" << QChar(u'B');
    // D is the only one still without a valid try, so the athlete who has just jumped is chosen
    // again.
    QTest::newRow("reihum: last of round invalid") << true << QChar(u'D') << "A1 B1 C1"
                                                   << "" << QChar(u'D');
    QTest::newRow("reihum: C skipped") << true << QChar(u'B') << "A1 B1"
                                       << "C" << QChar(u'D');
    // C has no try, but a skipped athlete does not hold the round open: the other three are level
    // at one, and A begins the next round.
    QTest::newRow("reihum: C skipped, round over") << true << QChar(u'D') << "A1 B1 D1"
                                                   << "C" << QChar(u'A');
    QTest::newRow("reihum: all done") << true << QChar(u'D') << "A3 B3 C3 D3"
                                      << "" << QChar(u'-');
    // C has none of the three tries, yet nobody is left to jump, because being skipped outweighs
    // missing tries.
    QTest::newRow("reihum: done but skipped") << true << QChar(u'D') << "A3 B3 D3"
                                              << "C" << QChar(u'-');
    // "nacheinander": all tries of one athlete, then the next.
    QTest::newRow("nacheinander: first try") << false << QChar(u'-') << ""
                                             << "" << QChar(u'A');
    QTest::newRow("nacheinander: A again") << false << QChar(u'A') << "A2"
                                           << "" << QChar(u'A');
    QTest::newRow("nacheinander: A done") << false << QChar(u'A') << "A3"
                                          << "" << QChar(u'B');
    // Only valid tries are counted, so an invalid one leaves A at one of three and A stays on.
    QTest::newRow("nacheinander: A invalid stays") << false << QChar(u'A') << "A1"
                                                   << "" << QChar(u'A');
    QTest::newRow("nacheinander: B skipped") << false << QChar(u'A') << "A3"
                                             << "B" << QChar(u'C');
    // B has one of three tries and the others are finished, so the search has to go on past the
    // end of the list to reach B.
    QTest::newRow("nacheinander: back to one left out") << false << QChar(u'D') << "A3 B1 C3 D3"
                                                        << "" << QChar(u'B');
    QTest::newRow("nacheinander: all done") << false << QChar(u'D') << "A3 B3 C3 D3"
                                            << "" << QChar(u'-');
}

void TestTestDayPlan::nextAthlete()
{
    QFETCH(bool, roundRobin);
    QFETCH(QChar, current);
    QFETCH(QString, validTries);
    QFETCH(QString, skipped);
    QFETCH(QChar, next);

    TestDayPlan plan;
    plan.athletes = Ids;
    plan.order = roundRobin ? TestDayOrder::RoundRobin : TestDayOrder::OneAfterAnother;
    // This limit is what makes "A3" in the rows mean that A is finished.
    plan.tries.insert(TestDayKind::DropJump, 3);
    plan.skipped = athletes(skipped);
    const std::optional<int> chosen =
        NextAthleteOfTheDay(plan, TestDayKind::DropJump, current == u'-' ? -1 : indexOf(current),
                            tries(validTries));
    // A '-' in the row becomes an empty optional, so a wrongly chosen athlete fails as clearly as
    // a wrongly missing one.
    QCOMPARE(chosen, next == u'-' ? std::optional<int>() : std::optional<int>(indexOf(next)));
}

void TestTestDayPlan::planRoundTripsThroughTheStoredValues()
{
    TestDayPlan plan;
    // The athletes stand in another order than in Ids, so the comparison also fails if storing
    // sorts them or loses their order.
    plan.athletes = {Ids[2], Ids[0]};
    plan.order = TestDayOrder::OneAfterAnother;
    plan.chooseNextAutomatically = false;
    // The 250 ms are part of the comparison, so a start stored in whole seconds would not come
    // back equal.
    plan.startedUtc = QDateTime(QDate(2026, 5, 4), QTime(8, 30, 1, 250), Qt::UTC);
    for (TestDayKind kind : AllTestDayKinds())
        plan.tries.insert(kind, 3);
    // Replaces the 3 for one kind, so that mixing up the kinds while storing would show.
    plan.tries.insert(TestDayKind::DropJump, 5);
    plan.skipped = {Ids[0]};
    QCOMPARE(TestDayPlan::fromValues(plan.toValues()), plan);
    // Sitting out belongs to the day's athletes only.
    QMap<QString, QString> values = plan.toValues();
    // Ids[3] is not one of the plan's two athletes, so reading the values back has to drop it.
    values.insert(QStringLiteral("skipped"), Ids[3].toString());
    QVERIFY(TestDayPlan::fromValues(values).skipped.isEmpty());

    // Nothing stored: an empty day with three tries, "reihum", the switch on.
    const TestDayPlan empty = TestDayPlan::fromValues({});
    QVERIFY(empty.athletes.isEmpty());
    QCOMPARE(empty.triesOf(TestDayKind::SquatJump), 3);
    QCOMPARE(empty.order, TestDayOrder::RoundRobin);
    QVERIFY(empty.chooseNextAutomatically);
}

void TestTestDayPlan::rosterFindsOnlyWhatWasTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // empty: none

    QTest::newRow("whole name, other case") << "jana berg"
                                            << "Jana Berg";
    // "Jana Berg" comes earlier in the roster and starts with "Jan" too, so taking the first name
    // that fits would give the wrong athlete.
    QTest::newRow("exact before prefix") << "Jan"
                                         << "Jan";
    QTest::newRow("start of a name") << "pa"
                                     << "Paul Ohm";
    QTest::newRow("inside a name") << "ohm"
                                   << "Paul Ohm";
    QTest::newRow("nothing matches") << "Zora"
                                     << "";
    // Blanks alone have to find nobody, although an empty text is the start of every name.
    QTest::newRow("nothing typed") << "  "
                                   << "";
}

void TestTestDayPlan::rosterFindsOnlyWhatWasTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    AthleteRoster roster;
    roster.setAthletes({{Ids[0], QStringLiteral("Jana Berg"), std::nullopt, QString()},
                        {Ids[1], QStringLiteral("Jan"), std::nullopt, QString()},
                        {Ids[2], QStringLiteral("Paul Ohm"), std::nullopt, QString()}});
    const std::optional<Athlete> athlete = roster.match(typed);
    // No match is compared as an empty name, which works because no athlete in this roster has
    // one.
    QCOMPARE(athlete ? athlete->name : QString(), found);
}

void TestTestDayPlan::rosterStepsRoundTheEnds()
{
    AthleteRoster roster;
    // With an empty roster there is nobody to step to, so the result is empty.
    QVERIFY(!roster.neighbour(std::nullopt, 1));
    const Athlete a{Ids[0], QStringLiteral("A"), std::nullopt, QString()};
    const Athlete b{Ids[1], QStringLiteral("B"), std::nullopt, QString()};
    const Athlete c{Ids[2], QStringLiteral("C"), std::nullopt, QString()};
    roster.setAthletes({a, b, c});
    // With no athlete chosen, a step forward enters at the first and a step back at the last.
    QCOMPARE(roster.neighbour(std::nullopt, 1), std::optional<Athlete>(a));
    QCOMPARE(roster.neighbour(std::nullopt, -1), std::optional<Athlete>(c));
    QCOMPARE(roster.neighbour(b, 1), std::optional<Athlete>(c));
    // From index 2 of three, one step forward wraps to 0; the next check wraps the other way.
    QCOMPARE(roster.neighbour(c, 1), std::optional<Athlete>(a));
    QCOMPARE(roster.neighbour(a, -1), std::optional<Athlete>(c));
    QCOMPARE(roster.indexOf(c), 2);
}

QTEST_GUILESS_MAIN(TestTestDayPlan)
#include "test_testdayplan.moc"
