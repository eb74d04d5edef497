#include "debouncedchanges.h"

#include <QTest>

namespace {

using Changes = QList<QPair<qint64, bool>>; // (stamp in ms, pressed from then on)
using Taken = QList<QPair<qint64, bool>>;   // (taken at ms, pressed)

MatRecord recordOf(bool initial, const Changes& changes, qint64 seenUntilMs)
{
    MatRecord record;
    record.initialPressed = initial;
    for (const auto& [ms, pressed] : changes)
        record.changes.push_back(MatChange{pressed, ms * 1'000'000, 100'000});
    record.seenUntilNs = seenUntilMs * 1'000'000;
    return record;
}

} // namespace

class TestDebouncedChanges : public QObject
{
    Q_OBJECT
private slots:
    void takesChangesByTheRule_data();
    void takesChangesByTheRule();
    void waitsUntilTheReadyMomentHasBeenRead();
};

void TestDebouncedChanges::takesChangesByTheRule_data()
{
    QTest::addColumn<bool>("initial");
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<Taken>("taken"); // with a debounce of 100 ms, ready from 0

    QTest::newRow("on the mat at the start: taken at the start")
        << true << Changes{{300, false}} << Taken{{0, true}, {300, false}};
    QTest::newRow("changes after each wait keep their own stamps")
        << false << Changes{{50, true}, {260, false}, {700, true}}
        << Taken{{50, true}, {260, false}, {700, true}};
    QTest::newRow("a phase shorter than the wait ends at the wait's nominal end")
        << false << Changes{{50, true}, {80, false}, {400, true}}
        << Taken{{50, true}, {150, false}, {400, true}};
    // Bounces inside the wait that end in the taken state are no change.
    QTest::newRow("bounces within the wait are hidden")
        << false << Changes{{50, true}, {60, false}, {70, true}, {320, false}}
        << Taken{{50, true}, {320, false}};
    // A bounce that spans the end of the wait: the state at its end counts,
    // and the next wait hides the rest of the bounce.
    QTest::newRow("a bounce across the end of the wait")
        << false << Changes{{50, true}, {140, false}, {170, true}, {500, false}}
        << Taken{{50, true}, {150, false}, {250, true}, {500, false}};
}

void TestDebouncedChanges::takesChangesByTheRule()
{
    QFETCH(bool, initial);
    QFETCH(Changes, changes);
    QFETCH(Taken, taken);

    // Everything is read already, as after a window that was held up: the
    // order and times must not depend on when the loop looks.
    const MatRecord record = recordOf(initial, changes, 10'000);
    DebouncedChanges debounced(record, 0);
    bool loopPressed = false;
    Taken got;
    while (const std::optional<TakenChange> change = debounced.next(loopPressed)) {
        got.append({change->tNs / 1'000'000, change->pressed});
        QCOMPARE_NE(change->pressed, loopPressed);
        loopPressed = change->pressed;
        debounced.setReady(change->tNs + 100'000'000);
    }
    QCOMPARE(got, taken);
}

void TestDebouncedChanges::waitsUntilTheReadyMomentHasBeenRead()
{
    // Pressed at 50 ms and released at 80 ms; the wait ends at 150 ms.
    MatRecord record = recordOf(false, Changes{{50, true}, {80, false}}, 120);
    DebouncedChanges debounced(record, 0);
    const std::optional<TakenChange> press = debounced.next(false);
    QVERIFY(press && press->pressed && press->tNs == 50'000'000);
    debounced.setReady(150'000'000);
    // Read only up to 120 ms: a press at 140 ms could still arrive.
    QVERIFY(!debounced.next(true));
    record.changes.push_back(MatChange{true, 140'000'000, 100'000});
    record.seenUntilNs = 150'000'000;
    // Pressed again at the end of the wait: no change for a loop on the mat.
    QVERIFY(!debounced.next(true));
    record.changes.push_back(MatChange{false, 210'000'000, 100'000});
    record.seenUntilNs = 220'000'000;
    const std::optional<TakenChange> release = debounced.next(true);
    QVERIFY(release && !release->pressed && release->tNs == 210'000'000);
}

QTEST_GUILESS_MAIN(TestDebouncedChanges)
#include "test_debouncedchanges.moc"
