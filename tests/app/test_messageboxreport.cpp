#include "messageboxreport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class TestMessageBoxReport : public QObject
{
    Q_OBJECT
private slots:
    void boxesAreModalToTheMainWindowOnly_data();
    void boxesAreModalToTheMainWindowOnly();
};

void TestMessageBoxReport::boxesAreModalToTheMainWindowOnly_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("icon");
    QTest::newRow("error") << true << int(QMessageBox::Critical);
    QTest::newRow("message") << false << int(QMessageBox::NoIcon);
}

void TestMessageBoxReport::boxesAreModalToTheMainWindowOnly()
{
    QFETCH(bool, error);
    QFETCH(int, icon);
    QWidget mainWindow;
    mainWindow.show();
    QWidget otherWindow; // such as the simulated mat's window
    otherWindow.show();
    MessageBoxReport report;
    report.setParentWindow(&mainWindow);

    QString seenText;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        seenText = box->text();
        QCOMPARE(box->parentWidget(), &mainWindow);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        QVERIFY(QApplication::activeModalWidget() == box);
        box->button(QMessageBox::Ok)->click();
    });
    const QString text = QStringLiteral("FT_GetModemStatus - Device not opened...");
    if (error)
        report.error(text);
    else
        report.message(text);
    QVERIFY(seen);
    QCOMPARE(seenText, text);
}

QTEST_MAIN(TestMessageBoxReport)
#include "test_messageboxreport.moc"
