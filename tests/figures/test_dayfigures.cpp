#include "dayfigures.h"

#include "optionalvalue.h"

#include <QTest>

Q_DECLARE_METATYPE(MeasurementSummary)
Q_DECLARE_METATYPE(MeasurementRecord)

// Times are UTC; the test runs in Europe/Berlin (UTC+1 in December), so a
// measurement at 23:30 UTC on the 16th belongs to the local 17th.
namespace {

const QDate Day(2026, 12, 17);
constexpr qint32 LimitUs = 1000;       // 1 ms
constexpr qint64 Doubtful = 2'000'000; // 2 ms, above the limit

QDateTime At(const QDate& date, int hour, int minute)
{
    return QDateTime(date, QTime(hour, minute), Qt::UTC);
}

MeasurementSummary Single(JumpKind kind, double heightCm, int minute)
{
    MeasurementSummary m;
    m.id = QUuid::createUuid();
    m.kind = MeasurementKind::SingleJump;
    m.jumpKind = kind;
    m.startedUtc = At(Day, 9, minute);
    m.jumpCount = 1;
    m.bestHeight = m.meanHeight = heightCm;
    return m;
}

MeasurementSummary Drop(int fallHeightCm, double contact, double flight, int minute)
{
    MeasurementSummary m = Single(JumpKind::Drop, flight * flight * 981.0 / 8.0, minute);
    m.fallHeightCm = fallHeightCm;
    m.meanContactTime = contact;
    m.flightTime = flight;
    return m;
}

MeasurementSummary Invalid(MeasurementSummary m)
{
    m.invalid = true;
    return m;
}

MeasurementSummary DoubtfulTry(MeasurementSummary m)
{
    m.worstUncertaintyNs = Doubtful;
    return m;
}

MeasurementSummary SeriesAt(const QDateTime& startedUtc, bool invalid = false)
{
    MeasurementSummary m;
    m.id = QUuid::createUuid();
    m.kind = MeasurementKind::Series;
    m.startedUtc = startedUtc;
    m.invalid = invalid;
    m.jumpCount = 10;
    return m;
}

// `count` jumps of 250 ms contact and 450 ms flight, then a contact of 200 ms.
MeasurementRecord SeriesRecord(int count, qint32 zeitSerie = 0)
{
    MeasurementRecord record;
    record.id = QUuid::createUuid();
    record.kind = MeasurementKind::Series;
    record.startedUtc = At(Day, 10, 0);
    record.zeitSerie = zeitSerie;
    record.contactTime = 0.2;
    for (int i = 0; i < count; ++i)
        record.jumps << JumpRecord{0.25, 0.45, 0.45 * 0.45 * 981.0 / 8.0};
    return record;
}

} // namespace

class TestDayFigures : public QObject
{
    Q_OBJECT
private slots:
    void whichTriesCount_data();
    void whichTriesCount();
    void dropJumpProfileOfTheDay();
    void kindsCompared_data();
    void kindsCompared();
    void daysAreLocalDays();
    void latestValidSeriesOfTheDay();
    void seriesFigures_data();
    void seriesFigures();
    void withoutSeriesNoSeriesFigures();
};

void TestDayFigures::whichTriesCount_data()
{
    QTest::addColumn<MeasurementSummary>("summary");
    QTest::addColumn<bool>("counts");
    const MeasurementSummary jump = Single(JumpKind::Countermovement, 30, 0);
    QTest::newRow("valid, uncertainty unknown") << jump << true;
    MeasurementSummary sure = jump;
    sure.worstUncertaintyNs = 1'000'000; // exactly the limit: not above it
    QTest::newRow("valid, at the limit") << sure << true;
    QTest::newRow("invalid") << Invalid(jump) << false;
    QTest::newRow("doubtful") << DoubtfulTry(jump) << false;
    MeasurementSummary accepted = DoubtfulTry(jump);
    accepted.doubtAccepted = true;
    QTest::newRow("doubtful, accepted") << accepted << true;
    QTest::newRow("invalid and accepted") << Invalid(accepted) << false;
}

void TestDayFigures::whichTriesCount()
{
    QFETCH(MeasurementSummary, summary);
    QFETCH(bool, counts);
    QCOMPARE(CountsForFigures(summary, LimitUs), counts);
}

void TestDayFigures::dropJumpProfileOfTheDay()
{
    // h = 9.81 · tf² / 8 m, RSI = h / tc:
    //   tf 0.50 s → 0.306563 m; tf 0.52 s → 0.331578 m; tf 0.60 s → 0.441450 m
    const QList<MeasurementSummary> day{
        Drop(30, 0.250, 0.50, 0),                   // RSI 1.22625
        Drop(30, 0.200, 0.50, 1),                   // RSI 1.532813: best of 30 cm
        Drop(40, 0.180, 0.52, 2),                   // RSI 1.842100: best of the day
        Invalid(Drop(40, 0.150, 0.60, 3)),          // RSI 2.943 if it counted
        DoubtfulTry(Drop(50, 0.150, 0.60, 4)),      // RSI 2.943 if it counted
        Drop(50, 0.220, 0.50, 5),                   // RSI 1.393466
        Single(JumpKind::Countermovement, 35.0, 6), // not a drop jump
    };
    QList<MeasurementSummary> summaries = day;
    // Another day's better drop jump takes no part.
    MeasurementSummary otherDay = Drop(60, 0.150, 0.60, 7);
    otherDay.startedUtc = At(Day.addDays(-1), 9, 0);
    summaries << otherDay;

    const DayFigures figures = DayFiguresOf(summaries, Day, LimitUs, std::nullopt);
    QCOMPARE(figures.day, Day);
    QCOMPARE(figures.dropJumps.size(), 3);
    const QList<double> heights{30, 40, 50}, rsis{1.532813, 1.842100, 1.393466},
        contactsMs{200, 180, 220}, jumpedCm{30.6563, 33.1578, 30.6563};
    for (int i = 0; i < 3; ++i) {
        const DropJumpRow& row = figures.dropJumps[i];
        QCOMPARE(row.fallHeightCm, heights[i]);
        QVERIFY2(qAbs(row.rsi - rsis[i]) < 1e-5, qPrintable(QString::number(row.rsi, 'g', 10)));
        QVERIFY(qAbs(row.contactMs - contactsMs[i]) < 1e-9);
        QVERIFY2(qAbs(row.heightCm - jumpedCm[i]) < 1e-3,
                 qPrintable(QString::number(row.heightCm, 'g', 10)));
        QCOMPARE(row.optimal, i == 1);
    }
    COMPARE_VALUE(figures.optimalFallHeightCm, std::optional<double>(40), 1e-12);

    // Without a counting drop jump: no rows and no optimal fall height.
    const DayFigures none =
        DayFiguresOf({Invalid(Drop(40, 0.2, 0.5, 0)), DoubtfulTry(Drop(30, 0.2, 0.5, 1))}, Day,
                     LimitUs, std::nullopt);
    QVERIFY(none.dropJumps.isEmpty());
    QVERIFY(!none.optimalFallHeightCm);
}

void TestDayFigures::kindsCompared_data()
{
    QTest::addColumn<QList<MeasurementSummary>>("day");
    QTest::addColumn<std::optional<double>>("ratio");
    QTest::addColumn<std::optional<double>>("armsPercent");
    const auto sj = [](double h, int m) { return Single(JumpKind::Squat, h, m); };
    const auto cmj = [](double h, int m) { return Single(JumpKind::Countermovement, h, m); };
    const auto arms = [](double h, int m) {
        return Single(JumpKind::CountermovementArmSwing, h, m);
    };
    const std::optional<double> none;

    // Best SJ 32, best counting CMJ 36, best counting CMJ with arms 41.4:
    // EUR = 36 / 32 = 1.125; arms = 100 · (41.4 − 36) / 36 = 15 %.
    QTest::newRow("all kinds, the best counting tries")
        << QList<MeasurementSummary>{sj(30, 0),
                                     sj(32, 1),
                                     cmj(36, 2),
                                     Invalid(cmj(38.4, 3)),
                                     arms(41.4, 4),
                                     DoubtfulTry(arms(50, 5)),
                                     Single(JumpKind::Free, 60, 6)}
        << std::optional<double>(1.125) << std::optional<double>(15.0);
    QTest::newRow("no squat jump: no ratio") << QList<MeasurementSummary>{cmj(40, 0), arms(44, 1)}
                                             << none << std::optional<double>(10.0); // 100 · 4 / 40
    QTest::newRow("only invalid squat jumps: no ratio")
        << QList<MeasurementSummary>{Invalid(sj(30, 0)), cmj(36, 1)} << none << none;
    QTest::newRow("no counter-movement jump: neither")
        << QList<MeasurementSummary>{sj(30, 0), arms(40, 1), DoubtfulTry(cmj(36, 2))} << none
        << none;
    QTest::newRow("arm swing worse than without: negative share")
        << QList<MeasurementSummary>{sj(25, 0), cmj(30, 1), arms(27, 2)}
        << std::optional<double>(1.2) << std::optional<double>(-10.0);
}

void TestDayFigures::kindsCompared()
{
    QFETCH(QList<MeasurementSummary>, day);
    QFETCH(std::optional<double>, ratio);
    QFETCH(std::optional<double>, armsPercent);
    const DayFigures figures = DayFiguresOf(day, Day, LimitUs, std::nullopt);
    COMPARE_VALUE(figures.eccentricUtilisationRatio, ratio, 1e-9);
    COMPARE_VALUE(figures.armSwingPercent, armsPercent, 1e-9);
}

void TestDayFigures::daysAreLocalDays()
{
    MeasurementSummary late = Single(JumpKind::Squat, 30, 0);
    late.startedUtc = At(Day.addDays(-1), 23, 30); // 00:30 on the 17th in Berlin
    MeasurementSummary earlier = Single(JumpKind::Squat, 28, 0);
    earlier.startedUtc = At(Day.addDays(-5), 12, 0);
    const QList<MeasurementSummary> summaries{Single(JumpKind::Countermovement, 36, 0), late,
                                              earlier, Invalid(Single(JumpKind::Free, 20, 1))};
    QCOMPARE(MeasurementDays(summaries), (QList<QDate>{Day.addDays(-5), Day}));
    QVERIFY(MeasurementDays({}).isEmpty());
    // The squat jump from just after midnight counts on the 17th.
    COMPARE_VALUE(DayFiguresOf(summaries, Day, LimitUs, std::nullopt).eccentricUtilisationRatio,
                  std::optional<double>(1.2), 1e-12);
}

void TestDayFigures::latestValidSeriesOfTheDay()
{
    const MeasurementSummary first = SeriesAt(At(Day, 9, 0));
    const MeasurementSummary second = SeriesAt(At(Day, 9, 30));
    const QList<MeasurementSummary> summaries{second, first,
                                              SeriesAt(At(Day, 10, 0), true), // later, but invalid
                                              SeriesAt(At(Day.addDays(1), 8, 0)), // another day
                                              Single(JumpKind::Countermovement, 30, 50)};
    QCOMPARE(LatestSeriesOn(summaries, Day), std::optional<QUuid>(second.id));
    QCOMPARE(LatestSeriesOn(summaries, Day.addDays(1)), std::optional<QUuid>(summaries[3].id));
    QVERIFY(!LatestSeriesOn(summaries, Day.addDays(-1)));
    QVERIFY(!LatestSeriesOn({SeriesAt(At(Day, 9, 0), true)}, Day));
}

void TestDayFigures::seriesFigures_data()
{
    QTest::addColumn<MeasurementRecord>("record");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<std::optional<double>>("power");
    QTest::addColumn<int>("windows");
    QTest::addColumn<std::optional<double>>("fatigue");
    // g² = 96.2361. Four jumps: T = 4 · 0.7 + 0.2 = 3.0 s, Tf = 1.8 s,
    //   P = 96.2361 · 1.8 · 3.0 / (4 · 4 · 1.2) = 27.066403 W/kg; one window.
    QTest::newRow("four jumps") << SeriesRecord(4) << 3.0 << std::optional<double>(27.066403) << 1
                                << std::optional<double>();
    // Ten jumps: T = 7.2 s, Tf = 4.5 s, P = 96.2361 · 4.5 · 7.2 / (40 · 2.7) = 28.870830.
    // Contacts start at 0, 0.7, …, 6.3 s: eight in the first 5 s (window time
    // 5.6 s to the first contact at 5.6 s, Tf 3.6 s): P1 = 96.2361 · 3.6 · 5.6 /
    // (32 · 2.0) = 30.314372; two after (1.6 s to the end, Tf 0.9 s):
    // P2 = 96.2361 · 0.9 · 1.6 / (8 · 0.7) = 24.746426.
    // Fatigue 100 · (P1 − P2) / P1 = 18.367347 %.
    QTest::newRow("ten jumps, two windows")
        << SeriesRecord(10) << 7.2 << std::optional<double>(28.870830) << 2
        << std::optional<double>(18.367347);
    // Set to 10 s and stood on the mat at the end: T = 10 s, Tf = 4.5 s,
    //   P = 96.2361 · 4.5 · 10 / (40 · 5.5) = 19.684657. The last window runs
    //   to the end of the set time: 10 − 5.6 = 4.4 s, Tf 0.9 s,
    //   P2 = 96.2361 · 0.9 · 4.4 / (8 · 3.5) = 13.610534;
    //   fatigue 100 · (30.314372 − 13.610534) / 30.314372 = 55.102041 %.
    QTest::newRow("series time longer than the jumps")
        << SeriesRecord(10, 10) << 10.0 << std::optional<double>(19.684657) << 2
        << std::optional<double>(55.102041);
    QTest::newRow("no jumps") << SeriesRecord(0) << 0.2 << std::optional<double>() << 0
                              << std::optional<double>();
}

void TestDayFigures::seriesFigures()
{
    QFETCH(MeasurementRecord, record);
    QFETCH(double, seconds);
    QFETCH(std::optional<double>, power);
    QFETCH(int, windows);
    QFETCH(std::optional<double>, fatigue);
    QCOMPARE(JumpSeriesOf(record).seconds, seconds);
    const QList<MeasurementSummary> summaries{SummaryOf(record)};
    const DayFigures figures = DayFiguresOf(summaries, Day, LimitUs, record);
    QCOMPARE(figures.seriesStartedUtc, std::optional<QDateTime>(record.startedUtc));
    QCOMPARE(figures.seriesJumps, int(record.jumps.size()));
    QVERIFY(qAbs(figures.seriesSeconds - seconds) < 1e-12);
    COMPARE_VALUE(figures.seriesPower, power, 1e-5);
    QCOMPARE(figures.seriesWindows.size(), windows);
    COMPARE_VALUE(figures.fatigueIndexPercent, fatigue, 1e-5);
    // The history keeps no body mass: never a leg stiffness.
    QVERIFY(!figures.legStiffness);
}

void TestDayFigures::withoutSeriesNoSeriesFigures()
{
    const MeasurementRecord record = SeriesRecord(10);
    // An invalid series, or one of another day, passed in gives nothing.
    MeasurementRecord invalid = record;
    invalid.invalid = true;
    MeasurementRecord otherDay = record;
    otherDay.startedUtc = At(Day.addDays(-1), 10, 0);
    for (const std::optional<MeasurementRecord>& series :
         {std::optional<MeasurementRecord>(), std::optional<MeasurementRecord>(invalid),
          std::optional<MeasurementRecord>(otherDay)}) {
        const DayFigures figures =
            DayFiguresOf({Single(JumpKind::Squat, 30, 0)}, Day, LimitUs, series);
        QVERIFY(!figures.seriesStartedUtc);
        QCOMPARE(figures.seriesJumps, 0);
        QVERIFY(!figures.seriesPower);
        QVERIFY(figures.seriesWindows.isEmpty());
        QVERIFY(!figures.fatigueIndexPercent);
    }
}

QTEST_GUILESS_MAIN(TestDayFigures)
#include "test_dayfigures.moc"
