// The main window under a real window manager (openbox on Xvfb, see
// with-window-manager.sh): its frame stays where the settings file says,
// start after start, and a position that would hide the title bar is not used.
// The display for the athlete comes back from full screen where it was.
#include "tformmain.h"

#include "athletedisplaywindow.h"

#include "appsettings.h"
#include "mataccess.h"
#include "scriptedftbackend.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "settingsfile.h"
#include "simulatedtime.h"
#include "stopwatch.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One program run: the main window is shown, the window manager frames it,
// and it is closed with Yes, which writes the settings file.
struct Run
{
    QPoint frameTopLeft; // on the screen, as the window manager placed it
    QRect clientArea;
};

// `expected`: where the frame should land; waited for (the window manager
// places the window some time after it appears), up to 10 s.
Run startAndClose(QPoint expected)
{
    SimulatedTime time;
    SimulatedCounter counter{time};
    Stopwatch stopwatch{counter};
    SimulatedEventWait wait{time};
    ScriptedFtBackend backend; // no mat: nothing to open
    RecordingReport report;
    MatAccess mat{backend, report};
    AppSettings settings;
    SeriesStore store;
    SeriesStatistics statistics;
    TFormMain window(settings, mat, stopwatch, wait, store, statistics, report);
    window.confirmClose = [] { return true; };
    window.show();
    Run run;
    if (!QTest::qWaitForWindowExposed(&window))
        return run;
    // Framed and placed: the frame reaches beyond the client area.
    QTest::qWaitFor(
        [&] {
            return window.frameGeometry().top() < window.geometry().top() &&
                   window.frameGeometry().topLeft() == expected;
        },
        10000);
    run.frameTopLeft = window.frameGeometry().topLeft();
    run.clientArea = window.geometry();
    window.close();
    return run;
}

AppSettings written()
{
    AppSettings settings;
    QString error;
    if (!ReadSettings(settings, &error))
        qWarning("%s", qPrintable(error));
    return settings;
}

void writePosition(int left, int top)
{
    AppSettings settings;
    settings.MainLeft = left;
    settings.MainTop = top;
    QString error;
    QVERIFY2(WriteSettings(settings, &error), qPrintable(error));
}

} // namespace

class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void positionStaysStartAfterStart_data();
    void positionStaysStartAfterStart();
    void hiddenTitleBarGoesToThePrimaryScreen();
    void displayComesBackFromFullScreen();
    void displayLeftOffTheScreenComesBackOnIt();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

void TestWindowManager::init()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "run through with-window-manager.sh");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestWindowManager::cleanup()
{
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
}

void TestWindowManager::positionStaysStartAfterStart_data()
{
    QTest::addColumn<QPoint>("saved"); // null: no settings file yet
    QTest::newRow("first start") << QPoint();
    QTest::newRow("saved 10, 10") << QPoint(10, 10);
    QTest::newRow("saved 300, 200") << QPoint(300, 200);
    QTest::newRow("partly left of the screen") << QPoint(-200, 50);
}

// Each start puts the frame's top-left where the file says, and each close
// writes that same position back: no creeping by the title bar's height.
void TestWindowManager::positionStaysStartAfterStart()
{
    QFETCH(QPoint, saved);
    QPoint expected(10, 10);
    if (!saved.isNull()) {
        writePosition(saved.x(), saved.y());
        expected = saved;
    }
    for (int start = 1; start <= 3; ++start) {
        const Run run = startAndClose(expected);
        QCOMPARE(run.frameTopLeft, expected);
        QVERIFY(run.clientArea.top() > expected.y()); // the title bar is above the client area
        const AppSettings settings = written();
        QCOMPARE(QPoint(settings.MainLeft, settings.MainTop), expected);
    }
}

// A saved position from a creeping window or a screen that is gone: the
// window comes up with its title bar on the primary screen.
void TestWindowManager::hiddenTitleBarGoesToThePrimaryScreen()
{
    const QPoint home = QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(10, 10);
    for (const QPoint saved : {QPoint(10, -30), QPoint(3000, 100), QPoint(-700, 200)}) {
        writePosition(saved.x(), saved.y());
        const Run run = startAndClose(home);
        QCOMPARE(run.frameTopLeft, home);
        const AppSettings settings = written();
        QCOMPARE(QPoint(settings.MainLeft, settings.MainTop), home);
    }
}

namespace {

// Shown, framed and placed by the window manager.
bool placed(QWidget& window)
{
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    (void)QTest::qWaitFor([&] { return window.frameGeometry().top() < window.geometry().top(); },
                    10000);
    QTest::qWait(300); // the window manager's last word on the place
    return true;
}

} // namespace

// F11, F11: the display is back where it was before, also after the window
// manager's late answers, and that place is what the next opening uses.
void TestWindowManager::displayComesBackFromFullScreen()
{
    const QString state = QDir::current().filePath(QStringLiteral("anzeige.ini"));
    QRect before;
    {
        AthleteDisplayWindow display(state);
        display.open();
        QVERIFY(placed(display));
        before = display.geometry();
        QTest::keyClick(&display, Qt::Key_F11);
        QTRY_COMPARE_WITH_TIMEOUT(display.geometry(), display.screen()->geometry(), 10000);
        QTest::keyClick(&display, Qt::Key_F11);
        QTRY_VERIFY_WITH_TIMEOUT(!display.isFullScreen() && display.geometry() == before, 10000);
        QTest::qWait(500);
        QCOMPARE(display.geometry(), before);
        display.close();
    }
    AthleteDisplayWindow again(state);
    again.open();
    QVERIFY(placed(again));
    QCOMPARE(again.geometry(), before);
}

// A place kept from a larger screen, mostly off this one: the display opens
// on the primary screen instead.
void TestWindowManager::displayLeftOffTheScreenComesBackOnIt()
{
    const QString state = QDir::current().filePath(QStringLiteral("anzeige.ini"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        AthleteDisplayWindow kept{QString()};
        kept.setGeometry(QRect(screen.right() - 180, screen.bottom() - 120, 960, 540));
        QSettings(state, QSettings::IniFormat).setValue(QStringLiteral("geometry"), kept.saveGeometry());
    }
    AthleteDisplayWindow display(state);
    display.open();
    QVERIFY(placed(display));
    const QRect shown = display.frameGeometry().intersected(screen);
    QVERIFY2(2 * shown.width() * shown.height() >= display.width() * display.height(),
             qPrintable(QStringLiteral("%1, %2 %3 × %4")
                            .arg(display.x()).arg(display.y()).arg(display.width()).arg(display.height())));
}

QTEST_MAIN(TestWindowManager)
#include "test_windowmanager.moc"
