// A Start clicked on another page while a loop runs must not nest a second
// loop inside the first one's event handling.
#include "appsettings.h"
#include "contacttimemeasurement.h"
#include "loopguard.h"
#include "seriesmeasurement.h"
#include "seriesstore.h"
#include "simulatedtime.h"
#include "singlejumpmeasurement.h"
#include "stringgrid.h"

#include <QTest>

namespace {

struct NullObserver : MeasurementObserver
{
    void panelStateChanged(MatPanelState) override {}
};

struct NullSeriesObserver : SeriesObserver
{
    void panelStateChanged(MatPanelState) override {}
    void setStatus(Status) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void refillCharts() override {}
};

} // namespace

class TestLoopGuard : public QObject
{
    Q_OBJECT
private slots:
    void otherLoopsAreIgnoredWhileOneRuns();
};

void TestLoopGuard::otherLoopsAreIgnoredWhileOneRuns()
{
    SimulatedLoop loop;
    auto& [time, counter, stopwatch, wait, mat] = loop;
    AppSettings settings;
    RecordingReport report;
    NullObserver observer;
    NullSeriesObserver seriesObserver;
    SeriesStore store;
    StringGrid table;
    SingleJumpMeasurement single{mat, stopwatch, wait, settings, observer};
    ContactTimeMeasurement contact{mat, stopwatch, wait, settings, observer};
    SeriesMeasurement series{mat, stopwatch, wait, settings, store, table, seriesObserver, report};

    // On the mat at 100 ms, off at 300 ms, landing at 800 ms, off again at 1 s.
    mat.set(msToNs(100), true)
        .set(msToNs(300), false)
        .set(msToNs(800), true)
        .set(msToNs(1000), false);
    bool nestedContact = true;
    bool nestedSeries = true;
    time.at(msToNs(500), [&] {
        QVERIFY(LoopGuard::anyLoopRunning());
        nestedContact = contact.run();
        nestedSeries = series.Start();
    });

    QVERIFY(single.run());
    QVERIFY(!nestedContact);
    QVERIFY(!nestedSeries);
    QVERIFY(!LoopGuard::anyLoopRunning());
    // The nested Starts left the single jump's times alone.
    QCOMPARE(double(single.results().flightTime), 0.5);
    QVERIFY(report.messages.isEmpty());
    // Once the loop has ended, the others start again: this contact ends at 1 s.
    QVERIFY(contact.run());
    QVERIFY(contact.contactTime() > 0);
}

QTEST_GUILESS_MAIN(TestLoopGuard)
#include "test_loopguard.moc"
