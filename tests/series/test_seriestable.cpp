/*
 * Checks the functions that tie the series table, the series store and the two charts together:
 * preparing and resetting a StringGrid, loading its cells into a SeriesStore, and feeding a store
 * to the charts. The chart tests put ChartLog in place of real charts and compare its list of
 * calls with an expected list. Tests with a _data partner run once per row of that table. The
 * default locale is shared by the whole process, so init sets it anew before each run.
 */
#include "seriestable.h"

#include "graphchartdata.h"

#include <QLocale>
#include <QTest>

namespace {

// Both charts as one log of calls, to check the order of the operations.
struct ChartLog : SeriesChartData, GraphChartData
{
    // One object stands in for both chart interfaces, so a single list shows how the calls to the
    // two are interleaved. Two separate logs would lose that order.
    void ClearChartSerie() override { log << u"clear serie"_qs; }
    void addSeriesPoint(int jump, double contact, double flight) override
    {
        // A plain %2 formats doubles in the C locale, so the log reads 0.25 with a point even
        // though init selects German.
        log << QStringLiteral("serie %1 %2 %3").arg(jump).arg(contact).arg(flight);
    }
    void fillFinished() override { log << u"done"_qs; }
    void ClearChartGrafik() override { log << u"clear grafik"_qs; }
    void addContactFlightPoint(int jump, double contact, double flight) override
    {
        log << QStringLiteral("grafik %1 %2 %3").arg(jump).arg(contact).arg(flight);
    }
    QStringList log;
};

} // namespace

class TestSeriesTable : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and every data row. This undoes the locale that
    // cellNumbers sets for its own rows.
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void prepareAndReset();
    void cellNumbers_data();
    void cellNumbers();
    void loadRefusesTablesThatAreNoSeries();
    void refillOrder_data();
    void refillOrder();
    void fillNeverReadsPastTheStore();
};

void TestSeriesTable::prepareAndReset()
{
    StringGrid table(SeriesTableColumns, 3);
    // Text in the corner cell beforehand shows that PrepareSeriesTable writes the headings beside
    // it but leaves (0, 0) alone. ResetSeriesTable, further down, does empty it.
    table.setCell(0, 0, u"7"_qs);
    PrepareSeriesTable(table);
    QCOMPARE(table.row(0),
             QStringList({u"7"_qs, u"Kontaktzeit"_qs, u"Flugzeit"_qs, u"H\u00f6he"_qs}));
    QCOMPARE(table.cell(0, 1), u"1"_qs);
    QCOMPARE(table.cell(0, 2), u"2"_qs);

    // A filled height cell in the last row gives the reset something to drop; otherwise the check
    // after growing again would prove nothing.
    table.setCell(3, 2, u"19,6"_qs);
    ResetSeriesTable(table);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.row(0),
             QStringList({QString(), u"Kontaktzeit"_qs, u"Flugzeit"_qs, u"H\u00f6he"_qs}));
    // Growing again shows empty rows, not the old texts.
    table.setRowCount(3);
    QCOMPARE(table.row(2), QStringList(4));
}

void TestSeriesTable::cellNumbers_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German, comma") << german << u"0,215"_qs << 0.215;
    // Either separator is accepted under either locale, so a table filled under German settings
    // still loads under English ones.
    QTest::newRow("German, point") << german << u"0.215"_qs << 0.215;
    QTest::newRow("English, point") << english << u"19.6"_qs << 19.6;
    QTest::newRow("English, comma") << english << u"19,6"_qs << 19.6;
    QTest::newRow("integer") << german << u"3"_qs << 3.0;
    QTest::newRow("empty") << german << QString() << 0.0;
    QTest::newRow("text") << german << u"Flugzeit"_qs << 0.0;
    // A group separator makes the whole text invalid: the result is 0, not 1000.5 and not 1.
    QTest::newRow("grouped") << german << u"1.000,5"_qs << 0.0;
    QTest::newRow("two separators") << english << u"0,2,3"_qs << 0.0;
    QTest::newRow("not a number") << english << u"nan"_qs << 0.0;
    QTest::newRow("infinity") << english << u"inf"_qs << 0.0;
    // The text has the form of a number but exceeds the range of a double. It must become 0, so
    // that no infinity gets into the store.
    QTest::newRow("overflow") << english << u"1e999"_qs << 0.0;
}

void TestSeriesTable::cellNumbers()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(double, value);
    QLocale::setDefault(locale);
    // Three rows are the heading, one complete jump and the last row, which is not counted: 3 - 2
    // gives the SeriesCount of 1 expected below.
    StringGrid table(SeriesTableColumns, 3);
    table.setCell(1, 1, text);
    table.setCell(2, 1, text);
    table.setCell(3, 1, text);
    SeriesStore store;
    store.SeriesContact[2] = 5; // entries past the count are cleared
    QVERIFY(LoadSeriesFromTable(table, store));
    QCOMPARE(store.SeriesCount, 1);
    QCOMPARE(double(store.SeriesContact[1]), value);
    QCOMPARE(double(store.SeriesFlight[1]), value);
    QCOMPARE(double(store.SeriesHeight[1]), value);
    QCOMPARE(store.SeriesContact[2], 0.0L);
}

void TestSeriesTable::loadRefusesTablesThatAreNoSeries()
{
    SeriesStore store;
    // The 4 is a marker: a refused load must leave the store's count as it was.
    store.SeriesCount = 4;
    StringGrid narrow(3, 5);
    QVERIFY(!LoadSeriesFromTable(narrow, store));
    // Right width but one row over the limit, so only the length can be the reason for the
    // refusal.
    StringGrid tooLong(SeriesTableColumns, SeriesTableMaxRows + 1);
    QVERIFY(!LoadSeriesFromTable(tooLong, store));
    QCOMPARE(store.SeriesCount, 4);
    // A successful load writes the jump count into cell (0, 0), so an empty corner shows that the
    // refusal came before any write.
    QCOMPARE(tooLong.cell(0, 0), QString());
}

void TestSeriesTable::refillOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("log");
    // Without a jump both charts are still cleared and the fill is still reported as finished, for
    // a count of -1 as well as 0.
    const QStringList empty{u"clear serie"_qs, u"clear grafik"_qs, u"done"_qs};
    QTest::newRow("no contact") << -1 << empty;
    QTest::newRow("one contact") << 0 << empty;
    QTest::newRow("two jumps") << 2
                               << QStringList{u"clear serie"_qs,
                                              u"clear grafik"_qs,
                                              u"serie 1 0.25 0.5"_qs,
                                              u"grafik 1 0.25 0.5"_qs,
                                              u"serie 2 0.2 0.4"_qs,
                                              u"grafik 2 0.2 0.4"_qs,
                                              u"done"_qs};
}

void TestSeriesTable::refillOrder()
{
    QFETCH(int, count);
    QFETCH(QStringList, log);
    SeriesStore store;
    store.SeriesContact[1] = 0.25L;
    store.SeriesFlight[1] = 0.5L;
    store.SeriesContact[2] = 0.2L;
    store.SeriesFlight[2] = 0.4L;
    // The height is set but appears in no expected line: the charts receive only the jump number,
    // contact and flight.
    store.SeriesHeight[1] = 99;
    store.SeriesCount = count;
    ChartLog charts;
    RefillSeriesCharts(store, charts, charts);
    QCOMPARE(charts.log, log);
}

void TestSeriesTable::fillNeverReadsPastTheStore()
{
    SeriesStore store;
    // The count claims 500 jumps more than the arrays hold, so the fill has to stop at the
    // capacity by itself.
    store.SeriesCount = SeriesCapacity + 500;
    ChartLog charts;
    FillSeriesCharts(store, charts, charts);
    // Two points per jump and one closing "done", with no clear entries because FillSeriesCharts
    // is called directly: 2 * 1000 + 1 = 2001.
    QCOMPARE(charts.log.size(), 2 * SeriesCapacity + 1);
    // The entries alternate between serie and grafik, so index 1999 is the second point of jump
    // 1000, the last one before "done".
    QVERIFY(charts.log.at(2 * SeriesCapacity - 1).startsWith(u"grafik 1000 "_qs));
}

QTEST_GUILESS_MAIN(TestSeriesTable)
#include "test_seriestable.moc"
