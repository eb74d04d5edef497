/*
 * Checks the plain calculations behind a graph of jump series: rounding a cursor position to a
 * jump number, reading the value under the cursor, formatting it, and choosing axis ranges and
 * tick intervals. Most tests are table driven: a data function fills rows, and the test of the
 * same name fetches one row at a time and compares results. The cursor tests share a small store
 * with known values, built afresh for each row. Nothing is carried from row to row except the
 * process-wide default locale, which is reset after each one.
 */
#include "graphview.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

class TestGraphView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every row, even a failed one, so a locale set for formatting cannot
    // leak into later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    // Qt Test pairs a slot with its table by the _data suffix, so both must be renamed together.
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
    void readsTheViewsQuantity_data();
    void readsTheViewsQuantity();
    void readsNothingOutsideTheJumps_data();
    void readsNothingOutsideTheJumps();
    void formatsTheCursorValue_data();
    void formatsTheCursorValue();
    void niceRangeHoldsTheData_data();
    void niceRangeHoldsTheData();
    void extremeValuesKeepTheAxisFinite_data();
    void extremeValuesKeepTheAxisFinite();
    void jumpTicks();
};

void TestGraphView::roundsHalvesToEven_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("expected");
    QTest::newRow("6.5") << 6.5 << 6;
    QTest::newRow("7.5") << 7.5 << 8;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("0.5") << 0.5 << 0;
    // Rounding gives negative zero here, which becomes plain 0 as an int.
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("-1.5") << -1.5 << -2;
    // The closest doubles on either side of 6.5 must round normally; a tolerance around the half
    // would send both to 6.
    QTest::newRow("just below a half") << std::nextafter(6.5, 0.0) << 6;
    QTest::newRow("just above a half") << std::nextafter(6.5, 10.0) << 7;
    QTest::newRow("7.4") << 7.4 << 7;
    QTest::newRow("7.6") << 7.6 << 8;
}

void TestGraphView::roundsHalvesToEven()
{
    QFETCH(double, x);
    QFETCH(int, expected);
    const std::optional<int> k = roundHalfToEven(x);
    QVERIFY(k.has_value());
    QCOMPARE(*k, expected);
}

namespace {

// Jumps 1..12 with distinct values; jump 6 is the one probed.
SeriesStore probeStore()
{
    SeriesStore store;
    // The index is the jump number, so counting starts at 1. Expected values follow from it:
    // flight at jump 8 is 0.4 + 0.008 = 0.408, height at jump 7 is 27.
    for (int i = 1; i <= 12; ++i) {
        store.SeriesContact[i] = 0.2 + i * 0.001;
        store.SeriesFlight[i] = 0.4 + i * 0.001;
        store.SeriesHeight[i] = 20 + i;
    }
    // 0.25, 0.75 and their midpoint 0.5 are exact in binary, so the tie rows test a true tie and
    // not a rounding error.
    store.SeriesContact[6] = 0.25L;
    store.SeriesFlight[6] = 0.75L;
    store.SeriesHeight[6] = 0.75L;
    store.SeriesCount = 12;
    return store;
}

} // namespace

void TestGraphView::readsTheViewsQuantity_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("jump");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("value");

    const int c = int(JumpQuantity::Contact), f = int(JumpQuantity::Flight),
              h = int(JumpQuantity::Height);
    // Contact 0.25, flight and height 0.75 at jump 6: 0.5 lies exactly between.
    QTest::newRow("KoFl tie goes to the flight") << int(LinieKoFl) << 6.0 << 0.5 << 6 << f << 0.75;
    QTest::newRow("KoFl nearer the contact") << int(LinieKoFl) << 6.0 << 0.49 << 6 << c << 0.25;
    // 6.2 still rounds to jump 6; 0.51 is 0.26 from the contact but 0.24 from the flight.
    QTest::newRow("KoFl nearer the flight") << int(LinieKoFl) << 6.2 << 0.51 << 6 << f << 0.75;
    QTest::newRow("KoHo tie goes to the height") << int(LinieKoHo) << 6.0 << 0.5 << 6 << h << 0.75;
    QTest::newRow("KoHo nearer the contact") << int(LinieKoHo) << 5.9 << 0.49 << 6 << c << 0.25;
    // The distances are 3.25 and 3.75: the nearer value wins however far away the cursor is.
    QTest::newRow("KoHo far below both") << int(LinieKoHo) << 6.0 << -3.0 << 6 << c << 0.25;
    QTest::newRow("BarHoehe ignores y") << int(BarHoehe) << 7.0 << 0.0 << 7 << h << 27.0;
    // 7.5 rounds to the even 8, while 6.5 in the next row goes down to 6.
    QTest::newRow("BarFZeit") << int(BarFZeit) << 7.5 << 100.0 << 8 << f << 0.408;
    QTest::newRow("BarKZeit") << int(BarKZeit) << 6.5 << 100.0 << 6 << c << 0.25;
    QTest::newRow("last jump") << int(BarKZeit) << 12.4 << 0.0 << 12 << c << 0.212;
}

void TestGraphView::readsTheViewsQuantity()
{
    QFETCH(int, view);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, jump);
    QFETCH(int, quantity);
    QFETCH(double, value);

    const SeriesStore store = probeStore();
    const std::optional<CursorReading> reading = readCursor(store, view, x, y);
    QVERIFY(reading.has_value());
    QCOMPARE(reading->jump, jump);
    QCOMPARE(int(reading->quantity), quantity);
    // QCOMPARE compares doubles with a relative tolerance, so 0.4 + 8 * 0.001 need not match 0.408
    // bit for bit.
    QCOMPARE(double(reading->value), value);
}

void TestGraphView::readsNothingOutsideTheJumps_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("view");
    QTest::addColumn<double>("x");

    QTest::newRow("left margin") << 12 << int(LinieKoFl) << 0.4;
    QTest::newRow("0.5 rounds to 0") << 12 << int(BarHoehe) << 0.5;
    QTest::newRow("right margin") << 12 << int(LinieKoHo) << 12.6;
    // The count is 13 here, so 14 is the first jump past the end.
    QTest::newRow("12.5 rounds to 12, 13.5 to 14") << 13 << int(BarKZeit) << 13.5;
    QTest::newRow("empty series") << 0 << int(LinieKoFl) << 1.0;
    QTest::newRow("count -1") << -1 << int(LinieKoFl) << 1.0;
    // 1001 is below the count of 5000, so checking against the count alone would let this read
    // through.
    QTest::newRow("beyond the capacity") << 5000 << int(BarKZeit) << 1001.0;
    QTest::newRow("not a number") << 12 << int(BarKZeit)
                                  << std::numeric_limits<double>::quiet_NaN();
    // 1e300 does not fit an int, and converting it would be undefined, so the range must be
    // checked before the conversion.
    QTest::newRow("huge") << 12 << int(BarKZeit) << 1e300;
    // Jump 3 exists, so only the view number can cause the rejection.
    QTest::newRow("unknown view") << 12 << 5 << 3.0;
}

void TestGraphView::readsNothingOutsideTheJumps()
{
    QFETCH(int, count);
    QFETCH(int, view);
    QFETCH(double, x);
    SeriesStore store = probeStore();
    store.SeriesCount = count;
    QVERIFY(!readCursor(store, view, x, 0.3).has_value());
}

void TestGraphView::formatsTheCursorValue_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("all digits, German") << german << 0.2345678 << QStringLiteral("0,2345678");
    QTest::newRow("all digits, English") << english << 0.2345678 << QStringLiteral("0.2345678");
    // The literal has 17 digits; cut to 15, the ending 34567 rounds to 346.
    QTest::newRow("15 significant digits")
        << german << 0.12345678901234567 << QStringLiteral("0,123456789012346");
    QTest::newRow("no trailing zeros") << german << 0.25 << QStringLiteral("0,25");
    QTest::newRow("whole number") << german << 20.0 << QStringLiteral("20");
    QTest::newRow("no thousands separator") << german << 1234.5 << QStringLiteral("1234,5");
    QTest::newRow("height") << german << 35.123456 << QStringLiteral("35,123456");
}

void TestGraphView::formatsTheCursorValue()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The formatter takes only the value, so the locale has to reach it through the default, set
    // before the call.
    QLocale::setDefault(locale);
    QCOMPARE(formatCursorValue(value), expected);
}

void TestGraphView::niceRangeHoldsTheData_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("times") << 0.153 << 0.548;
    QTest::newRow("bars from zero") << 0.0 << 0.297;
    QTest::newRow("heights") << 11.2 << 36.9;
    // Equal bounds have no width of their own, so the range must be widened to keep max above min.
    QTest::newRow("one value") << 0.25 << 0.25;
    QTest::newRow("all zero") << 0.0 << 0.0;
    QTest::newRow("times and heights") << 0.15 << 37.2;
}

void TestGraphView::niceRangeHoldsTheData()
{
    QFETCH(double, low);
    QFETCH(double, high);
    const NiceAxisRange r = niceAxisRange(low, high);
    QVERIFY(r.min <= low);
    QVERIFY(r.max >= high);
    QVERIFY(r.max > r.min);
    // At least two marks also keeps the division below from dividing by zero.
    QVERIFY(r.tickCount >= 2 && r.tickCount <= 9);
    // Marks fall on a round step that the decimals can show.
    const double step = (r.max - r.min) / (r.tickCount - 1);
    // Scales the step to its leading digit: 0.05 has a logarithm of about -1.3, floor -2, giving
    // 5. The 1e-9 stops a logarithm landing just under a whole number from yielding 10 instead of
    // 1.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    QVERIFY2(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                 std::fabs(mantissa - 5) < 1e-9,
             qPrintable(QString::number(step)));
    // A step of 0.05 needs two decimals: 0.05 * 100 is whole, 0.05 * 10 is not.
    QVERIFY(std::fabs(step * std::pow(10.0, r.decimals) -
                      std::round(step * std::pow(10.0, r.decimals))) < 1e-6);
    // Not needlessly wide: at most one step of room on either side.
    if (high > low) {
        QVERIFY(low - r.min < step);
        QVERIFY(r.max - high < step);
    }
}

// Any value a loaded file can bring (1e308, or beyond the double range as an
// infinity) gives the graph's value axis a finite range with a few marks.
void TestGraphView::extremeValuesKeepTheAxisFinite_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("bars");
    const double inf = std::numeric_limits<double>::infinity();
    const double biggest = std::numeric_limits<double>::max();
    // The span of 2e308 exceeds the largest double, so a plain high - low would overflow to
    // infinity.
    QTest::newRow("±1e308") << -1e308 << 1e308 << false;
    QTest::newRow("largest double, bars") << 1e300 << biggest << true;
    QTest::newRow("one huge value") << 1e308 << 1e308 << false;
    QTest::newRow("one huge negative value, bars") << -1e308 << -1e308 << true;
    QTest::newRow("infinities") << -inf << inf << false;
    QTest::newRow("infinity, bars") << 0.25 << inf << true;
    QTest::newRow("subnormal") << 0.0 << 1e-320 << false;
    // These are one and two times the smallest double; their difference cannot be divided into
    // finer steps.
    QTest::newRow("smallest subnormals") << 5e-324 << 1e-323 << true;
    QTest::newRow("tiny and huge") << 1e-300 << 1e300 << false;
    QTest::newRow("not a number") << std::nan("") << 1.0 << false;
}

void TestGraphView::extremeValuesKeepTheAxisFinite()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, bars);
    ValueExtent extent;
    extent.include(low);
    extent.include(high);
    const NiceAxisRange r = graphValueAxis(extent, bars);
    QVERIFY2(std::isfinite(r.min) && std::isfinite(r.max),
             qPrintable(QStringLiteral("%1 .. %2").arg(r.min).arg(r.max)));
    QVERIFY(r.max > r.min);
    QVERIFY(r.tickCount >= 2 && r.tickCount <= 9);
    QVERIFY(r.decimals >= 0);
    // What fits within ±1e300 is held by the range.
    for (const double v : {low, high}) {
        // Infinities and NaN fail these comparisons and are skipped, as are zero and magnitudes
        // under 1e-300. In the row with 0.25 and infinity, 0.25 must still lie inside the range.
        if (std::fabs(v) <= 1e300 && std::fabs(v) >= 1e-300)
            QVERIFY(r.min <= v && v <= r.max);
    }
}

void TestGraphView::jumpTicks()
{
    // The interval grows with the number of jumps: 30 jumps at 5 make six steps, 1000 at 100 make
    // ten.
    QCOMPARE(jumpTickInterval(1), 1);
    QCOMPARE(jumpTickInterval(12), 1);
    QCOMPARE(jumpTickInterval(30), 5);
    QCOMPARE(jumpTickInterval(1000), 100);
}

// This main creates no application object, which suffices for plain functions; a test that builds
// a widget would need QTEST_MAIN.
QTEST_APPLESS_MAIN(TestGraphView)
#include "test_graphview.moc"
