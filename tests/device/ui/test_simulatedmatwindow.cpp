// The window of the simulated mat: holding the mouse button or the space key
// stands on the mat, also while a window-modal dialog of the main window is
// open; in script mode it only shows the replay.

// Mouse presses go through the window system layer, where modal blocking
// happens, and not straight to the widget.
#define QTEST_QPA_MOUSE_HANDLING
#include "keyhold.h"
#include "simulatedmatbackend.h"
#include "simulatedmatwindow.h"
#include "simulatedtime.h"
#include "translations.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

QWidget* panelOf(SimulatedMatWindow& window)
{
    return window.findChild<QWidget*>(QStringLiteral("PanelSimMatte"));
}

// A space key event as the window system delivers it, with its time stamp.
void sendSpace(QWidget* target, QEvent::Type type, quint64 timestamp, bool autoRepeat)
{
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(target, &event);
}

void grabIfAsked(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("PLENVIK_GRAB_DIR");
    if (!dir.isEmpty())
        widget.grab().save(dir + QLatin1Char('/') + name);
}

} // namespace

class TestSimulatedMatWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void holdingTheMouseButtonStandsOnTheMat();
    void holdingTheSpaceKeyStandsOnTheMat();
    void losingTheWindowStepsOff();
    void usableWhileAWindowModalDialogIsOpen_data();
    void usableWhileAWindowModalDialogIsOpen();
    void scriptModeOnlyShowsTheReplay();
    void textsFitAndInputsAreNamed_data();
    void textsFitAndInputsAreNamed();
};

void TestSimulatedMatWindow::holdingTheMouseButtonStandsOnTheMat()
{
    SimulatedMatBackend backend;
    SimulatedMatWindow window(backend);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* panel = panelOf(window);
    QVERIFY(panel);

    QTest::mousePress(panel, Qt::LeftButton);
    QVERIFY(backend.manualPressed());
    QVERIFY(backend.pressed());
    grabIfAsked(window, QStringLiteral("simulatedmatwindow-pressed.png"));
    QTest::mouseRelease(panel, Qt::LeftButton);
    QVERIFY(!backend.manualPressed());

    // Anywhere on the window counts; other buttons do not.
    auto* hint = window.findChild<QLabel*>(QStringLiteral("LblSimHinweis"));
    QTest::mousePress(hint, Qt::LeftButton);
    QVERIFY(backend.manualPressed());
    QTest::mouseRelease(hint, Qt::LeftButton);
    QVERIFY(!backend.manualPressed());
    QTest::mousePress(panel, Qt::RightButton);
    QVERIFY(!backend.manualPressed());
    QTest::mouseRelease(panel, Qt::RightButton);
    grabIfAsked(window, QStringLiteral("simulatedmatwindow-free.png"));
}

void TestSimulatedMatWindow::holdingTheSpaceKeyStandsOnTheMat()
{
    SimulatedMatBackend backend;
    SimulatedMatWindow window(backend);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* panel = panelOf(window);

    auto* hold = window.findChild<KeyHold*>();
    QVERIFY(hold);
    QSignalSpy steps(hold, &KeyHold::changed);

    sendSpace(panel, QEvent::KeyPress, 1000, false);
    QTRY_VERIFY(backend.manualPressed());
    // The key's auto-repeat releases and presses again, marked as a repeat
    // or, under load, as a plain release and press of one moment; the
    // athlete stays on the mat.
    sendSpace(panel, QEvent::KeyRelease, 1500, true);
    sendSpace(panel, QEvent::KeyPress, 1500, true);
    sendSpace(panel, QEvent::KeyRelease, 1530, false);
    sendSpace(panel, QEvent::KeyPress, 1530, false);
    QTRY_VERIFY(hold->settled());
    QVERIFY(backend.manualPressed());
    // The mouse button released while the key is still held keeps him on the mat.
    QTest::mousePress(panel, Qt::LeftButton);
    QTest::mouseRelease(panel, Qt::LeftButton);
    QVERIFY(backend.manualPressed());
    sendSpace(panel, QEvent::KeyRelease, 3000, false);
    QTRY_VERIFY(!backend.manualPressed());
    // One step on and one off: no phantom jump.
    QCOMPARE(steps.size(), 2);

    QTest::keyPress(panel, Qt::Key_A);
    QVERIFY(!backend.manualPressed());
}

void TestSimulatedMatWindow::losingTheWindowStepsOff()
{
    SimulatedMatBackend backend;
    SimulatedMatWindow window(backend);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyPress(panelOf(window), Qt::Key_Space);
    QTRY_VERIFY(backend.manualPressed());
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    QVERIFY(!backend.manualPressed());
    QCOMPARE(panelOf(window)->accessibleName(), QStringLiteral("Kontaktmatte"));
}

void TestSimulatedMatWindow::usableWhileAWindowModalDialogIsOpen_data()
{
    QTest::addColumn<bool>("belowMainWindow");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("own top-level window") << false << true;
    // The control: the same press is blocked on a window inside the main
    // window's hierarchy, so the test does see modal blocking.
    QTest::newRow("window below the main window") << true << false;
}

void TestSimulatedMatWindow::usableWhileAWindowModalDialogIsOpen()
{
    QFETCH(bool, belowMainWindow);
    QFETCH(bool, reachable);
    QMainWindow mainWindow;
    mainWindow.resize(400, 300);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

    SimulatedMatBackend backend;
    SimulatedMatWindow window(backend, belowMainWindow ? &mainWindow : nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // As the program opens its mat test window or a message box.
    QDialog dialog(&mainWindow);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.resize(200, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.isModal());

    QTest::mousePress(panelOf(window), Qt::LeftButton);
    QCOMPARE(backend.manualPressed(), reachable);
    QTest::mouseRelease(panelOf(window), Qt::LeftButton);
    QVERIFY(!backend.manualPressed());
    dialog.close();
}

void TestSimulatedMatWindow::scriptModeOnlyShowsTheReplay()
{
    SimulatedTime time;
    SimulatedCounter clock(time);
    SimulatedMatBackend backend(clock);
    MatScript script;
    script.add(false, msToNs(500));
    script.add(true, msToNs(1000));
    backend.setScript(script, QStringLiteral("serie-30s.txt"));
    SimulatedMatWindow window(backend);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* hint = window.findChild<QLabel*>(QStringLiteral("LblSimHinweis"));
    auto* scriptTime = window.findChild<QLabel*>(QStringLiteral("LblSimSkriptzeit"));
    auto* restart = window.findChild<QPushButton*>(QStringLiteral("BtnSimSkriptNeu"));
    QVERIFY(hint->text().contains(QStringLiteral("„serie-30s.txt“")));
    QVERIFY(restart->isVisible());
    QCOMPARE(restart->text(), QStringLiteral("Skript starten"));
    QCOMPARE(scriptTime->text(), QStringLiteral("Das Skript wartet auf „Skript starten“."));

    // Opening the mat leaves the script waiting and the mat free, so that a
    // measurement can be started before the script plays.
    FT_HANDLE handle = 0;
    QCOMPARE(backend.openByDescription("DAXO - USB <-> Matte", handle), FT_STATUS(FT_OK));
    time.advanceNs(msToNs(700));
    window.refresh();
    QVERIFY(!backend.pressed());
    QCOMPARE(restart->text(), QStringLiteral("Skript starten"));

    QTest::mouseClick(restart, Qt::LeftButton);
    QCOMPARE(restart->text(), QStringLiteral("Skript neu starten"));
    QCOMPARE(restart->accessibleName(), restart->text());
    time.advanceNs(msToNs(700));
    QVERIFY(backend.pressed());
    // The window follows the replay by itself.
    QTRY_COMPARE(scriptTime->text(), QStringLiteral("Skriptzeit: 0,7 s"));

    // Input changes nothing.
    QTest::mousePress(panelOf(window), Qt::LeftButton);
    QTest::mouseRelease(panelOf(window), Qt::LeftButton);
    QTest::keyPress(panelOf(window), Qt::Key_Space);
    QVERIFY(!backend.manualPressed());
    grabIfAsked(window, QStringLiteral("simulatedmatwindow-script.png"));

    time.advanceNs(msToNs(900));
    window.refresh();
    QVERIFY(!backend.pressed());
    QVERIFY(scriptTime->text().startsWith(QStringLiteral("Skript zu Ende")));

    QTest::mouseClick(restart, Qt::LeftButton);
    QCOMPARE(backend.replayStartCount(), time.nowNs());
    QVERIFY(scriptTime->text().startsWith(QStringLiteral("Skriptzeit: ")));
}

void TestSimulatedMatWindow::textsFitAndInputsAreNamed_data()
{
    QTest::addColumn<InterfaceLanguage>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("German") << InterfaceLanguage::German
                            << QStringLiteral("Simulierte Kontaktmatte");
    QTest::newRow("English") << InterfaceLanguage::English
                             << QStringLiteral("Simulated contact mat");
}

void TestSimulatedMatWindow::textsFitAndInputsAreNamed()
{
    QFETCH(InterfaceLanguage, language);
    QFETCH(QString, title);
    const InterfaceTranslators translators(language);
    SimulatedMatBackend backend;
    SimulatedMatWindow window(backend);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* panel = panelOf(window);
    QCOMPARE(window.windowTitle(), title);
    QVERIFY(!panel->accessibleName().isEmpty());
    for (bool pressed : {false, true}) {
        const int width =
            panel->fontMetrics().horizontalAdvance(SimulatedMatWindow::stateText(pressed));
        QVERIFY(width + 8 <= panel->width());
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisible() && !label->wordWrap())
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
    }
}

QTEST_MAIN(TestSimulatedMatWindow)
#include "test_simulatedmatwindow.moc"
