/*
 * Lets MessageBoxReport open real message boxes and answers them from a zero timer. The timer has
 * to be queued before the call that opens the box, because that call returns only once the box is
 * closed. The box's event loop runs the queued lambda, which looks at the box and clicks OK. What
 * the lambda saw leaves it through locals captured by reference, which the test compares after the
 * call.
 */
#include "commandline.h"
#include "messageboxreport.h"
#include "simulatedmatbackend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestMessageBoxReport : public QObject
{
    Q_OBJECT
private slots:
    void boxesAreModalToTheMainWindowOnly_data();
    void boxesAreModalToTheMainWindowOnly();
    void faultyScriptIsShownInABox();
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
        // Qt::WindowModal blocks the parent window and its ancestors only, so otherWindow keeps
        // taking input.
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
    // The checks on the box count only if the lambda met one; without this line a report that
    // opened no box could pass them unseen.
    QVERIFY(seen);
    QCOMPARE(seenText, text);
}

// Started from the desktop with --simulate=FILE and a faulty script: the
// German message, with the line, comes in a box before the program ends.
void TestMessageBoxReport::faultyScriptIsShownInABox()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kurs.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("off 0.5\nhüpfen 1\n");
    file.close();
    SimulatedMatBackend mat;
    MessageBoxReport report;
    QString seenText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenText = box->text();
        QCOMPARE(int(box->icon()), int(QMessageBox::Critical));
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(!LoadSimulationScript(mat, path, &report));
    QVERIFY2(seenText.contains(QStringLiteral("Zeile 2")), qPrintable(seenText));
    QVERIFY(seenText.contains(path));

    // A good script is loaded without a word.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("off 0.5\non 0.2\n");
    file.close();
    bool boxShown = false;
    QTimer::singleShot(0, [&] {
        // No box is the good case here, so null is let through. A box that does open is clicked
        // away, so the load returns and the check of boxShown fails instead of the test waiting in
        // the box.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxShown = true;
            box->button(QMessageBox::Ok)->click();
        }
    });
    QVERIFY(LoadSimulationScript(mat, path, &report));
    QVERIFY(!boxShown);
}

QTEST_MAIN(TestMessageBoxReport)
#include "test_messageboxreport.moc"
