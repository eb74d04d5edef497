// Turns to write one SQLite file: a pull's transactions give way, so a
// measurement that ends while a long pull runs is written during the pull.

#include "historydatabase.h"
#include "writegate.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

MeasurementRecord Series(int jumps, int variant)
{
    MeasurementRecord record = NewMeasurementRecord(MeasurementKind::Series);
    record.startedUtc = record.startedUtc.addSecs(-variant);
    record.prellSerie = 80;
    record.zeitSerie = 60;
    for (int i = 0; i < jumps; ++i) {
        record.jumps.append({0.2, 0.4, 19.62});
        record.rawChanges.append({true, i * 600'000'000LL, 1'000});
        record.rawChanges.append({false, i * 600'000'000LL + 200'000'000LL, 1'000});
    }
    return record;
}

} // namespace

class TestWriteGate : public QObject
{
    Q_OBJECT

private slots:
    // While one writes, a pull that asked first still lets a measurement
    // that asked later go first.
    void waitingWriterGoesBeforeAPull()
    {
        WriteGate& gate = WriteGate::ofFile(QStringLiteral("/nowhere/gate-order.sqlite"));
        QVERIFY(gate.enter(false, 1000));
        QStringList order;
        QMutex orderMutex;
        auto turn = [&](const QString& who, bool givesWay) {
            return QThread::create([&, who, givesWay] {
                if (!gate.enter(givesWay, 5000))
                    return;
                {
                    const QMutexLocker locker(&orderMutex);
                    order.append(who);
                }
                gate.leave();
            });
        };
        std::unique_ptr<QThread> pull(turn(QStringLiteral("pull"), true));
        pull->start();
        QThread::msleep(50);
        std::unique_ptr<QThread> measurement(turn(QStringLiteral("measurement"), false));
        measurement->start();
        QThread::msleep(50);
        gate.leave();
        QVERIFY(pull->wait(5000));
        QVERIFY(measurement->wait(5000));
        QCOMPARE(order, (QStringList{QStringLiteral("measurement"), QStringLiteral("pull")}));
    }

    void turnThatNeverComesIsAFailure()
    {
        WriteGate& gate = WriteGate::ofFile(QStringLiteral("/nowhere/gate-timeout.sqlite"));
        QVERIFY(gate.enter(false, 1000));
        std::atomic<int> entered{-1};
        std::unique_ptr<QThread> other(QThread::create([&] { entered = gate.enter(false, 100); }));
        other->start();
        QVERIFY(other->wait(5000));
        QCOMPARE(entered.load(), 0);
        gate.leave();
        QVERIFY(gate.enter(true, 100)); // free again, and nobody waits
        gate.leave();
    }

    // Two connections of one file, as the sending thread and the window
    // have: a measurement kept while a long pull runs is written before
    // the pull ends.
    void measurementIsWrittenWhileAPullRuns()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        ServerChanges changes;
        changes.upTo = 500;
        for (int i = 0; i < 400; ++i)
            changes.measurements.append(Series(100, i));

        std::atomic<bool> pullDone{false};
        std::atomic<bool> pullOk{false};
        std::unique_ptr<QThread> pull(QThread::create([&] {
            HistoryDatabase sending;
            if (sending.open(DatabaseTarget::sqlite(file)))
                pullOk = sending.applyServerChanges(changes, QStringLiteral("club"));
            pullDone = true;
        }));
        HistoryDatabase window;
        QVERIFY(window.open(DatabaseTarget::sqlite(file)));
        pull->start();
        // Once the pull has written its first measurements:
        QVERIFY(QTest::qWaitFor(
            [&] {
                const std::optional<QList<MeasurementSummary>> some = window.summaries(QUuid());
                return pullDone || (some && !some->isEmpty());
            },
            20000));
        QVERIFY2(!pullDone, "the pull ended before the test could measure during it");
        MeasurementRecord kept = NewMeasurementRecord(MeasurementKind::SingleJump);
        kept.flightTime = 0.5;
        QVERIFY2(window.writeMeasurement(kept), qPrintable(window.lastError()));
        const bool writtenDuringThePull = !pullDone;
        QVERIFY(pull->wait(60000));
        QVERIFY(pullOk);
        QVERIFY(writtenDuringThePull);
        const std::optional<QList<MeasurementSummary>> all = window.summaries(QUuid());
        QVERIFY(all);
        QCOMPARE(all->size(), 401);
    }
};

QTEST_GUILESS_MAIN(TestWriteGate)
#include "test_writegate.moc"
