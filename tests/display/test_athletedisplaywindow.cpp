// The display window's sizes: lines below the value readable from 5 m
// (capitals of a twelfth of the window's height, 90 pixels at 1080 lines)
// as long as the value keeps a quarter of the height, all lines inside the
// window, the value still the largest, and a long name made smaller
// instead of cut.
#include "athletedisplaywindow.h"

#include <QLabel>
#include <QtTest>

class TestAthleteDisplayWindow : public QObject
{
    Q_OBJECT

private slots:
    void linesReadableFromAfar_data();
    void linesReadableFromAfar();
};

void TestAthleteDisplayWindow::linesReadableFromAfar_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("detailLines");
    QTest::addColumn<int>("leastCapHeight");
    QTest::newRow("full HD, two lines") << QSize(1920, 1080) << 2 << 89;
    QTest::newRow("full HD, four lines") << QSize(1920, 1080) << 4 << 70;
    QTest::newRow("full HD, a testing day's five lines") << QSize(1920, 1080) << 5 << 75;
    QTest::newRow("the window as it opens, two lines") << QSize(960, 540) << 2 << 44;
    QTest::newRow("a projector's 4:3, four lines") << QSize(1024, 768) << 4 << 52;
}

void TestAthleteDisplayWindow::linesReadableFromAfar()
{
    QFETCH(QSize, size);
    QFETCH(int, detailLines);
    QFETCH(int, leastCapHeight);
    AthleteDisplayWindow window{QString()};
    DisplayReading reading;
    reading.mode = DisplayReading::Mode::SingleJump;
    reading.athlete = QStringLiteral("Emil Sanchez-Brückner von Oberhausen-Rheinhausen");
    reading.kind = QStringLiteral("Drop Jump aus 40 cm");
    reading.height = 32.8;
    reading.flightTime = 0.517;
    reading.contactTime = 0.188;
    if (detailLines >= 4) {
        reading.tryText = QStringLiteral("Versuch 2 von 3");
        reading.bestToday = 33.1;
    }
    if (detailLines >= 5)
        reading.nextAthlete = QStringLiteral("Anna Alt");
    window.setReading(reading);
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), size);
    QCOMPARE(window.LblAnzeigeDetails->text().count(QLatin1Char('\n')) + 1, detailLines);

    const QFontMetrics details(window.LblAnzeigeDetails->font());
    qInfo() << size << detailLines << "lines: capitals" << details.capHeight() << "px";
    QVERIFY2(details.capHeight() >= leastCapHeight,
             qPrintable(QString::number(details.capHeight())));
    // Every line inside the window, none on top of another.
    QVERIFY(window.rect().contains(window.LblAnzeigeDetails->geometry()));
    QVERIFY(detailLines * details.lineSpacing() <= window.LblAnzeigeDetails->height());
    const QRect value = window.LblAnzeigeWert->geometry();
    QVERIFY(value.bottom() < window.LblAnzeigeDetails->geometry().top());
    QVERIFY(window.LblAnzeigeWert->font().pixelSize() >
            window.LblAnzeigeDetails->font().pixelSize());
    QVERIFY(value.height() >= size.height() / 4);
    for (const QString& line : window.LblAnzeigeDetails->text().split(QLatin1Char('\n')))
        QVERIFY2(details.horizontalAdvance(line) <= window.LblAnzeigeDetails->width(),
                 qPrintable(line));

    // The whole name, smaller, within the window's width.
    QCOMPARE(window.LblAnzeigeAthlet->text(), reading.athlete);
    QVERIFY(QFontMetrics(window.LblAnzeigeAthlet->font())
                .horizontalAdvance(window.LblAnzeigeAthlet->text()) <=
            window.LblAnzeigeAthlet->width());
}

QTEST_MAIN(TestAthleteDisplayWindow)
#include "test_athletedisplaywindow.moc"
