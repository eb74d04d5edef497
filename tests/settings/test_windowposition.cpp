/*
 * Checks whether reachableWindowPosition keeps a saved window position or replaces it with the
 * home position (10, 10). Screens are passed in as plain rectangles, so the cases need neither a
 * display nor an application object.
 */
#include "windowposition.h"

#include <QTest>

#include <climits>

// Screens of the cases: a primary 1920 × 1080 screen and, in some cases, a
// second one left of it (1280 × 1024) or above it.
class TestWindowPosition : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
};

void TestWindowPosition::placement_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<QPoint>("placed");
    const QRect primary(0, 0, 1920, 1080);
    const QList<QRect> one{primary};
    const QList<QRect> withLeft{primary, QRect(-1280, 0, 1280, 1024)};
    const QList<QRect> withAbove{primary, QRect(0, -1080, 1920, 1080)};
    const QPoint home(10, 10);

    QTest::newRow("default") << one << QPoint(10, 10) << QPoint(10, 10);
    QTest::newRow("bottom right, bar on the screen")
        << one << QPoint(1800, 1060) << QPoint(1800, 1060);
    // With a width of 602, x = -450 leaves 152 columns on the screen, which is enough to keep the
    // position. The case at x = -580 leaves 22, which is not.
    QTest::newRow("partly left of the screen") << one << QPoint(-450, 200) << QPoint(-450, 200);
    QTest::newRow("crept above the screen") << one << QPoint(10, -30) << home;
    // These two rows pin the vertical limit for a height of 22: y = -12 leaves 10 rows visible and
    // is rejected, y = -11 leaves 11 and is kept.
    QTest::newRow("half the bar above") << one << QPoint(10, -12) << home;
    QTest::newRow("just the bar's lower half on it") << one << QPoint(10, -11) << QPoint(10, -11);
    QTest::newRow("far right") << one << QPoint(5000, 3000) << home;
    QTest::newRow("only 20 px of the bar left") << one << QPoint(-580, 100) << home;
    QTest::newRow("on the left screen") << withLeft << QPoint(-900, 40) << QPoint(-900, 40);
    QTest::newRow("left of the left screen") << withLeft << QPoint(-2500, 40) << home;
    // The left screen ends at y = 1024, and -900 + 602 = -298 does not reach the primary one, so y
    // = 1050 lies on neither.
    QTest::newRow("below the left screen") << withLeft << QPoint(-900, 1050) << home;
    QTest::newRow("on the upper screen") << withAbove << QPoint(300, -700) << QPoint(300, -700);
    // Adding the width or height to INT_MAX does not fit in an int, so these rows demand a correct
    // answer at the ends of the range.
    QTest::newRow("extreme values") << one << QPoint(INT_MIN, INT_MAX) << home;
    QTest::newRow("extreme values, other way") << one << QPoint(INT_MAX, INT_MIN) << home;
    QTest::newRow("no screen known") << QList<QRect>{} << QPoint(10, 10) << home;
}

void TestWindowPosition::placement()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, saved);
    QFETCH(QPoint, placed);
    QCOMPARE(reachableWindowPosition(saved, 602, 22, screens, QRect(0, 0, 1920, 1080)), placed);
}

QTEST_APPLESS_MAIN(TestWindowPosition)
#include "test_windowposition.moc"
