// The responsive wait on a real Qt event loop. Only lower bounds on time are
// asserted; accuracy and CPU use are measured in bench/.
#include "eventwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

class TestQtEventWait : public QObject
{
    Q_OBJECT

private slots:
    void nonPositiveWaitReturnsAtOnce_data();
    void nonPositiveWaitReturnsAtOnce();
    void eventsAreHandledDuringTheWaitWhichLastsItsFullTime();
    void processMessagesHandlesPendingEvents();
};

void TestQtEventWait::nonPositiveWaitReturnsAtOnce_data()
{
    QTest::addColumn<int>("ms");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("most negative") << int(std::numeric_limits<qint32>::min());
}

void TestQtEventWait::nonPositiveWaitReturnsAtOnce()
{
    QFETCH(int, ms);
    bool handled = false;
    QMetaObject::invokeMethod(
        this, [&handled] { handled = true; }, Qt::QueuedConnection);
    QtEventWait wait;
    wait.WaitMs(ms);
    // Returning at once means not even the pending event was handled.
    QVERIFY(!handled);
    QCoreApplication::processEvents();
    QVERIFY(handled);
}

void TestQtEventWait::eventsAreHandledDuringTheWaitWhichLastsItsFullTime()
{
    QElapsedTimer clock;
    qint64 queuedAt = -1;
    qint64 clickedAt = -1;
    int ticks = 0;
    clock.start();
    // One event already queued, one arriving during the wait (a click on
    // Stop, say), and a timer that keeps waking the wait up.
    QMetaObject::invokeMethod(
        this, [&] { queuedAt = clock.nsecsElapsed(); }, Qt::QueuedConnection);
    QTimer::singleShot(30, this, [&] { clickedAt = clock.nsecsElapsed(); });
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
    ticker.start();

    QtEventWait wait;
    wait.WaitMs(80);
    const qint64 waited = clock.nsecsElapsed();
    ticker.stop();

    QVERIFY(queuedAt >= 0);
    QVERIFY(clickedAt >= 30'000'000);
    QVERIFY(clickedAt < waited);
    QVERIFY(ticks >= 2);
    QVERIFY2(waited >= 80'000'000, qPrintable(QStringLiteral("waited %1 ns").arg(waited)));
}

void TestQtEventWait::processMessagesHandlesPendingEvents()
{
    bool handled = false;
    QMetaObject::invokeMethod(
        this, [&handled] { handled = true; }, Qt::QueuedConnection);
    QtEventWait wait;
    wait.ProcessMessages();
    QVERIFY(handled);
}

QTEST_GUILESS_MAIN(TestQtEventWait)
#include "test_qteventwait.moc"
