// Which page's running measurement blocks a command on a page, and the
// message that names it.
#include "measurementcontrol.h"
#include "measurementgate.h"
#include "simulatedtime.h"

#include <QTest>

namespace {

// A page whose measurement is a plain flag: the test switches it on directly, and requestStop()
// ends it at once, without a loop to wind down.
struct FakePage : MeasurementControl
{
    bool running = false;
    bool isMeasuring() const override { return running; }
    void requestStop() override { running = false; }
};

} // namespace

class TestMeasurementGate : public QObject
{
    Q_OBJECT
private slots:
    void blockingPage_data();
    void blockingPage();
    void messageNamesThePage();
};

// An empty blocking name means that the command may go ahead. ownCounts matters only when the
// asking page is the one that runs: page 1 asking about itself is free without it, page 2 asking
// with it is blocked by its own name.
void TestMeasurementGate::blockingPage_data()
{
    QTest::addColumn<int>("running"); // page index, -1 for none
    QTest::addColumn<int>("asking");
    QTest::addColumn<bool>("ownCounts");
    QTest::addColumn<QString>("blocking");
    QTest::newRow("nothing runs") << -1 << 1 << true << QString();
    QTest::newRow("another page runs") << 0 << 1 << false << QStringLiteral("Einzelmessung");
    QTest::newRow("the last page runs") << 2 << 0 << false << QStringLiteral("Serienmessung");
    QTest::newRow("own page, not counted") << 1 << 1 << false << QString();
    QTest::newRow("own page, counted") << 2 << 2 << true << QStringLiteral("Serienmessung");
    QTest::newRow("another page, own counted") << 0 << 2 << true << QStringLiteral("Einzelmessung");
}

// The flag is set after the pages were added, so the gate has to ask them at each call.
// blockingPage() and refuse() must agree: refuse() returns true and reports one message exactly
// when a name came back, and otherwise leaves the report empty.
void TestMeasurementGate::blockingPage()
{
    QFETCH(int, running);
    QFETCH(int, asking);
    QFETCH(bool, ownCounts);
    QFETCH(QString, blocking);
    FakePage pages[3];
    MeasurementGate gate;
    gate.add(pages[0], QStringLiteral("Einzelmessung"));
    gate.add(pages[1], QStringLiteral("Kontaktzeit"));
    gate.add(pages[2], QStringLiteral("Serienmessung"));
    if (running >= 0)
        pages[running].running = true;
    QCOMPARE(gate.blockingPage(pages[asking], ownCounts), blocking);
    RecordingReport report;
    QCOMPARE(gate.refuse(pages[asking], report, ownCounts), !blocking.isEmpty());
    QCOMPARE(report.messages, blocking.isEmpty()
                                  ? QStringList()
                                  : QStringList{MeasurementGate::busyMessage(blocking)});
    // Once the measurement has stopped nothing is in the way.
    if (running >= 0)
        pages[running].requestStop();
    // The same question as before, now with the flag cleared, must find nothing, even where the
    // own page counts.
    QCOMPARE(gate.blockingPage(pages[asking], ownCounts), QString());
}

// The test above builds its expected text with busyMessage() itself and so would not notice a
// changed wording; the literal text is pinned here.
void TestMeasurementGate::messageNamesThePage()
{
    QCOMPARE(MeasurementGate::busyMessage(QStringLiteral("Einzelmessung")),
             QStringLiteral("Es läuft bereits eine Messung („Einzelmessung“). Erst Stop drücken."));
}

QTEST_GUILESS_MAIN(TestMeasurementGate)
#include "test_measurementgate.moc"
