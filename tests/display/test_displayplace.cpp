// Where the display window opens for the place kept from the last run.
#include "displayplace.h"

#include <QtTest>

class TestDisplayPlace : public QObject
{
    Q_OBJECT

private slots:
    void place_data();
    void place();
};

void TestDisplayPlace::place_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");
    const QRect laptop(0, 0, 1920, 1080);
    const QRect projector(1920, 0, 1280, 800);
    const QList<QRect> both{laptop, projector};

    QTest::newRow("on the screen") << QRect(100, 80, 960, 540) << both << QRect(100, 80, 960, 540);
    QTest::newRow("full screen on the projector")
        << projector << both << projector;
    // Half on each screen counts as on them.
    QTest::newRow("across both screens")
        << QRect(1440, 100, 960, 540) << both << QRect(1440, 100, 960, 540);
    QTest::newRow("half off the right stays")
        << QRect(1440, 100, 960, 540) << QList<QRect>{laptop} << QRect(1440, 100, 960, 540);
    // What leaving full screen once left behind, kept in the file.
    QTest::newRow("mostly off the screen")
        << QRect(959, 535, 1882, 765) << QList<QRect>{laptop} << QRect(19, 157, 1882, 765);
    QTest::newRow("on a projector that is gone")
        << QRect(2000, 100, 960, 540) << QList<QRect>{laptop} << QRect(480, 270, 960, 540);
    QTest::newRow("larger than the primary screen")
        << QRect(-3000, 0, 2560, 1440) << QList<QRect>{laptop} << laptop;
}

void TestDisplayPlace::place()
{
    QFETCH(QRect, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, expected);
    QCOMPARE(DisplayPlaceOnScreens(saved, screens, screens.first()), expected);
}

QTEST_GUILESS_MAIN(TestDisplayPlace)
#include "test_displayplace.moc"
