// A series evaluated again from its kept raw changes against a fresh
// measurement of the same course of the mat with the new debounce time,
// where the series' end is close: the replay must know the mat up to the
// later of its last change and the series' end.
#include "appsettings.h"
#include "replay.h"
#include "seriesmeasurement.h"
#include "seriesstore.h"
#include "simulatedtime.h"
#include "stringgrid.h"

#include <QTest>

#include <memory>

using Script = QList<QPair<double, bool>>; // (ms, pressed from then on)

namespace {

struct QuietSeriesObserver : SeriesObserver
{
    void panelStateChanged(MatPanelState) override {}
    void setStatus(Status) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void refillCharts() override {}
};

constexpr int SeriesSeconds = 2;

struct MeasuredSeries
{
    std::unique_ptr<SeriesStore> store = std::make_unique<SeriesStore>();
    MatRecord raw;
};

MeasuredSeries measure(const Script& script, int prellMs)
{
    SimulatedLoop loop;
    for (const auto& [ms, pressed] : script)
        loop.mat.set(msToNs(ms), pressed);
    AppSettings settings;
    settings.PrellSerie = prellMs;
    settings.ZeitSerie = SeriesSeconds;
    MeasuredSeries measured;
    StringGrid table;
    QuietSeriesObserver observer;
    RecordingReport report;
    SeriesMeasurement series(loop.mat, loop.stopwatch, loop.wait, settings, *measured.store, table,
                             observer, report);
    series.Start();
    measured.raw = series.rawChanges();
    return measured;
}

// The rows as the table shows them, the final contact included.
QStringList rows(const SeriesStore& store)
{
    QStringList rows;
    for (int i = 1; i <= std::min(store.SeriesCount + 1, SeriesCapacity); ++i)
        rows << QStringLiteral("%1 %2 %3")
                    .arg(double(store.SeriesContact[i]), 0, 'f', 6)
                    .arg(double(store.SeriesFlight[i]), 0, 'f', 6)
                    .arg(double(store.SeriesHeight[i]), 0, 'f', 3);
    return QStringList{QString::number(store.SeriesCount)} + rows;
}

} // namespace

class TestReplay : public QObject
{
    Q_OBJECT
private slots:
    void seriesEndEqualsAFreshMeasurement_data();
    void seriesEndEqualsAFreshMeasurement();
};

void TestReplay::seriesEndEqualsAFreshMeasurement_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("measuredPrell");
    QTest::addColumn<int>("newPrell");

    // The first contact at 100 ms: the series ends at 2100 ms.
    const Script start{{0, false}, {100, true}, {300, false}, {700, true}, {900, false}};
    // The last change lies within the new debounce time before the end, the
    // debounce time itself ends before it: the fresh loop takes the release
    // at 2080 ms, once it has read the mat up to then.
    QTest::newRow("last change within the debounce time before the end")
        << (start + Script{{2000, true}, {2030, false}}) << 10 << 80;
    QTest::newRow("the same, measured without debounce time")
        << (start + Script{{2000, true}, {2030, false}}) << 0 << 80;
    // On the mat at the end, after a landing within the debounce time
    // before it: the jump before that landing counts.
    QTest::newRow("mat still pressed at the end")
        << (start + Script{{2000, true}, {2030, false}, {2060, true}}) << 10 << 40;
    // A series whose time runs out long after its last change.
    QTest::newRow("mat pressed long before the end")
        << (start + Script{{1300, true}}) << 10 << 60;
}

void TestReplay::seriesEndEqualsAFreshMeasurement()
{
    QFETCH(Script, script);
    QFETCH(int, measuredPrell);
    QFETCH(int, newPrell);
    const MeasuredSeries measured = measure(script, measuredPrell);
    const MeasuredSeries fresh = measure(script, newPrell);
    SeriesStore again;
    QVERIFY(ReplaySeries(measured.raw, newPrell, SeriesSeconds, again));
    QCOMPARE(rows(again), rows(*fresh.store));
    QVERIFY(fresh.store->SeriesCount > 0);
}

QTEST_GUILESS_MAIN(TestReplay)
#include "test_replay.moc"
