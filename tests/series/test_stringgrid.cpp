/*
 * Checks StringGrid, a table of texts addressed by column first and row second: its bounds,
 * resizing, clearing of a column and the notices to its listener. The access and resize tests look
 * at return values and at the cells left afterwards. The last test registers a RecordingListener,
 * makes a series of changes and compares the whole log, so a missing, extra or misplaced notice
 * fails it.
 */
#include "stringgrid.h"

#include <QTest>

namespace {

// Records what a listener is told, to check that every change is announced
// before and after it happens, with the right counts.
class RecordingListener : public StringGridListener
{
public:
    // Only a reference is kept, so the grid has to outlive the listener. It lets the callbacks ask
    // for the grid's state at the moment of the call.
    explicit RecordingListener(const StringGrid& grid) : m_grid(grid) {}
    void cellChanged(int column, int row) override
    {
        log << QStringLiteral("cell %1,%2").arg(column).arg(row);
    }
    void rowCountAboutToChange(int from, int to) override
    {
        // The count is read live, not taken from the arguments: "now" must still equal the old
        // count here and the new one in rowCountChanged. That tells a notice sent too late from
        // one sent in time.
        log << QStringLiteral("rows %1->%2 (now %3)").arg(from).arg(to).arg(m_grid.rowCount());
    }
    void rowCountChanged(int from, int to) override
    {
        log << QStringLiteral("rows %1->%2 done (now %3)").arg(from).arg(to).arg(m_grid.rowCount());
    }
    void columnCountAboutToChange(int from, int to) override
    {
        log << QStringLiteral("columns %1->%2").arg(from).arg(to);
    }
    void columnCountChanged(int from, int to) override
    {
        log << QStringLiteral("columns %1->%2 done").arg(from).arg(to);
    }
    void aboutToReset() override
    {
        log << QStringLiteral("reset (now %1 rows)").arg(m_grid.rowCount());
    }
    void reset() override
    {
        log << QStringLiteral("reset done (now %1 rows)").arg(m_grid.rowCount());
    }
    QStringList log;

private:
    const StringGrid& m_grid;
};

} // namespace

class TestStringGrid : public QObject
{
    Q_OBJECT

private slots:
    void accessOutsideTheTableFailsWithoutChange_data();
    void accessOutsideTheTableFailsWithoutChange();
    void resizingKeepsCellsInsideAndDropsOthers();
    void clearColumnEmptiesEveryRowOfThatColumnOnly();
    void listenerHearsEveryChangeAroundIt();
};

void TestStringGrid::accessOutsideTheTableFailsWithoutChange_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    // The grid under test has 4 columns and 3 rows, so the last valid indexes are column 3 and row
    // 2. Each row below breaks one bound and keeps the other index valid.
    QTest::newRow("column past the end") << 4 << 1;
    QTest::newRow("row past the end") << 1 << 3;
    QTest::newRow("negative column") << -1 << 0;
    QTest::newRow("negative row") << 0 << -1;
    QTest::newRow("huge") << 1 << 1'000'000'000;
}

void TestStringGrid::accessOutsideTheTableFailsWithoutChange()
{
    QFETCH(int, column);
    QFETCH(int, row);
    StringGrid grid(4, 3);
    grid.setCell(1, 1, QStringLiteral("x"));
    const StringGrid before = grid;

    QVERIFY(!grid.setCell(column, row, QStringLiteral("y")));
    // Starts as true so that the check below can only pass if cell() itself sets it to false.
    bool ok = true;
    QCOMPARE(grid.cell(column, row, &ok), QString());
    QVERIFY(!ok);
    // row() depends on the row alone: for column 4, row 1 it returns 4 texts although the column
    // is bad, for row 3 an empty list.
    QCOMPARE(grid.row(row).size(), row >= 0 && row < 3 ? 4 : 0);
    QVERIFY(grid == before);
    // Negative sizes are refused as well, and the comparison after them shows that the refusal did
    // not alter the grid.
    QVERIFY(!grid.setRowCount(-1));
    QVERIFY(!grid.setColumnCount(-5));
    QVERIFY(grid == before);
    QCOMPARE(grid.cell(1, 1, &ok), QStringLiteral("x"));
    QVERIFY(ok);
}

void TestStringGrid::resizingKeepsCellsInsideAndDropsOthers()
{
    StringGrid grid(2, 2);
    grid.setCell(0, 0, QStringLiteral("a"));
    grid.setCell(1, 1, QStringLiteral("d"));
    QVERIFY(grid.setRowCount(4));
    QVERIFY(grid.setColumnCount(3));
    // Text "d" keeps its place at column 1, row 1, and the column added on the right is empty.
    QCOMPARE(grid.row(1), QStringList({QString(), QStringLiteral("d"), QString()}));
    QCOMPARE(grid.row(3), QStringList(3));
    // Column 2, row 3 is the new bottom right corner, outside the grid before both dimensions had
    // grown.
    QVERIFY(grid.setCell(2, 3, QStringLiteral("new")));

    QVERIFY(grid.setRowCount(1));
    QVERIFY(grid.setColumnCount(1));
    QCOMPARE(grid.row(0), QStringList{QStringLiteral("a")});
    // After shrinking to one cell, (1, 1) lies outside, so the write is refused and does not
    // enlarge the grid.
    QVERIFY(!grid.setCell(1, 1, QStringLiteral("d")));
    // Growing again brings empty cells, not the dropped texts.
    grid.setRowCount(2);
    grid.setColumnCount(2);
    QCOMPARE(grid.cell(1, 1), QString());
}

void TestStringGrid::clearColumnEmptiesEveryRowOfThatColumnOnly()
{
    StringGrid grid(3, 3);
    // Each text is its own address, column then row: "20" stands in column 2, row 0. A mix-up of
    // the two indexes would show up.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            grid.setCell(c, r, QStringLiteral("%1%2").arg(c).arg(r));
    QVERIFY(grid.clearColumn(1));
    QVERIFY(!grid.clearColumn(3));
    QCOMPARE(grid.row(0), QStringList({QStringLiteral("00"), QString(), QStringLiteral("20")}));
    QCOMPARE(grid.row(2), QStringList({QStringLiteral("02"), QString(), QStringLiteral("22")}));
}

void TestStringGrid::listenerHearsEveryChangeAroundIt()
{
    StringGrid grid(4, 1);
    RecordingListener listener(grid);
    // Registered after construction, so the log begins with the first change made below.
    grid.setListener(&listener);
    grid.setRowCount(3);
    grid.setCell(0, 2, QStringLiteral("2"));
    // Neither this write outside the grid nor setting the row count to the 3 it already has may
    // leave an entry in the log.
    grid.setCell(5, 2, QStringLiteral("never"));
    grid.setRowCount(3);
    grid.setColumnCount(2);
    StringGrid other(4, 7);
    // The grid has 2 columns and 3 rows by now and takes over 4 and 7. The listener hears one pair
    // of reset notices instead of separate row and column notices.
    grid.assign(other);
    QCOMPARE(listener.log, QStringList({
                               u"rows 1->3 (now 1)"_qs,
                               u"rows 1->3 done (now 3)"_qs,
                               u"cell 0,2"_qs,
                               u"columns 4->2"_qs,
                               u"columns 4->2 done"_qs,
                               u"reset (now 3 rows)"_qs,
                               u"reset done (now 7 rows)"_qs,
                           }));
    // Only one of the two grids has a listener, yet they are equal: the comparison does not take
    // the listener into account.
    QVERIFY(grid == other);
}

QTEST_GUILESS_MAIN(TestStringGrid)
#include "test_stringgrid.moc"
