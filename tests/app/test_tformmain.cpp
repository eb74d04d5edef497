#include "appsettings.h"
#include "athletebar.h"
#include "athletedisplaycontroller.h"
#include "colourpanel.h"
#include "contacttimepage.h"
#include "daycontroller.h"
#include "figureswindow.h"
#include "fileversion.h"
#include "historycontroller.h"
#include "historydatabase.h"
#include "historywindow.h"
#include "layoutcheck.h"
#include "mataccess.h"
#include "measurementgate.h"
#include "scriptedftbackend.h"
#include "seriespage.h"
#include "seriesstatistics.h"
#include "seriesstore.h"
#include "seriestable.h"
#include "settingsfile.h"
#include "simulatedtime.h"
#include "singlejumppage.h"
#include "testdaycontroller.h"
#include "testdaydialog.h"
#include "tformabout.h"
#include "tformeinstellungen.h"
#include "tformmain.h"
#include "tformtest.h"
#include "timingcertificates.h"
#include "timingcheckcontroller.h"
#include "timingcheckwindow.h"

#include <algorithm>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QShortcut>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using Call = ScriptedFtBackend::Call;

namespace {

constexpr quint32 Pressed = 0x10;

// The main window over a scripted adapter and simulated time, in a fresh
// working directory (where the settings file lives).
struct Rig
{
    explicit Rig(bool withMat = true)
    {
        if (withMat)
            backend.devices = {ScriptedFtBackend::device("FT1", "DAXO - USB <-> Matte", 0x11)};
        // The reads are stamped on the loops' simulated clock.
        mat.setClock(counter);
    }

    TFormMain& create()
    {
        window =
            std::make_unique<TFormMain>(settings, mat, stopwatch, wait, store, statistics, report);
        // The history in the test's working directory.
        window->history()->databaseFile =
            QDir::current().filePath(QStringLiteral("verlauf.sqlite"));
        defaultConfirmClose = window->confirmClose;
        window->confirmClose = [this] {
            ++questions;
            return answer;
        };
        defaultCloseWithoutSettings = window->confirmCloseWithoutSettings;
        window->confirmCloseWithoutSettings = [this] {
            ++settingsQuestions;
            return endWithoutSettings;
        };
        return *window;
    }
    TFormMain& start()
    {
        create().show();
        QCoreApplication::processEvents();
        return *window;
    }
    bool closeWith(bool yes)
    {
        answer = yes;
        const bool closed = window->close();
        QCoreApplication::processEvents();
        return closed;
    }
    // From `ms` on the mat reads pressed or released.
    void matAt(double ms, bool pressed)
    {
        time.at(msToNs(ms), [this, pressed] { backend.modemStatus = pressed ? Pressed : 0; });
    }

    SimulatedTime time;
    SimulatedCounter counter{time};
    Stopwatch stopwatch{counter};
    SimulatedEventWait wait{time};
    ScriptedFtBackend backend;
    RecordingReport report;
    MatAccess mat{backend, report};
    AppSettings settings;
    SeriesStore store;
    SeriesStatistics statistics;
    std::unique_ptr<TFormMain> window;
    bool answer = true;
    int questions = 0;
    std::function<bool()> defaultConfirmClose;
    bool endWithoutSettings = false;
    int settingsQuestions = 0;
    std::function<bool()> defaultCloseWithoutSettings;
};

QString plain(const QString& text)
{
    return QString(text).remove(QLatin1Char('&'));
}

// The letter after "&", lower case; null without one.
QChar mnemonic(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
}

void activate(QWidget& window)
{
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

AppSettings storedSettings(int left, int top)
{
    AppSettings s;
    s.PrellSerie = 55;
    s.ZeitSerie = 12;
    s.SerieZeigeYGitter = true;
    s.SerieZeigeCursor = true;
    s.MainLeft = left;
    s.MainTop = top;
    return s;
}

QList<bool> graphSwitches(TFormMain& w)
{
    auto* list = w.findChild<QListWidget*>(QStringLiteral("CheckListBoxShowGraph"));
    QList<bool> checked;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            checked << (list->item(i)->checkState() == Qt::Checked);
    return checked;
}

} // namespace

Q_DECLARE_METATYPE(MeasurementKind)

class TestTFormMain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowAndMenu();
    void startWithoutSettingsFile();
    void startWithSettingsFile();
    void unreadableSettingsFileStopsTheStart();
    void closeYesWritesAndClosesTheMat();
    void positionRoundTrip_data();
    void positionRoundTrip();
    void closeNoChangesNothing();
    void closeQuestion_data();
    void closeQuestion();
    void writeFailureKeepsTheProgramRunning();
    void writeFailureCanEndTheProgramAnyway();
    void menuSelectsPages_data();
    void menuSelectsPages();
    void pageShowHandlersRun();
    void withoutMatOnlyMessages();
    void matTestWindowFromTheMenu();
    void switchingPagesDoesNotStopAMeasurement();
    void closingWhileAMeasurementRuns();
    void manualIsHandedToTheDesktop();
    void simulationIsShown();
    void panelsWaitBehindAMessage();
    void pagesShowTheirTextsInFull_data();
    void menusHaveMnemonicsAndPlainNames_data();
    void menusHaveMnemonicsAndPlainNames();
    void keysWorkThePageShown();
    void startButtonHasTheFocus();
    void commandsWhileAnotherPageMeasures();
    void resetDuringASeriesIsRefused();
    void guideThatCannotBeOpenedIsNamed();
    void simulatedMatWindowCanBeShownAgain();
    void matPluggedInLaterOrAgain();
    void commandsLookForAMatPluggedInLater();
    void pagesShowTheirTextsInFull();
    void reportWithoutSeriesOnlySaysSo();
    void reportAsPdf_data();
    void reportAsPdf();
    void reportPdfWriteFailure();
    void reportPrinted_data();
    void reportPrinted();
    void finishedMeasurementsAreKeptForTheAthlete();
    void figuresOfTheChosenAthlete();
    void athleteChosenAtStartKeepsTheMeasurement_data();
    void athleteDisplayFollowsTheResults();
    void athleteChosenAtStartKeepsTheMeasurement();
    void reportNamesTheAthleteOfTheSeriesShown();
    void historyWriteFailureKeepsTheResultAndRetries();
    void singleJumpWithoutLandingIsNotKept_data();
    void singleJumpWithoutLandingIsNotKept();
    void rawDataAreThoseOfTheSeriesShown();
    void reportStatesTheFactsOfTheSeriesShown();
    void athleteNameOnOneLineInTheStatusBar();
    void renamedAthleteShowsTheNewNameEverywhere();
    void noAthleteChosenSurvivesARestart();
    void athleteBarKeysKeepThePage();
    void longNameInTheBoxShowsItsBeginning();
    void dayAndAthleteSurviveARestart();
    void nextAthleteOfTheDayAfterAKeptTry();
    void doubtfulTryIsOfferedAgain();
    void jumpKindIsKeptAndTriesAreCounted();
    void correctionsOfAKeptSeries();
    void sittingOutAndTheTeamTableFollowTheDay();
    void menuLetterTwiceLeavesTheAthleteInTheDay_data();
    void athleteBoxFollowsTheAutomaticChoice();
    void displayShowsTheTryUnderItsAthlete();
    void seriesPageNamesItsAthlete();
    void tryGivenToAnotherAthleteNamesTheNewOne();
    void jumpKindSurvivesARestart();
    void lastTryInvalidOnOneKey();
    void reasonForTheLastInvalidTry();
    void menuLetterTwiceLeavesTheAthleteInTheDay();
    void timingCheckWaitsForTheMeasurementAndIsNamedInTheReport();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

void TestTFormMain::initTestCase()
{
    // Nothing of the tests lands in the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
}

void TestTFormMain::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestTFormMain::cleanup()
{
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
    QLocale::setDefault(QLocale::c());
}

void TestTFormMain::windowAndMenu()
{
    Rig rig;
    TFormMain& w = rig.create();
    QCOMPARE(w.windowTitle(), QStringLiteral("Messprogram für Kontaktmatte"));
    QCOMPARE(w.size(), QSize(600, 400));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);

    const QStringList pages{QStringLiteral("TabSheetEinzel"), QStringLiteral("TabSheetKontaktzeit"),
                            QStringLiteral("TabSheetSerie"), QStringLiteral("TabSheetGrafik"),
                            QStringLiteral("TabSheetStatistik")};
    const QStringList captions{QStringLiteral("Einzelmessung"), QStringLiteral("Kontaktzeit"),
                               QStringLiteral("Serienmessung"), QStringLiteral("Grafik"),
                               QStringLiteral("Statistik")};
    QCOMPARE(w.Hauptfenster->objectName(), QStringLiteral("Hauptfenster"));
    QCOMPARE(w.Hauptfenster->count(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(w.Hauptfenster->widget(i)->objectName(), pages[i]);
        QCOMPARE(w.Hauptfenster->tabText(i), captions[i]);
    }
    QCOMPARE(w.Hauptfenster->currentIndex(), 0);

    // Menus and items in order, with their names and captions.
    const QList<QPair<QString, QStringList>> menus{
        {QStringLiteral("MItemDatei|Datei"),
         {QStringLiteral("MItemBerichtPdf|Bericht als PDF…"),
          QStringLiteral("MItemBerichtDrucken|Bericht drucken…"),
          QStringLiteral("MItemSichern|Messungen sichern…"), QStringLiteral("MItemClose|Beenden")}},
        {QStringLiteral("MItemMessung|Messung"),
         {QStringLiteral("MItemMatteTest|Test"), QStringLiteral("MItemEinzel|Einzel"),
          QStringLiteral("MenuItemKontakt|Kontaktzeit"), QStringLiteral("MItemSerie|Serie"),
          QStringLiteral("MenuItemGrafik|Grafik"), QStringLiteral("MenuItemStat|Statistik"),
          QStringLiteral("MItemAnzeige|Anzeige für Athleten"),
          QStringLiteral("MItemZeitmessung|Zeitmessung prüfen…")}},
        {QStringLiteral("MItemOptionen|Optionen"),
         {QStringLiteral("MItemEinstellungen|Einstellungen")}},
        {QStringLiteral("MItemAthleten|Athleten"),
         {QStringLiteral("MItemAthletWaehlen|Athlet wählen…"),
          QStringLiteral("MItemVerlauf|Verlauf…"),
          QStringLiteral("MItemZurueckgestellt|Zurückgestellte Messungen…"),
          QStringLiteral("MItemTesttag|Testtag…"),
          QStringLiteral("MItemTesttagTabelle|Testtag-Tabelle…"),
          QStringLiteral("MItemSetztAus|Athlet setzt aus"),
          QStringLiteral("MItemKennwerte|Kennwerte…")}},
        {QStringLiteral("MItemHilfe|Hilfe"),
         {QStringLiteral("MItemAnleitung|Anleitung"), QStringLiteral("MItemInfo|Info")}},
    };
    QCOMPARE(w.MainMenu1->objectName(), QStringLiteral("MainMenu1"));
    const QList<QAction*> top = w.MainMenu1->actions();
    QCOMPARE(top.size(), menus.size());
    for (int m = 0; m < menus.size(); ++m) {
        // The texts as shown, without the mnemonic's marker.
        QCOMPARE(top[m]->objectName() + QLatin1Char('|') + plain(top[m]->text()), menus[m].first);
        const QList<QAction*> items = top[m]->menu()->actions();
        QStringList got;
        for (QAction* a : items)
            got << a->objectName() + QLatin1Char('|') + plain(a->text());
        QCOMPARE(got, menus[m].second);
    }

    QCOMPARE(w.StatusBar1->objectName(), QStringLiteral("StatusBar1"));
    QCOMPARE(w.StatusPanelDaxo->text(), QStringLiteral("DAXO"));
    QCOMPARE(w.StatusPanelDaxo->width(), 50);
    QVERIFY(w.StatusPanelDaxo->alignment() & Qt::AlignHCenter);
    QCOMPARE(w.StatusPanelAthlet->text(), QStringLiteral("Athlet: –"));
    QVERIFY(!w.StatusPanelWartend->isVisibleTo(&w));

    // The other three windows, created after the main window in this order,
    // modal to the main window only.
    const QObjectList children = w.children();
    const qsizetype test = children.indexOf(w.FormTest), about = children.indexOf(w.FormAbout),
                    settings = children.indexOf(w.FormEinstellungen);
    QVERIFY(test >= 0 && test < about && about < settings);
    for (QWidget* dialog : {static_cast<QWidget*>(w.FormTest), static_cast<QWidget*>(w.FormAbout),
                            static_cast<QWidget*>(w.FormEinstellungen)})
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    // Creating the window scanned the devices once and opened nothing yet.
    QCOMPARE(rig.backend.callsOf(Call::ListDeviceCount).size(), 1);
    QVERIFY(rig.mat.MatFound());
    QCOMPARE(rig.backend.callsOf(Call::OpenByDescription).size(), 0);
    // The program's icon comes with the main window's libraries.
    QVERIFY(!QIcon(QStringLiteral(":/icons/plenvik.png")).isNull());
}

void TestTFormMain::startWithoutSettingsFile()
{
    Rig rig;
    rig.settings.PrellSerie = 7; // whatever was there before is replaced
    TFormMain& w = rig.start();
    QCOMPARE(rig.settings.PrellSerie, 100);
    QCOMPARE(rig.settings.ZeitSerie, 30);
    QCOMPARE(graphSwitches(w), (QList<bool>{false, false, false, false}));
    QCOMPARE(w.pos(), QPoint(10, 10));
    QCOMPARE(w.Hauptfenster->currentIndex(), 0);
    QCOMPARE(w.softwareVersionText(), FileVersionText(QStringLiteral("Plenvik.exe")));
    QCOMPARE(rig.backend.callsOf(Call::OpenByDescription).size(), 1);
    QCOMPARE(rig.backend.callsOf(Call::SetRts).size(), 1);
    QVERIFY(rig.report.errors.isEmpty());
    QVERIFY(rig.report.messages.isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("Plenvik.INI")));
}

void TestTFormMain::startWithSettingsFile()
{
    QString error;
    QVERIFY(WriteSettings(storedSettings(40, 60), &error));
    Rig rig;
    TFormMain& w = rig.start();
    QCOMPARE(rig.settings, storedSettings(40, 60));
    QCOMPARE(w.pos(), QPoint(40, 60));
    // Y grid, X grid, mean values, cursor.
    QCOMPARE(graphSwitches(w), (QList<bool>{true, false, false, true}));
    QCOMPARE(rig.backend.callsOf(Call::OpenByDescription).size(), 1);
}

void TestTFormMain::unreadableSettingsFileStopsTheStart()
{
    // A settings "file" that cannot be read: a directory of that name.
    QVERIFY(QDir().mkdir(QStringLiteral("Plenvik.INI")));
    Rig rig;
    TFormMain& w = rig.create();
    const QPoint designed = w.pos();
    w.show();
    QTRY_COMPARE(rig.report.errors.size(), 1);
    // The values set before the read stay; nothing after it ran.
    QCOMPARE(rig.settings.PrellSerie, 80);
    QCOMPARE(rig.settings.ZeitSerie, 30);
    QCOMPARE(w.pos(), designed);
    QCOMPARE(rig.backend.callsOf(Call::OpenByDescription).size(), 0);
    QVERIFY(w.isVisible());
}

void TestTFormMain::closeYesWritesAndClosesTheMat()
{
    Rig rig;
    rig.start();
    QSignalSpy closed(rig.window.get(), &TFormMain::closed);
    QVERIFY(rig.closeWith(true));
    QCOMPARE(rig.questions, 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!rig.window->isVisible());
    QCOMPARE(rig.backend.callsOf(Call::Close).size(), 1);
    AppSettings written;
    QString error;
    QVERIFY(ReadSettings(written, &error));
    QCOMPARE(written.PrellSerie, 100);
    QCOMPARE(QPoint(written.MainLeft, written.MainTop), QPoint(10, 10));
}

void TestTFormMain::positionRoundTrip_data()
{
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<bool>("reachable"); // the title bar lies on the screen
    QTest::newRow("on screen") << QPoint(321, 123) << true;
    QTest::newRow("partly left of the screen") << QPoint(-250, 40) << true;
    QTest::newRow("title bar above the screen") << QPoint(-250, -40) << false;
    QTest::newRow("far right") << QPoint(5000, 3000) << false;
}

void TestTFormMain::positionRoundTrip()
{
    QFETCH(QPoint, moved);
    QFETCH(bool, reachable);
    QPoint atClose;
    {
        Rig rig;
        rig.start().move(moved);
        // (The offscreen platform keeps a window's frame margin on the screen.)
        atClose = rig.window->pos();
        QVERIFY((atClose - moved).manhattanLength() <= 4);
        QVERIFY(rig.closeWith(true));
    }
    Rig next;
    const QPoint placed = next.start().pos();
    QCOMPARE(QPoint(next.settings.MainLeft, next.settings.MainTop), atClose);
    // Placed there again (within the offscreen platform's frame margin for
    // positions left of the screen); a window whose title bar would lie on no
    // screen goes to the primary screen's top left instead.
    const QPoint home = QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(10, 10);
    if (!reachable)
        QCOMPARE(placed, home);
    else if (atClose.x() >= 0 && atClose.y() >= 0)
        QCOMPARE(placed, atClose);
    else
        QVERIFY((placed - atClose).manhattanLength() <= 4);
}

void TestTFormMain::closeNoChangesNothing()
{
    Rig rig;
    TFormMain& w = rig.start();
    w.MenuItemKontaktClick();
    w.move(200, 100);
    QSignalSpy closed(&w, &TFormMain::closed);
    rig.answer = false;
    w.MItemClose->trigger();
    QVERIFY(!rig.closeWith(false));
    QCOMPARE(rig.questions, 2);
    QVERIFY(w.isVisible());
    QCOMPARE(closed.count(), 0);
    QVERIFY(!QFile::exists(QStringLiteral("Plenvik.INI")));
    QCOMPARE(rig.backend.callsOf(Call::Close).size(), 0);
    QCOMPARE(rig.settings.MainLeft, 10);
    QCOMPARE(w.Hauptfenster->currentIndex(), 1);
}

void TestTFormMain::closeQuestion_data()
{
    QTest::addColumn<int>("button"); // 0: Ja, 1: Nein, 2: Escape
    QTest::addColumn<bool>("closes");
    QTest::newRow("Ja") << 0 << true;
    QTest::newRow("Nein") << 1 << false;
    QTest::newRow("dismissed") << 2 << false;
}

void TestTFormMain::closeQuestion()
{
    QFETCH(int, button);
    QFETCH(bool, closes);
    Rig rig;
    TFormMain& w = rig.start();
    w.confirmClose = rig.defaultConfirmClose;
    bool seen = false;
    QTimer::singleShot(0, &w, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->windowTitle(), QStringLiteral("Beenden"));
        QCOMPARE(box->text(), QStringLiteral("Wollen Sie das Programm wirklich beenden?"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        if (button == 0)
            box->button(QMessageBox::Yes)->click();
        else if (button == 1)
            box->button(QMessageBox::No)->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(w.close(), closes);
    QVERIFY(seen);
    QCOMPARE(QFile::exists(QStringLiteral("Plenvik.INI")), closes);
}

void TestTFormMain::writeFailureKeepsTheProgramRunning()
{
    Rig rig;
    TFormMain& w = rig.start();
    // The file cannot be replaced: a directory is in its place.
    QVERIFY(QDir().mkdir(QStringLiteral("Plenvik.INI")));
    QSignalSpy closed(&w, &TFormMain::closed);
    QVERIFY(!rig.closeWith(true));
    QCOMPARE(rig.report.errors.size(), 1);
    // "Trotzdem beenden?" was asked and answered No.
    QCOMPARE(rig.settingsQuestions, 1);
    QVERIFY(w.isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(rig.backend.callsOf(Call::Close).size(), 0);
    QVERIFY(rig.mat.matDevice().opened);
    // Once the file can be written, the next close completes.
    QVERIFY(QDir().rmdir(QStringLiteral("Plenvik.INI")));
    QVERIFY(rig.closeWith(true));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(rig.backend.callsOf(Call::Close).size(), 1);
}

// With a settings file that cannot be written, Ja to "Trotzdem beenden?"
// ends the program (the mat closed); the file stays as it was.
void TestTFormMain::writeFailureCanEndTheProgramAnyway()
{
    Rig rig;
    TFormMain& w = rig.start();
    QVERIFY(QDir().mkdir(QStringLiteral("Plenvik.INI")));
    QSignalSpy closed(&w, &TFormMain::closed);
    bool seen = false;
    w.confirmCloseWithoutSettings = rig.defaultCloseWithoutSettings;
    QTimer::singleShot(0, &w, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QCOMPARE(
            box->text(),
            QStringLiteral("Einstellungen konnten nicht gespeichert werden. Trotzdem beenden?"));
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::Yes)->click();
    });
    QVERIFY(rig.closeWith(true));
    QVERIFY(seen);
    QCOMPARE(rig.report.errors.size(), 1);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(rig.backend.callsOf(Call::Close).size(), 1);
    QVERIFY(!rig.mat.matDevice().opened);
    QVERIFY(QFileInfo(QStringLiteral("Plenvik.INI")).isDir());
}

void TestTFormMain::menuSelectsPages_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("page");
    QTest::newRow("Einzel") << QStringLiteral("MItemEinzel") << 0;
    QTest::newRow("Kontaktzeit") << QStringLiteral("MenuItemKontakt") << 1;
    QTest::newRow("Serie") << QStringLiteral("MItemSerie") << 2;
    QTest::newRow("Grafik") << QStringLiteral("MenuItemGrafik") << 3;
    QTest::newRow("Statistik") << QStringLiteral("MenuItemStat") << 4;
}

void TestTFormMain::menuSelectsPages()
{
    QFETCH(QString, item);
    QFETCH(int, page);
    Rig rig;
    TFormMain& w = rig.start();
    // Start from a page other than the target.
    w.Hauptfenster->setCurrentIndex(page == 1 ? 2 : 1);
    QSignalSpy shown(&w, &TFormMain::pageShown);
    QAction* action = w.findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(w.Hauptfenster->currentIndex(), page);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toInt(), page);
    // Choosing the active page again changes nothing.
    action->trigger();
    QCOMPARE(shown.count(), 1);
}

void TestTFormMain::pageShowHandlersRun()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    for (int i = 1; i <= 12; ++i) {
        rig.store.SeriesContact[i] = 0.2L;
        rig.store.SeriesFlight[i] = 0.5L;
        rig.store.SeriesHeight[i] = 30.65625L;
    }
    rig.store.SeriesCount = 12;
    // Selecting the statistics page (menu or tab) computes and shows the figures.
    w.MenuItemStat->trigger();
    auto* count = w.findChild<QLabel*>(QStringLiteral("LblAnzahlK"));
    QVERIFY(count);
    QCOMPARE(count->text(), QStringLiteral("12"));
    QCOMPARE(double(rig.statistics.Height.Mean), 30.65625);
    w.Hauptfenster->setCurrentIndex(0);
    rig.store.SeriesCount = 10;
    w.Hauptfenster->setCurrentIndex(4); // as a tab click does
    QCOMPARE(count->text(), QStringLiteral("10"));
}

void TestTFormMain::withoutMatOnlyMessages()
{
    Rig rig(false);
    TFormMain& w = rig.start();
    QVERIFY(!rig.mat.MatFound());
    QVERIFY(rig.report.messages.isEmpty()); // nothing said at start
    QCOMPARE(rig.backend.callsOf(Call::OpenByDescription).size(), 0);
    const QString missing = QStringLiteral("FEHLER: Keine Kontaktmatte vorhanden!");
    w.MItemMatteTest->trigger();
    QCOMPARE(rig.report.messages, QStringList{missing});
    QVERIFY(!w.FormTest->isVisible());
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    w.TabSheetKontaktzeit->BitBtnStartKontakt->click();
    QCOMPARE(rig.report.messages, (QStringList{missing, missing, missing}));
    QCOMPARE(rig.backend.callsOf(Call::GetModemStatus).size(), 0);
    QVERIFY(rig.report.errors.isEmpty());
}

void TestTFormMain::matTestWindowFromTheMenu()
{
    Rig rig;
    TFormMain& w = rig.start();
    rig.backend.modemStatus = Pressed;
    bool sawRed = false;
    bool wasModal = false;
    QTimer::singleShot(0, &w, [&] {
        wasModal = w.FormTest->isVisible() && QApplication::activeModalWidget() == w.FormTest;
        QTRY_VERIFY(w.FormTest->PanelTest->colour() == QColor(255, 0, 0));
        sawRed = true;
        w.FormTest->BitBtnTestClose->click();
    });
    w.MItemMatteTest->trigger(); // returns when the window has closed
    QVERIFY(wasModal);
    QVERIFY(sawRed);
    QVERIFY(!w.FormTest->isVisible());
    QVERIFY(!w.FormTest->Timer1->isActive());
    // Already open since the start: not opened again.
    QCOMPARE(rig.backend.callsOf(Call::OpenByDescription).size(), 1);
}

void TestTFormMain::switchingPagesDoesNotStopAMeasurement()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    rig.matAt(0, true);
    rig.matAt(300, false);
    rig.matAt(800, true);
    rig.time.at(msToNs(400), [&] { w.MenuItemStat->trigger(); });
    rig.time.at(msToNs(600), [&] { w.Hauptfenster->setCurrentIndex(1); });
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(w.Hauptfenster->currentIndex(), 1);
    QCOMPARE(w.TabSheetEinzel->LblFlugzeitEinzel->text(), QStringLiteral("500 [ms]"));
    QCOMPARE(w.TabSheetEinzel->LblHoeheEinzel->text(), QStringLiteral("30,7 [cm]"));
}

void TestTFormMain::closingWhileAMeasurementRuns()
{
    Rig rig;
    TFormMain& w = rig.start();
    QSignalSpy closed(&w, &TFormMain::closed);
    rig.matAt(0, true);
    int closesDuringLoop = -1;
    bool closedDuringLoop = true;
    rig.time.at(msToNs(250), [&] {
        closedDuringLoop = w.close(); // the title bar's close button
        closesDuringLoop = int(rig.backend.callsOf(Call::Close).size());
    });
    // A second close request while the loop unwinds asks nothing more.
    rig.time.at(msToNs(250.05), [&] { w.close(); });
    w.TabSheetKontaktzeit->BitBtnStartKontakt->click();
    // The loop ended at the end of its pass, and the mat was still open then.
    QVERIFY(!closedDuringLoop);
    QCOMPARE(closesDuringLoop, 0);
    QVERIFY(!w.TabSheetKontaktzeit->isMeasuring());
    QCOMPARE(w.TabSheetKontaktzeit->LblKontaktzeitKontakt->text(), QStringLiteral("0 [ms]"));
    const qsizetype readsAtEnd = rig.backend.callsOf(Call::GetModemStatus).size();
    QTRY_COMPARE(closed.count(), 1);
    QCOMPARE(rig.questions, 1);
    QCOMPARE(rig.backend.callsOf(Call::Close).size(), 1);
    QCOMPARE(rig.backend.callsOf(Call::GetModemStatus).size(), readsAtEnd);
    QVERIFY(rig.backend.calls.last().call == Call::Close);
    QVERIFY(QFile::exists(QStringLiteral("Plenvik.INI")));
}

void TestTFormMain::manualIsHandedToTheDesktop()
{
    Rig rig;
    TFormMain& w = rig.start();
    QList<QUrl> opened;
    w.openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    // Without "Plenvik.chm" in the working directory the guide is opened.
    w.MItemAnleitung->trigger();
    QCOMPARE(opened.size(), 1);
    QVERIFY2(opened.first().toLocalFile().endsWith(QStringLiteral("/anleitung.html")),
             qPrintable(opened.first().toString()));
    QVERIFY(QFileInfo(opened.first().toLocalFile()).isFile());
    // With it, that file.
    const QString chm = QDir(m_dir->path()).absoluteFilePath(QStringLiteral("Plenvik.chm"));
    QFile file(chm);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    w.MItemAnleitung->trigger();
    QCOMPARE(opened.last(), QUrl::fromLocalFile(chm));
    // Nothing is said either way.
    QVERIFY(rig.report.errors.isEmpty() && rig.report.messages.isEmpty());
}

void TestTFormMain::simulationIsShown()
{
    Rig rig;
    TFormMain& w = rig.create();
    QVERIFY(!w.StatusPanelSimulation->isVisibleTo(&w));
    w.setSimulationMode(true);
    QVERIFY(w.windowTitle().endsWith(QStringLiteral(" – SIMULATION")));
    QVERIFY(w.StatusPanelSimulation->isVisibleTo(&w));
    w.show();
    layoutcheck::grabIfAsked(&w, QStringLiteral("app-simulation"));
}

// A panel that appears while the status bar shows a message waits behind it
// instead of being painted over it, and is there once the message is gone.
void TestTFormMain::panelsWaitBehindAMessage()
{
    Rig rig;
    TFormMain& w = rig.create();
    w.show();
    w.StatusBar1->showMessage(u"Rechner ausgelastet: Messung unsicher (±355,4 ms)"_qs);
    w.setSimulationMode(true);
    QVERIFY(!w.StatusPanelSimulation->isVisibleTo(&w));
    QVERIFY(!w.StatusPanelDaxo->isVisibleTo(&w));
    w.StatusBar1->clearMessage();
    QVERIFY(w.StatusPanelSimulation->isVisibleTo(&w));
    QVERIFY(w.StatusPanelDaxo->isVisibleTo(&w));
    // Hidden while the message showed: stays hidden after it.
    w.StatusBar1->showMessage(u"…"_qs);
    w.setSimulationMode(false);
    w.StatusBar1->clearMessage();
    QVERIFY(!w.StatusPanelSimulation->isVisibleTo(&w));
}

void TestTFormMain::pagesShowTheirTextsInFull_data()
{
    QTest::addColumn<InterfaceLanguage>("language");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("grabSuffix");
    for (const layoutcheck::Language& l : layoutcheck::languages()) {
        const bool english = l.language == InterfaceLanguage::English;
        QTest::newRow(l.name) << l.language
                              << (english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                          : QLocale(QLocale::German, QLocale::Germany))
                              << (english ? QStringLiteral("69.0 [cm]")
                                          : QStringLiteral("69,0 [cm]"))
                              << l.grabSuffix;
    }
}

void TestTFormMain::pagesShowTheirTextsInFull()
{
    QFETCH(InterfaceLanguage, language);
    QFETCH(QLocale, locale);
    QFETCH(QString, height);
    QFETCH(QString, grabSuffix);
    const InterfaceTranslators translators(language);
    QLocale::setDefault(locale);
    Rig rig;
    TFormMain& w = rig.start();
    // Long results: a jump of 1.25 s contact and 0.75 s flight (69,0 cm).
    rig.matAt(0, true);
    rig.matAt(1250, false);
    rig.matAt(2000, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(w.TabSheetEinzel->LblHoeheEinzel->text(), height);
    rig.matAt(2500, false);
    rig.matAt(2600, true);
    rig.matAt(4000, false);
    w.MenuItemKontaktClick();
    w.TabSheetKontaktzeit->BitBtnStartKontakt->click();

    // The pages' buttons lie inside the page area of the tab control.
    for (QWidget* page :
         {static_cast<QWidget*>(w.TabSheetEinzel), static_cast<QWidget*>(w.TabSheetKontaktzeit)}) {
        w.Hauptfenster->setCurrentWidget(page);
        QVERIFY2(page->height() >= 320, qPrintable(QString::number(page->height())));
        layoutcheck::verifyNothingClippedOrOverlapping(page);
    }
    w.Hauptfenster->setCurrentIndex(0);
    layoutcheck::grabIfAsked(&w, QStringLiteral("app-einzelmessung") + grabSuffix);
    w.Hauptfenster->setCurrentIndex(1);
    layoutcheck::grabIfAsked(&w, QStringLiteral("app-kontaktzeit") + grabSuffix);
    rig.backend.modemStatus = Pressed;
    w.FormTest->show();
    w.FormTest->Timer1Timer();
    layoutcheck::verifyNothingClippedOrOverlapping(w.FormTest);
    layoutcheck::grabIfAsked(w.FormTest, QStringLiteral("app-mattentest") + grabSuffix);
    w.FormTest->BitBtnTestClose->click();

    // The evaluation pages and the series page (the series is empty here).
    for (int index = 2; index < w.Hauptfenster->count(); ++index) {
        w.Hauptfenster->setCurrentIndex(index);
        QWidget* page = w.Hauptfenster->currentWidget();
        QApplication::processEvents();
        layoutcheck::verifyNothingClippedOrOverlapping(page);
        layoutcheck::grabIfAsked(&w, page->objectName() + grabSuffix);
    }
}

void TestTFormMain::menusHaveMnemonicsAndPlainNames_data()
{
    QTest::addColumn<InterfaceLanguage>("language");
    QTest::addColumn<QStringList>("menuNames");
    QTest::addColumn<QString>("guideName");
    QTest::newRow("German") << InterfaceLanguage::German
                            << QStringList{u"Datei"_qs, u"Messung"_qs, u"Optionen"_qs,
                                           u"Athleten"_qs, u"Hilfe"_qs}
                            << u"Anleitung"_qs;
    QTest::newRow("English") << InterfaceLanguage::English
                             << QStringList{u"File"_qs, u"Measurement"_qs, u"Options"_qs,
                                            u"Athletes"_qs, u"Help"_qs}
                             << u"User guide"_qs;
}

void TestTFormMain::menusHaveMnemonicsAndPlainNames()
{
    QFETCH(InterfaceLanguage, language);
    QFETCH(QStringList, menuNames);
    QFETCH(QString, guideName);
    const InterfaceTranslators translators(language);
    Rig rig;
    TFormMain& w = rig.start();
    // Every menu and item has a mnemonic, none used twice on one level.
    QSet<QChar> menuLetters;
    for (QAction* menu : w.MainMenu1->actions()) {
        const QChar letter = mnemonic(menu->text());
        QVERIFY2(!letter.isNull() && !menuLetters.contains(letter), qPrintable(menu->text()));
        menuLetters.insert(letter);
        QSet<QChar> itemLetters;
        for (QAction* item : menu->menu()->actions()) {
            const QChar itemLetter = mnemonic(item->text());
            QVERIFY2(!itemLetter.isNull() && !itemLetters.contains(itemLetter),
                     qPrintable(item->text()));
            itemLetters.insert(itemLetter);
        }
    }
    // Screen readers get the plain words.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.MainMenu1);
    QVERIFY(bar);
    QStringList names;
    for (int i = 0; i < bar->childCount(); ++i)
        names << bar->child(i)->text(QAccessible::Name);
    QCOMPARE(names, menuNames);
    QAccessibleInterface* help = QAccessible::queryAccessibleInterface(w.MItemHilfe);
    QVERIFY(help && help->childCount() == 2);
    QCOMPARE(help->child(0)->text(QAccessible::Name), guideName);

    // Alt+M opens "Messung" ("Measurement").
    activate(w);
    QTest::keyClick(&w, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(w.MItemMessung->isVisible());
    w.MItemMessung->close();
}

void TestTFormMain::keysWorkThePageShown()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    activate(w);
    QList<QUrl> opened;
    w.openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    QTest::keyClick(&w, Qt::Key_F1);
    QCOMPARE(opened.size(), 1);

    // F5 starts the measurement of the page shown, and only that one.
    w.MenuItemKontaktClick();
    rig.matAt(0, true);
    rig.matAt(300, false);
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_COMPARE(w.TabSheetKontaktzeit->LblKontaktzeitKontakt->text(), u"300 [ms]"_qs);
    QCOMPARE(w.TabSheetEinzel->LblKontaktzeitEinzel->text(), u"---- [ms]"_qs);
    // F7 resets it.
    QTest::keyClick(&w, Qt::Key_F7);
    QTRY_COMPARE(w.TabSheetKontaktzeit->LblKontaktzeitKontakt->text(), u"---- [ms]"_qs);

    // F6 stops a running measurement: on the mat for good, Stop after a while.
    w.MItemEinzelClick();
    const qint64 from = rig.time.nowNs();
    rig.matAt(double(from) / 1e6 + 10, true);
    rig.time.at(from + msToNs(200), [&] {
        QTest::keyClick(&w, Qt::Key_F6);
        // The simulated loop handles no events of its own: let the key's click through.
        QTRY_VERIFY(w.TabSheetEinzel->measurement().stopRequested());
    });
    // Would the key not stop it, the loop ends here and the test fails below.
    rig.time.at(from + sToNs(600), [&] { w.TabSheetEinzel->requestStop(); });
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_COMPARE(w.TabSheetEinzel->LblKontaktzeitEinzel->text(), u"0 [ms]"_qs);
    QVERIFY(rig.time.nowNs() < from + sToNs(600));

    // The keys are named in the buttons' tooltips.
    QVERIFY(w.TabSheetEinzel->BitBtnStartEinzel->toolTip().contains(u"F5"_qs));
    QVERIFY(w.TabSheetKontaktzeit->BitBtnStopKontakt->toolTip().contains(u"F6"_qs));
    QVERIFY(w.TabSheetEinzel->BitBtnResetEinzel->toolTip().contains(u"F7"_qs));
    QAccessibleInterface* start =
        QAccessible::queryAccessibleInterface(w.TabSheetEinzel->BitBtnStartEinzel);
    QVERIFY(start);
    QCOMPARE(start->text(QAccessible::Name), u"Start"_qs);
}

void TestTFormMain::startButtonHasTheFocus()
{
    Rig rig;
    TFormMain& w = rig.start();
    QCOMPARE(w.focusWidget(), w.TabSheetEinzel->BitBtnStartEinzel);
    w.MenuItemKontaktClick();
    QCOMPARE(w.focusWidget(), w.TabSheetKontaktzeit->BitBtnStartKontakt);
    w.MItemSerieClick();
    QCOMPARE(w.focusWidget(), w.TabSheetSerie->startButton());
    // Walking the tabs with the keys leaves the focus on the tab bar.
    activate(w);
    w.Hauptfenster->tabBar()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.Hauptfenster->tabBar(), Qt::Key_Left);
    QCOMPARE(w.Hauptfenster->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), w.Hauptfenster->tabBar());
}

void TestTFormMain::commandsWhileAnotherPageMeasures()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    // A series measured before: its table and store must survive.
    rig.matAt(0, true);
    rig.matAt(200, false);
    rig.matAt(600, true);
    rig.matAt(800, false);
    rig.settings.ZeitSerie = 2;
    w.TabSheetSerie->BitBtnStartSerieClick();
    QCOMPARE(rig.store.SeriesCount, 1);
    const int seriesRows = w.TabSheetSerie->table().rowCount();

    // A single jump runs; Start and Reset elsewhere are refused with a message.
    w.MItemEinzelClick();
    const qint64 from = rig.time.nowNs();
    rig.matAt(double(from) / 1e6 + 5, true);
    QStringList refusedDuringLoop;
    bool contactPageRan = true;
    rig.time.at(from + msToNs(100), [&] {
        w.MenuItemKontaktClick(); // the trainer looks at another page
        w.TabSheetKontaktzeit->BitBtnStartKontakt->click();
        contactPageRan = w.TabSheetKontaktzeit->isMeasuring();
        w.TabSheetKontaktzeit->BitBtnResetKontakt->click();
        w.TabSheetSerie->BitBtnStartSerieClick();
        w.TabSheetSerie->BitBtnResetSerieClick();
        refusedDuringLoop = rig.report.messages;
        // Reset on the measuring page itself only clears its labels, as ever.
        w.TabSheetEinzel->BitBtnResetEinzel->click();
    });
    rig.time.at(from + msToNs(300), [&] { w.TabSheetEinzel->BitBtnStopEinzel->click(); });
    w.TabSheetKontaktzeit->LblKontaktzeitKontakt->setText(u"123 [ms]"_qs);
    w.TabSheetEinzel->BitBtnStartEinzel->click();

    const QString busy = MeasurementGate::busyMessage(u"Einzelmessung"_qs);
    QCOMPARE(busy, u"Es läuft bereits eine Messung („Einzelmessung“). Erst Stop drücken."_qs);
    QCOMPARE(refusedDuringLoop, QStringList(4, busy));
    QCOMPARE(rig.report.messages.size(), 4);
    QVERIFY(!contactPageRan);
    QCOMPARE(w.TabSheetKontaktzeit->LblKontaktzeitKontakt->text(), u"123 [ms]"_qs);
    QCOMPARE(rig.store.SeriesCount, 1);
    QCOMPARE(w.TabSheetSerie->table().rowCount(), seriesRows);
    auto* status = w.TabSheetSerie->findChild<QLineEdit*>(u"EditStatus"_qs);
    QCOMPARE(status->text(), u"Messung beendet"_qs);

    // Once it has stopped, the other pages work again.
    w.TabSheetKontaktzeit->BitBtnResetKontakt->click();
    QCOMPARE(w.TabSheetKontaktzeit->LblKontaktzeitKontakt->text(), u"---- [ms]"_qs);
    QCOMPARE(rig.report.messages.size(), 4);
}

void TestTFormMain::resetDuringASeriesIsRefused()
{
    Rig rig;
    TFormMain& w = rig.start();
    w.MItemSerieClick();
    rig.settings.ZeitSerie = 5;
    rig.matAt(0, true);
    rig.matAt(200, false);
    rig.matAt(600, true);
    int rowsAtReset = -1;
    rig.time.at(msToNs(1000), [&] {
        rowsAtReset = w.TabSheetSerie->table().rowCount();
        w.TabSheetSerie->BitBtnResetSerieClick();
    });
    w.TabSheetSerie->BitBtnStartSerieClick();
    QCOMPARE(rig.report.messages, QStringList{MeasurementGate::busyMessage(u"Serienmessung"_qs)});
    // The series went on to its end with all its rows.
    QCOMPARE(rowsAtReset, 3);
    QCOMPARE(w.TabSheetSerie->table().rowCount(), 3);
    QCOMPARE(rig.store.SeriesCount, 1);
    // After the series Reset works as before.
    w.TabSheetSerie->BitBtnResetSerieClick();
    QCOMPARE(w.TabSheetSerie->table().rowCount(), 1);
    QCOMPARE(rig.report.messages.size(), 1);
}

void TestTFormMain::guideThatCannotBeOpenedIsNamed()
{
    Rig rig;
    TFormMain& w = rig.start();
    QList<QUrl> opened;
    w.openUrl = [&](const QUrl& url) {
        opened << url;
        return false; // no program on this desktop shows it
    };
    w.MItemAnleitung->trigger();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(rig.report.messages.size(), 1);
    const QString path = QDir::toNativeSeparators(opened.first().toLocalFile());
    QVERIFY2(rig.report.messages.first().contains(path), qPrintable(rig.report.messages.first()));
    QVERIFY(rig.report.messages.first().startsWith(u"Die Anleitung "_qs));
}

void TestTFormMain::simulatedMatWindowCanBeShownAgain()
{
    Rig rig;
    TFormMain& w = rig.start();
    QVERIFY(!w.MItemSimMatte);
    const int items = int(w.MItemMessung->actions().size());
    QWidget matWindow;
    w.setSimulatedMatWindow(&matWindow);
    QVERIFY(w.MItemSimMatte);
    // After the existing items.
    QCOMPARE(w.MItemMessung->actions().size(), items + 1);
    QCOMPARE(w.MItemMessung->actions().last(), w.MItemSimMatte);
    QCOMPARE(w.MItemSimMatte->objectName(), u"MItemSimMatte"_qs);
    QCOMPARE(plain(w.MItemSimMatte->text()), u"Simulierte Matte"_qs);
    QVERIFY(!matWindow.isVisible()); // closed by the user
    w.MItemSimMatte->trigger();
    QVERIFY(matWindow.isVisible());
}

namespace {

// A series of `jumps` jumps in the store and in the series page's table.
void putSeries(Rig& rig, int jumps)
{
    StringGrid& table = rig.window->TabSheetSerie->table();
    table.setRowCount(jumps + 2);
    PrepareSeriesTable(table);
    for (int i = 1; i <= jumps; ++i) {
        rig.store.SeriesContact[i] = 0.2L + i / 1000.0L;
        rig.store.SeriesFlight[i] = 0.45L;
        rig.store.SeriesHeight[i] = 24.8L;
        table.setCell(1, i, formatSeriesTime(rig.store.SeriesContact[i]));
        table.setCell(2, i, formatSeriesTime(rig.store.SeriesFlight[i]));
        table.setCell(3, i, formatSeriesHeight(rig.store.SeriesHeight[i]));
    }
    rig.store.SeriesCount = jumps;
}

// A series of two jumps measured on the scripted mat, stopped in the air
// after the third contact.
void measureTwoJumps(Rig& rig)
{
    const double t = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(t + 100, true);
    rig.matAt(t + 300, false);
    rig.matAt(t + 700, true);
    rig.matAt(t + 950, false);
    rig.matAt(t + 1350, true);
    rig.matAt(t + 1550, false);
    SeriesPage* page = rig.window->TabSheetSerie;
    auto* stop = page->findChild<QPushButton*>(QStringLiteral("BitBtnStopSerie"));
    rig.time.at(msToNs(t + 2000), [stop] { stop->click(); });
    page->findChild<QPushButton*>(QStringLiteral("BitBtnStartSerie"))->click();
}

// The text of the report "Bericht als PDF…" writes now, one blank between words.
QString reportText(TFormMain& w, const QString& name)
{
    const QString path = QDir::current().filePath(name);
    w.chooseReportFileName = [path](const QString&) { return path; };
    w.MItemBerichtPdf->trigger();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QStringLiteral("<pdftotext failed on %1>").arg(name);
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

bool isPdf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-" && file.size() > 1000;
}

} // namespace

void TestTFormMain::reportWithoutSeriesOnlySaysSo()
{
    Rig rig;
    TFormMain& w = rig.start();
    int asked = 0;
    w.chooseReportFileName = [&](const QString&) {
        ++asked;
        return QDir::current().filePath(QStringLiteral("bericht"));
    };
    w.choosePrinter = [&](QPrinter&) {
        ++asked;
        return false;
    };
    rig.store.SeriesCount = -1; // a series without any contact
    w.MItemBerichtPdf->trigger();
    w.MItemBerichtDrucken->trigger();
    QCOMPARE(asked, 0);
    QCOMPARE(rig.report.messages.size(), 2);
    QVERIFY(rig.report.messages[0].startsWith(QStringLiteral("Keine Serie vorhanden")));
    QCOMPARE(rig.report.messages[1], rig.report.messages[0]);
    QVERIFY(rig.report.errors.isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("bericht.pdf")));
}

void TestTFormMain::reportAsPdf_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("extension added") << QStringLiteral("bericht") << QStringLiteral("bericht.pdf");
    QTest::newRow("extension kept")
        << QStringLiteral("bericht.pdf") << QStringLiteral("bericht.pdf");
    QTest::newRow("case counts") << QStringLiteral("bericht.PDF")
                                 << QStringLiteral("bericht.PDF.pdf");
    QTest::newRow("first dot counts")
        << QStringLiteral("bericht.2026.pdf") << QStringLiteral("bericht.2026.pdf.pdf");
}

void TestTFormMain::reportAsPdf()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    Rig rig;
    TFormMain& w = rig.start();
    putSeries(rig, 12);
    QString filter;
    w.chooseReportFileName = [&](const QString& f) {
        filter = f;
        return QDir::current().filePath(chosen);
    };
    w.MItemBerichtPdf->trigger();
    QVERIFY(rig.report.errors.isEmpty());
    QVERIFY(filter.contains(QStringLiteral("*.pdf")));
    QVERIFY(isPdf(written));
    QCOMPARE(QDir::current().entryList(QStringList{QStringLiteral("*.pdf*")}, QDir::Files),
             QStringList{written});
}

void TestTFormMain::reportPdfWriteFailure()
{
    Rig rig;
    TFormMain& w = rig.start();
    putSeries(rig, 3);
    const QString path = QDir::current().filePath(QStringLiteral("fehlt/bericht.pdf"));
    w.chooseReportFileName = [&](const QString&) { return path; };
    w.MItemBerichtPdf->trigger();
    QCOMPARE(rig.report.errors.size(), 1);
    QVERIFY(rig.report.errors[0].contains(QStringLiteral("bericht.pdf")));
    QVERIFY(!QFile::exists(path));
    // Cancelling the dialog writes nothing and says nothing.
    w.chooseReportFileName = [](const QString&) { return QString(); };
    w.MItemBerichtPdf->trigger();
    QCOMPARE(rig.report.errors.size(), 1);
    QVERIFY(rig.report.messages.isEmpty());
}

void TestTFormMain::reportPrinted_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("printed") << true;
    QTest::newRow("cancelled") << false;
}

// The printer gets A4 pages with margins; a printer that writes PDF shows
// what went to paper.
void TestTFormMain::reportPrinted()
{
    QFETCH(bool, accept);
    Rig rig;
    TFormMain& w = rig.start();
    putSeries(rig, 12);
    const QString path = QDir::current().filePath(QStringLiteral("papier.pdf"));
    QPageLayout offered;
    w.choosePrinter = [&](QPrinter& printer) {
        offered = printer.pageLayout();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return accept;
    };
    w.MItemBerichtDrucken->trigger();
    QCOMPARE(offered.pageSize().id(), QPageSize::A4);
    QVERIFY(offered.margins(QPageLayout::Millimeter).left() >= 10);
    QVERIFY(offered.margins(QPageLayout::Millimeter).bottom() >= 10);
    QCOMPARE(isPdf(path), accept);
    QVERIFY(rig.report.errors.isEmpty() && rig.report.messages.isEmpty());
}

void TestTFormMain::figuresOfTheChosenAthlete()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    HistoryDatabase& history = w.history()->local();
    QVERIFY2(history.isOpen(), qPrintable(history.lastError()));

    // Without an athlete nothing opens; the user is told what to do first.
    QVERIFY(!w.history()->athlete());
    w.MItemKennwerte->trigger();
    QCOMPARE(rig.report.messages, QStringList{QStringLiteral("Erst einen Athleten wählen.")});
    QVERIFY(!w.figuresWindow());

    // A drop jump of Jana's from 40 cm: RSI = 9.81 · 0.5² / 8 / 0.2 = 1.53.
    const Athlete jana{QUuid::createUuid(), QStringLiteral("Jana"), 2008, QString()};
    QVERIFY(history.saveAthlete(jana));
    MeasurementRecord drop = NewMeasurementRecord(MeasurementKind::SingleJump);
    drop.athleteId = jana.id;
    drop.jumpKind = JumpKind::Drop;
    drop.fallHeightCm = 40;
    drop.contactTime = 0.2;
    drop.flightTime = 0.5;
    drop.height = 30.65625;
    QVERIFY2(history.writeMeasurement(drop), qPrintable(history.lastError()));
    w.history()->setAthlete(jana);
    w.MItemKennwerte->trigger();
    FiguresWindow* figures = w.figuresWindow();
    QVERIFY(figures);
    QVERIFY(figures->isVisible());
    QCOMPARE(figures->objectName(), QStringLiteral("FormKennwerte"));
    QCOMPARE(figures->windowTitle(), QStringLiteral("Kennwerte"));
    QCOMPARE(figures->DateTag->date(), drop.startedUtc.toLocalTime().date());
    QCOMPARE(figures->TabelleDropJump->rowCount(), 1);
    QCOMPARE(figures->TabelleDropJump->item(0, 1)->text(), QStringLiteral("1,53"));
    QCOMPARE(figures->LabelOptimaleFallhoehe->text(),
             QStringLiteral("Optimale Fallhöhe: 40 cm (bester RSI)"));

    // Marked invalid while the window is open: it counts no more.
    w.history()->askInvalidReason = [](const QString&) {
        return std::optional<QString>(QString());
    };
    QVERIFY(w.history()->markInvalid(drop.id, true));
    QCOMPARE(figures->TabelleDropJump->rowCount(), 0);
    QCOMPARE(figures->LabelOptimaleFallhoehe->text(), QStringLiteral("Optimale Fallhöhe: –"));
    // Without an athlete the window closes.
    w.history()->setAthlete(std::nullopt);
    QVERIFY(!figures->isVisible());
    QCOMPARE(rig.report.messages.size(), 1);
    QVERIFY(rig.report.errors.isEmpty());
}

void TestTFormMain::finishedMeasurementsAreKeptForTheAthlete()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    HistoryDatabase& history = w.history()->local();
    QVERIFY2(history.isOpen(), qPrintable(history.lastError()));
    const Athlete jana{QUuid::createUuid(), QStringLiteral("Jana"), 2008, QString()};
    QVERIFY(history.saveAthlete(jana));
    w.history()->setAthlete(jana);
    QCOMPARE(w.StatusPanelAthlet->text(), QStringLiteral("Athlet: Jana"));

    auto after = [&](double ms) { return rig.time.nowNs() / 1e6 + ms; };
    // A single jump: 300 ms contact, 500 ms flight.
    double t = after(10);
    rig.matAt(t, true);
    rig.matAt(t + 300, false);
    rig.matAt(t + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    const SingleJumpResults jump = w.TabSheetEinzel->measurement().results();
    QVERIFY(qAbs(jump.flightTime - 0.5L) < 0.001L);
    // A contact of about 300 ms.
    t = after(10);
    rig.matAt(t, false);
    rig.matAt(t + 20, true);
    rig.matAt(t + 310, false);
    w.TabSheetKontaktzeit->BitBtnStartKontakt->click();
    const long double contact = w.TabSheetKontaktzeit->measurement().contactTime();
    QVERIFY(contact > 0.2L);
    measureTwoJumps(rig);
    QCOMPARE(rig.store.SeriesCount, 2);
    auto rows = [](const StringGrid& table) {
        QList<QStringList> all;
        for (int row = 0; row < table.rowCount(); ++row)
            all << table.row(row);
        return all;
    };
    const QList<QStringList> measuredTable = rows(w.TabSheetSerie->table());
    QCOMPARE(measuredTable.last()[1], QStringLiteral("0,200"));
    const long double finalContact = rig.store.SeriesContact[3];
    // A single jump stopped before anything was timed is not kept.
    rig.time.at(rig.time.nowNs() + msToNs(50),
                [&] { w.TabSheetEinzel->BitBtnStopEinzel->click(); });
    rig.matAt(after(0), false);
    w.TabSheetEinzel->BitBtnStartEinzel->click();

    QList<MeasurementSummary> kept = *history.summaries(jana.id);
    // The three were started within moments of each other on the wall clock;
    // measurements of the same instant have no order of their own.
    std::sort(
        kept.begin(), kept.end(),
        [](const MeasurementSummary& a, const MeasurementSummary& b) { return a.kind < b.kind; });
    QCOMPARE(kept.size(), 3);
    QCOMPARE(kept[0].kind, MeasurementKind::SingleJump);
    QCOMPARE(kept[1].kind, MeasurementKind::Contact);
    QCOMPARE(kept[2].kind, MeasurementKind::Series);
    const MeasurementRecord single = *history.measurement(kept[0].id);
    QCOMPARE(single.contactTime, double(jump.contactTime));
    QCOMPARE(single.flightTime, double(jump.flightTime));
    QCOMPARE(single.height, double(jump.height));
    QCOMPARE(single.eka, double(jump.eka));
    QCOMPARE(single.prellSerie, rig.settings.PrellSerie);
    QCOMPARE(history.measurement(kept[1].id)->contactTime, double(contact));
    const MeasurementRecord series = *history.measurement(kept[2].id);
    QCOMPARE(series.jumps.size(), 2);
    QCOMPARE(series.jumps[1].contactTime, double(rig.store.SeriesContact[2]));
    QCOMPARE(series.jumps[0].height, double(rig.store.SeriesHeight[1]));
    QCOMPARE(series.zeitSerie, rig.settings.ZeitSerie);
    QVERIFY(series.startedUtc <= QDateTime::currentDateTimeUtc());
    QCOMPARE(history.summaries(QUuid())->size(), 0);

    // Each keeps its raw changes, timed from the start of its recording
    // (each began 10 ms before its first scripted change), to within a read:
    // the jump's three, the contact's three (it began on the mat), the series' six.
    auto fromStart = [](const QList<RawChange>& raw) {
        QStringList ms;
        for (const RawChange& change : raw)
            ms << QString::number(double(change.timeNs) / 1e6, 'f', 1);
        return ms.join(u' ');
    };
    auto withinARead = [](const QList<RawChange>& raw, const QList<double>& ms) {
        if (raw.size() != ms.size())
            return false;
        for (qsizetype i = 0; i < raw.size(); ++i)
            if (std::abs(double(raw[i].timeNs) / 1e6 - ms[i]) > 1.0)
                return false;
        return true;
    };
    QVERIFY2(withinARead(single.rawChanges, {10, 310, 810}),
             qPrintable(fromStart(single.rawChanges)));
    QCOMPARE(single.rawChanges.first().pressed, true);
    const MeasurementRecord kontakt = *history.measurement(kept[1].id);
    QVERIFY2(withinARead(kontakt.rawChanges, {10, 30, 320}),
             qPrintable(fromStart(kontakt.rawChanges)));
    QVERIFY2(withinARead(series.rawChanges, {110, 310, 710, 960, 1360, 1560}),
             qPrintable(fromStart(series.rawChanges)));
    QCOMPARE(series.rawChanges.last().pressed, false);

    // "In Serie laden" of that series after a reset of the page.
    w.TabSheetSerie->BitBtnResetSerieClick();
    w.Hauptfenster->setCurrentIndex(0);
    emit w.history()->loadSeries(series, jana.name);
    QCOMPARE(w.Hauptfenster->currentIndex(), 2);
    QCOMPARE(rig.store.SeriesCount, 2);
    QCOMPARE(double(rig.store.SeriesFlight[2]), series.jumps[1].flightTime);
    // It looks as it did when measured, its last contact included.
    QCOMPARE(rows(w.TabSheetSerie->table()), measuredTable);
    QCOMPARE(rig.store.SeriesContact[3], (long double)(double(finalContact)));
}

// Another athlete chosen while a measurement runs gets the next one: the
// running one stays with the athlete chosen at its Start.
void TestTFormMain::athleteChosenAtStartKeepsTheMeasurement_data()
{
    QTest::addColumn<MeasurementKind>("kind");
    QTest::newRow("single jump") << MeasurementKind::SingleJump;
    QTest::newRow("contact") << MeasurementKind::Contact;
    QTest::newRow("series") << MeasurementKind::Series;
}

void TestTFormMain::athleteChosenAtStartKeepsTheMeasurement()
{
    QFETCH(MeasurementKind, kind);
    Rig rig;
    TFormMain& w = rig.start();
    HistoryDatabase& history = w.history()->local();
    QVERIFY2(history.isOpen(), qPrintable(history.lastError()));
    const Athlete jana{QUuid::createUuid(), QStringLiteral("Jana"), 2008, QString()};
    const Athlete paul{QUuid::createUuid(), QStringLiteral("Paul"), std::nullopt, QString()};
    QVERIFY(history.saveAthlete(jana) && history.saveAthlete(paul));
    w.history()->setAthlete(jana);

    const double t = rig.time.nowNs() / 1e6 + 10;
    rig.time.at(msToNs(t + 150), [&] { w.history()->setAthlete(paul); });
    switch (kind) {
    case MeasurementKind::SingleJump:
        rig.matAt(t, true);
        rig.matAt(t + 300, false);
        rig.matAt(t + 800, true);
        w.TabSheetEinzel->BitBtnStartEinzel->click();
        break;
    case MeasurementKind::Contact:
        rig.matAt(t, false);
        rig.matAt(t + 20, true);
        rig.matAt(t + 310, false);
        w.TabSheetKontaktzeit->BitBtnStartKontakt->click();
        break;
    default:
        measureTwoJumps(rig);
        break;
    }
    QCOMPARE(w.StatusPanelAthlet->text(), QStringLiteral("Athlet: Paul"));
    const QList<MeasurementSummary> forJana = *history.summaries(jana.id);
    QCOMPARE(forJana.size(), 1);
    QCOMPARE(forJana.first().kind, kind);
    QCOMPARE(history.summaries(paul.id)->size(), 0);

    // A switch while nothing runs clears Jana's single-jump and contact
    // results from the pages; choosing the same athlete again keeps them.
    auto shown = [&] {
        return QStringList{
            w.TabSheetEinzel->LblFlugzeitEinzel->text(),
            w.TabSheetKontaktzeit->findChild<QLabel*>(QStringLiteral("LblKontaktzeitKontakt"))
                ->text()};
    };
    const QStringList measured = shown();
    w.history()->setAthlete(paul);
    QCOMPARE(shown(), measured);
    const QStringList cleared{QStringLiteral("---- [ms]"), QStringLiteral("---- [ms]")};
    if (kind != MeasurementKind::Series)
        QVERIFY(measured != cleared);
    w.history()->setAthlete(jana);
    QCOMPARE(shown(), cleared);
}

// "Anzeige für Athleten" shows each result as the page does, the running
// series jump by jump, and starts the page's measurement with F5.
void TestTFormMain::athleteDisplayFollowsTheResults()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    HistoryDatabase& history = w.history()->local();
    const Athlete jana{QUuid::createUuid(), QStringLiteral("Jana"), 2008, QString()};
    QVERIFY(history.saveAthlete(jana));
    w.history()->setAthlete(jana);
    AthleteDisplayController& display = *w.athleteDisplay();
    display.stateFile = QDir::current().filePath(QStringLiteral("anzeige.ini"));
    w.MItemAnzeige->trigger();
    AthleteDisplayWindow* window = display.window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->LblAnzeigeAthlet->accessibleName(), QStringLiteral("Jana"));

    auto after = [&](double ms) { return rig.time.nowNs() / 1e6 + ms; };
    double t = after(10);
    rig.matAt(t, true);
    rig.matAt(t + 300, false);
    rig.matAt(t + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(window->LblAnzeigeWert->text(), QStringLiteral("30,7 cm"));
    // The first try of her free jumps today, and the best of them.
    QCOMPARE(window->LblAnzeigeDetails->text(),
             QStringLiteral("Flugzeit: 500 ms\nKontaktzeit: 300 ms\nVersuch 1 von 3\n"
                            "Bester Sprung heute: 30,7 cm"));

    t = after(10);
    rig.matAt(t, false);
    rig.matAt(t + 20, true);
    rig.matAt(t + 310, false);
    w.TabSheetKontaktzeit->BitBtnStartKontakt->click();
    QCOMPARE(window->LblAnzeigeArt->text(), QStringLiteral("Kontaktzeit"));
    const long double contact = w.TabSheetKontaktzeit->measurement().contactTime();
    QVERIFY(contact > 0.2L);
    QCOMPARE(window->LblAnzeigeWert->text(),
             QStringLiteral("%1 ms").arg(std::lround(double(contact) * 1000)));

    // The series: a frame after the first landing shows one jump.
    std::optional<DisplayReading> afterFirstLanding;
    const double series = after(10);
    rig.time.at(msToNs(series + 920), [&] {
        display.seriesTick();
        afterFirstLanding = display.reading();
    });
    measureTwoJumps(rig);
    QVERIFY(afterFirstLanding);
    QCOMPARE(afterFirstLanding->mode, DisplayReading::Mode::SeriesRunning);
    QCOMPARE(afterFirstLanding->jumps, 1);
    QCOMPARE(afterFirstLanding->lastContactTime, double(rig.store.SeriesContact[1]));
    QCOMPARE(display.reading().mode, DisplayReading::Mode::SeriesDone);
    QCOMPARE(display.reading().jumps, 2);
    QCOMPARE(
        window->LblAnzeigeWert->text(),
        QLocale().toString(
            (double(rig.store.SeriesHeight[1]) + double(rig.store.SeriesHeight[2])) / 2, 'f', 1) +
            QStringLiteral(" cm"));

    // F5 pressed in the display starts the single jump page's measurement.
    w.Hauptfenster->setCurrentIndex(0);
    t = after(200);
    rig.matAt(t, true);
    rig.matAt(t + 250, false);
    rig.matAt(t + 650, true);
    QTest::keyClick(window, Qt::Key_F5);
    QTRY_COMPARE(display.reading().mode, DisplayReading::Mode::SingleJump);
    QCOMPARE(display.reading().flightTime,
             double(w.TabSheetEinzel->measurement().results().flightTime));
    QVERIFY(qAbs(display.reading().flightTime - 0.4) < 0.001);
}

// The report names the athlete the series shown belongs to, whoever is
// chosen when it is made; a series from a values file has none.
void TestTFormMain::reportNamesTheAthleteOfTheSeriesShown()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    HistoryDatabase& history = w.history()->local();
    QVERIFY2(history.isOpen(), qPrintable(history.lastError()));
    Athlete jana{QUuid::createUuid(), QStringLiteral("Jana"), 2008, QString()};
    const Athlete paul{QUuid::createUuid(), QStringLiteral("Paul"), std::nullopt, QString()};
    QVERIFY(history.saveAthlete(jana) && history.saveAthlete(paul));

    // Measured for Jana; Paul chosen afterwards.
    w.history()->setAthlete(jana);
    measureTwoJumps(rig);
    QCOMPARE(rig.store.SeriesCount, 2);
    w.history()->setAthlete(paul);
    QString text = reportText(w, QStringLiteral("gemessen.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Athlet: Jana Prellzeit")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Paul")));
    // Renamed since: the name it has now.
    jana.name = QStringLiteral("Jana Berg");
    QVERIFY(history.saveAthlete(jana));
    QVERIFY(reportText(w, QStringLiteral("umbenannt.pdf")).contains(u"Athlet: Jana Berg"_qs));

    // Saved as values and loaded back: nobody is known.
    SeriesPage* page = w.TabSheetSerie;
    const QString values = QDir::current().filePath(QStringLiteral("werte.txt"));
    page->chooseSaveFileName = [&](const QString&) { return values; };
    page->chooseOpenFileName = [&](const QString&) { return values; };
    page->MenuItemSaveClick();
    page->MenuItemLoadClick();
    QVERIFY(rig.report.errors.isEmpty());
    text = reportText(w, QStringLiteral("geladen.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Uhr Sprünge")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Athlet")));

    // "In Serie laden" of Jana's series from "Verlauf", Paul still chosen.
    HistoryWindow* window = w.history()->historyWindow();
    window->setDatabases(&history, &history, QString());
    QVERIFY(window->reload(jana.id));
    QCOMPARE(window->TabelleMessungen->rowCount(), 1);
    window->TabelleMessungen->selectRow(0);
    window->BtnInSerieLaden->click();
    QCOMPARE(rig.store.SeriesCount, 2);
    text = reportText(w, QStringLiteral("verlauf.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Athlet: Jana Berg")), qPrintable(text));

    // A new series is Paul's.
    measureTwoJumps(rig);
    QCOMPARE(rig.store.SeriesCount, 2);
    QVERIFY(reportText(w, QStringLiteral("paul.pdf")).contains(u"Athlet: Paul"_qs));
    QVERIFY(rig.report.errors.isEmpty());
}

void TestTFormMain::historyWriteFailureKeepsTheResultAndRetries()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    HistoryDatabase& history = w.history()->local();
    QVERIFY(history.isOpen());
    // Another program holds the database's write lock.
    QSqlDatabase other =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
    other.setDatabaseName(w.history()->databaseFile);
    QVERIFY(other.open());
    QSqlQuery lock(other);
    QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    double t = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(t, true);
    rig.matAt(t + 300, false);
    rig.matAt(t + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(w.TabSheetEinzel->LblFlugzeitEinzel->text(), QStringLiteral("500 [ms]"));
    QCOMPARE(rig.report.errors.size(), 1);
    QVERIFY(rig.report.errors[0].contains(QStringLiteral("bleibt im Speicher")));
    QCOMPARE(w.history()->recorder().heldCount(), 1);

    // Still locked at close: the question comes, and No keeps the program running.
    QStringList asked;
    bool closeAnyway = false;
    w.confirmHistoryLoss = [&](const QString& text) {
        asked << text;
        return closeAnyway;
    };
    QVERIFY(!rig.closeWith(true));
    QCOMPARE(asked.size(), 1);
    QVERIFY(w.isVisible());

    QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    lock.finish();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("lock"));

    // The close writes the held measurement; nothing is asked.
    QVERIFY(rig.closeWith(true));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(w.history()->recorder().heldCount(), 0);
    QCOMPARE(history.summaries(QUuid())->size(), 1);
}

// The status bar beside "DAXO" follows the mat through the adapter changes
// that libusb reports (the rig calls the handler as the watcher would).
void TestTFormMain::matPluggedInLaterOrAgain()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig(false);
    TFormMain& w = rig.start();
    QCOMPARE(w.StatusPanelMatte->text(), u"Keine Kontaktmatte"_qs);
    QVERIFY(w.StatusBar1->children().indexOf(w.StatusPanelMatte) >
            w.StatusBar1->children().indexOf(w.StatusPanelDaxo));

    const ScriptedFtBackend::Device mat =
        ScriptedFtBackend::device("FT1", "DAXO - USB <-> Matte", 0x11);
    rig.backend.devices = {mat};
    w.usbAdaptersChanged();
    QVERIFY(rig.mat.MatFound());
    QCOMPARE(rig.mat.usbDeviceList().count, 1u);
    QCOMPARE(w.StatusPanelMatte->text(), u"Matte bereit"_qs);
    QCOMPARE(rig.backend.callsOf(Call::OpenByDescription).size(), 1);
    // Another adapter comes: the list follows, the open mat is not touched.
    rig.backend.devices = {ScriptedFtBackend::device("X1", "USB Serial"), mat};
    w.usbAdaptersChanged();
    QCOMPARE(rig.mat.usbDeviceList().count, 2u);
    QCOMPARE(rig.backend.callsOf(Call::OpenByDescription).size(), 1);
    QCOMPARE(rig.backend.callsOf(Call::Close).size(), 0);

    // The mat's adapter is pulled out during a measurement: the loop ends on
    // the failing read, and the change is handled once it has.
    rig.matAt(0, true);
    rig.time.at(msToNs(100), [&] {
        rig.backend.devices = {ScriptedFtBackend::device("X1", "USB Serial")};
        rig.backend.setStatus(Call::GetModemStatus, FT_IO_ERROR);
        w.usbAdaptersChanged();
    });
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(rig.report.errors.size(), 1); // the failing read, once
    QTRY_VERIFY(!rig.mat.MatFound());
    QCOMPARE(w.StatusPanelMatte->text(), u"Matte getrennt"_qs);
    QCOMPARE(rig.mat.usbDeviceList().count, 1u);
    QVERIFY(!rig.mat.matDevice().opened);
    QCOMPARE(rig.report.errors.size(), 1);

    // Plugged in again.
    rig.backend.clearStatuses();
    rig.backend.devices = {ScriptedFtBackend::device("X1", "USB Serial"), mat};
    w.usbAdaptersChanged();
    QCOMPARE(w.StatusPanelMatte->text(), u"Matte bereit"_qs);
    QVERIFY(rig.mat.matDevice().opened);
    rig.backend.modemStatus = Pressed;
    QVERIFY(rig.mat.ReadContact());
    // The settings dialog's tree shows the last scan.
    w.FormEinstellungen->show();
    auto* tree = w.FormEinstellungen->findChild<QTreeWidget*>(u"TreeViewUSB"_qs);
    QVERIFY(tree);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
    w.FormEinstellungen->hide();
    layoutcheck::grabIfAsked(&w, QStringLiteral("app-matte-bereit"));
}

// Without hotplug events, Start and the mat test look for a mat that was
// not there when the program started.
void TestTFormMain::commandsLookForAMatPluggedInLater()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig(false);
    TFormMain& w = rig.start();
    w.TabSheetKontaktzeit->BitBtnStartKontakt->click();
    QCOMPARE(rig.report.messages, QStringList{u"FEHLER: Keine Kontaktmatte vorhanden!"_qs});

    rig.backend.devices = {ScriptedFtBackend::device("FT1", "DAXO - USB <-> Matte", 0x11)};
    rig.matAt(0, true);
    rig.matAt(300, false);
    w.TabSheetKontaktzeit->BitBtnStartKontakt->click();
    QCOMPARE(rig.report.messages.size(), 1);
    QCOMPARE(w.TabSheetKontaktzeit->LblKontaktzeitKontakt->text(), u"300 [ms]"_qs);
    QCOMPARE(w.StatusPanelMatte->text(), u"Matte bereit"_qs);
    // An open, working mat is not looked for again.
    const qsizetype scans = rig.backend.callsOf(Call::ListDeviceCount).size();
    QTimer::singleShot(0, &w, [&] { w.FormTest->BitBtnTestClose->click(); });
    w.MItemMatteTest->trigger();
    QCOMPARE(rig.backend.callsOf(Call::ListDeviceCount).size(), scans);
    QCOMPARE(rig.backend.callsOf(Call::OpenByDescription).size(), 1);
}

void TestTFormMain::singleJumpWithoutLandingIsNotKept_data()
{
    QTest::addColumn<bool>("failingRead");
    QTest::newRow("stopped in the air") << false;
    QTest::newRow("failing read in the air") << true;
}

// Only a whole jump goes into the history: one that ends in the air shows
// its contact time on the page but would be a 0 cm jump in best, mean and RSI.
void TestTFormMain::singleJumpWithoutLandingIsNotKept()
{
    QFETCH(bool, failingRead);
    Rig rig;
    TFormMain& w = rig.start();
    HistoryDatabase& history = w.history()->local();
    QVERIFY2(history.isOpen(), qPrintable(history.lastError()));
    const double t = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(t, true);
    rig.matAt(t + 300, false);
    rig.time.at(msToNs(t + 600), [&] {
        if (failingRead)
            rig.backend.setStatus(Call::GetModemStatus, FT_IO_ERROR);
        else
            w.TabSheetEinzel->BitBtnStopEinzel->click();
    });
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QVERIFY(qAbs(w.TabSheetEinzel->measurement().results().contactTime - 0.3L) < 0.001L);
    QCOMPARE(rig.report.errors.size(), failingRead ? 1 : 0);
    QCOMPARE(history.summaries(QUuid())->size(), 0);

    // The next whole jump is kept.
    rig.backend.clearStatuses();
    const double u = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(u, true);
    rig.matAt(u + 300, false);
    rig.matAt(u + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(history.summaries(QUuid())->size(), 1);
    QCOMPARE(history.summaries(QUuid())->first().kind, MeasurementKind::SingleJump);
}

// "Rohdaten speichern" writes the raw changes of the series shown: one
// loaded from the history brings its own, a values file has none.
void TestTFormMain::rawDataAreThoseOfTheSeriesShown()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    HistoryDatabase& history = w.history()->local();
    QVERIFY2(history.isOpen(), qPrintable(history.lastError()));
    SeriesPage* page = w.TabSheetSerie;
    QString target;
    page->chooseSaveFileName = [&](const QString&) { return target; };
    auto saveRaw = [&](const QString& name) {
        target = QDir::current().filePath(name);
        page->MenuItemSaveRawClick();
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    auto* saveRawItem = page->findChild<QAction*>(QStringLiteral("MenuItemSaveRaw"));
    QVERIFY(saveRawItem);

    measureTwoJumps(rig);
    const QByteArray first = saveRaw(QStringLiteral("erste.csv"));
    QVERIFY(first.count("\r\n") == 7);
    const MeasurementRecord kept = *history.measurement(history.summaries(QUuid())->first().id);
    // Another athlete's series, with other times.
    const double t = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(t + 100, true);
    rig.matAt(t + 350, false);
    rig.matAt(t + 800, true);
    rig.matAt(t + 1000, false);
    rig.time.at(msToNs(t + 1500), [page] { page->BitBtnStopSerieClick(); });
    page->startButton()->click();
    QCOMPARE(rig.store.SeriesCount, 1);
    const QByteArray second = saveRaw(QStringLiteral("zweite.csv"));
    QVERIFY(!second.isEmpty() && second != first);

    emit w.history()->loadSeries(kept, QString());
    QCOMPARE(rig.store.SeriesCount, 2);
    QVERIFY(saveRawItem->isEnabled());
    QCOMPARE(saveRaw(QStringLiteral("verlauf.csv")), first);

    // A values file: the item is disabled and says why; nothing is written.
    const QString values = QDir::current().filePath(QStringLiteral("werte.txt"));
    target = values;
    page->MenuItemSaveClick();
    page->chooseOpenFileName = [&](const QString&) { return values; };
    page->MenuItemLoadClick();
    QVERIFY(!saveRawItem->isEnabled());
    QVERIFY(saveRawItem->toolTip().contains(QStringLiteral("Wertedatei")));
    QVERIFY(saveRaw(QStringLiteral("werte-roh.csv")).isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("werte-roh.csv")));
    // A new series has its own again.
    measureTwoJumps(rig);
    QVERIFY(saveRawItem->isEnabled());
    QCOMPARE(saveRaw(QStringLiteral("neu.csv")).count("\r\n"), 7);
    QVERIFY(rig.report.errors.isEmpty());
}

// "Prellzeit", "Serienzeit" and "Gemessen am" are those of the series shown,
// not the settings of the moment; a values file knows none of them.
void TestTFormMain::reportStatesTheFactsOfTheSeriesShown()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    HistoryDatabase& history = w.history()->local();
    QVERIFY2(history.isOpen(), qPrintable(history.lastError()));
    rig.settings.PrellSerie = 60;
    rig.settings.ZeitSerie = 30;
    measureTwoJumps(rig);
    QCOMPARE(rig.store.SeriesCount, 2);
    rig.settings.PrellSerie = 150;
    rig.settings.ZeitSerie = 45;
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QString text = reportText(w, QStringLiteral("gemessen.pdf"));
    QVERIFY2(text.contains(u"Prellzeit: 60 ms Serienzeit: 30 s"_qs), qPrintable(text));
    QVERIFY2(text.contains(u"Gemessen am: "_qs + today), qPrintable(text));

    // Kept with the settings of its Start, and reported with them when loaded back.
    const QList<MeasurementSummary> kept = *history.summaries(QUuid());
    QCOMPARE(kept.size(), 1);
    const MeasurementRecord series = *history.measurement(kept[0].id);
    QCOMPARE(series.prellSerie, 60);
    QCOMPARE(series.zeitSerie, 30);
    SeriesPage* page = w.TabSheetSerie;
    const QString values = QDir::current().filePath(QStringLiteral("werte.txt"));
    page->chooseSaveFileName = [&](const QString&) { return values; };
    page->chooseOpenFileName = [&](const QString&) { return values; };
    page->MenuItemSaveClick();
    page->MenuItemLoadClick();
    text = reportText(w, QStringLiteral("geladen.pdf"));
    for (const char* caption : {"Prellzeit", "Serienzeit", "Gemessen am"})
        QVERIFY2(!text.contains(QString::fromUtf8(caption)), qPrintable(text));
    emit w.history()->loadSeries(series, QString());
    text = reportText(w, QStringLiteral("verlauf.pdf"));
    QVERIFY2(text.contains(u"Prellzeit: 60 ms Serienzeit: 30 s"_qs), qPrintable(text));
    QVERIFY2(text.contains(u"Gemessen am: "_qs +
                           series.startedUtc.toLocalTime().toString(u"dd.MM.yyyy, HH:mm"_qs)),
             qPrintable(text));
    QVERIFY(rig.report.errors.isEmpty());
}

// A name from the server with line breaks and of any length: one line in
// the status bar, elided with the whole name as tooltip, and the simulation
// warning stays in sight beside it.
void TestTFormMain::athleteNameOnOneLineInTheStatusBar()
{
    Rig rig;
    TFormMain& w = rig.start();
    w.setSimulationMode(true);
    const QString longName = u"Maximiliane\r\nvon Hohenzollern-Sigmaringen-Weilburg\tzu "
                             u"Oberstdorf und Unterammergau"_qs;
    const QString oneLine = u"Athlet: Maximiliane von Hohenzollern-Sigmaringen-Weilburg zu "
                            u"Oberstdorf und Unterammergau"_qs;
    w.history()->setAthlete(Athlete{QUuid::createUuid(), longName, std::nullopt, QString()});
    QCoreApplication::processEvents();
    QLabel* athlete = w.StatusPanelAthlet;
    QLabel* simulation = w.findChild<QLabel*>(QStringLiteral("StatusPanelSimulation"));
    QVERIFY(simulation && simulation->isVisible());
    QVERIFY2(!athlete->text().contains(u'\n') && !athlete->text().contains(u'\t'),
             qPrintable(athlete->text()));
    QVERIFY2(athlete->text().startsWith(u"Athlet: Maxim"_qs), qPrintable(athlete->text()));
    QVERIFY(athlete->text().endsWith(u'…'));
    QCOMPARE(athlete->toolTip(), oneLine);
    // Both lie inside the status bar, the warning beside the name, whole.
    const QRect bar = w.StatusBar1->rect();
    const QRect warning = simulation->geometry();
    QVERIFY(bar.contains(warning));
    QVERIFY(athlete->geometry().right() < warning.left());
    QVERIFY(warning.width() >= simulation->sizeHint().width());

    // The tones' panel, shown later (no sound server), makes room for itself too.
    auto* tones = w.findChild<QLabel*>(QStringLiteral("StatusPanelKlang"));
    QVERIFY(tones);
    tones->setText(u"Töne aus"_qs);
    tones->show();
    w.StatusPanelWartend->setText(u"Wartend: 4"_qs);
    w.StatusPanelWartend->show();
    QTRY_VERIFY(bar.contains(tones->geometry()));
    QVERIFY(athlete->geometry().right() < simulation->geometry().left());
    QVERIFY(simulation->geometry().right() < tones->geometry().left());
    QVERIFY(tones->width() >= tones->sizeHint().width());
    QVERIFY(simulation->width() >= simulation->sizeHint().width());
    // Short of room the warning says its first word; the athlete keeps a name's room.
    QCOMPARE(simulation->text(), u"SIMULATION"_qs);
    QCOMPARE(simulation->toolTip(), u"SIMULATION – keine echte Kontaktmatte"_qs);
    QVERIFY2(athlete->width() >= 100, qPrintable(QString::number(athlete->width())));
    tones->hide();
    w.StatusPanelWartend->hide();
    QTRY_COMPARE(simulation->text(), u"SIMULATION – keine echte Kontaktmatte"_qs);

    // A short name is shown whole, without a tooltip.
    w.history()->setAthlete(Athlete{QUuid::createUuid(), u"Jana\nBerg"_qs, 2008, QString()});
    QTRY_COMPARE(athlete->text(), u"Athlet: Jana Berg"_qs);
    QVERIFY(athlete->toolTip().isEmpty());
}

// The chosen athlete renamed (in "Athlet wählen" or by another laptop, taken
// over from the club server): the bar, the status bar, the results' owner and
// the athlete display show the new name, and the results shown stay.
void TestTFormMain::renamedAthleteShowsTheNewNameEverywhere()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    const Athlete lena{QUuid::createUuid(), QStringLiteral("Lena Vogt"), 2010, QString()};
    QVERIFY(w.history()->local().saveAthlete(lena));
    w.history()->setAthlete(lena);
    AthleteDisplayController& display = *w.athleteDisplay();
    display.stateFile = QDir::current().filePath(QStringLiteral("anzeige.ini"));
    w.MItemAnzeige->trigger();
    AthleteDisplayWindow* window = display.window();
    QVERIFY(window);
    const double t = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(t, true);
    rig.matAt(t + 300, false);
    rig.matAt(t + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    const QString flight = w.TabSheetEinzel->LblFlugzeitEinzel->text();
    QVERIFY(flight != QStringLiteral("---- [ms]"));

    Athlete renamed = lena;
    renamed.name = QStringLiteral("Lena Vogt-Hahn");
    w.history()->setAthlete(renamed);
    QCoreApplication::processEvents();
    QCOMPARE(w.day()->bar()->search->text(), renamed.name);
    QCOMPARE(w.StatusPanelAthlet->text(), QStringLiteral("Athlet: Lena Vogt-Hahn"));
    QCOMPARE(w.TabSheetEinzel->GroupBox1->title(), QStringLiteral("Ergebnisse: Lena Vogt-Hahn"));
    QCOMPARE(w.TabSheetEinzel->LblFlugzeitEinzel->text(), flight);
    QCOMPARE(window->LblAnzeigeAthlet->accessibleName(), renamed.name);
    QCOMPARE(window->reading().mode, DisplayReading::Mode::SingleJump);
}

// "Ohne Athlet", or the chosen athlete deleted on another laptop: this
// laptop keeps "no athlete" for the next start, without a message.
void TestTFormMain::noAthleteChosenSurvivesARestart()
{
    const Athlete lena{QUuid::createUuid(), QStringLiteral("Lena Vogt"), 2010, QString()};
    {
        Rig rig;
        TFormMain& w = rig.start();
        QVERIFY(w.history()->local().saveAthlete(lena));
        w.history()->setAthlete(lena);
        w.history()->setAthlete(std::nullopt);
        QVERIFY2(rig.report.errors.isEmpty(), qPrintable(rig.report.errors.join(u'\n')));
        QVERIFY(rig.closeWith(true));
    }
    Rig rig;
    TFormMain& w = rig.start();
    QCoreApplication::processEvents();
    QVERIFY(!w.history()->athlete());
    QCOMPARE(w.StatusPanelAthlet->text(), QStringLiteral("Athlet: –"));
    QVERIFY(rig.report.errors.isEmpty());
}

namespace {

// Anna, Ben and Cara in the history; the day's list Cara, Anna, Ben.
QList<Athlete> setUpDay(TFormMain& w, TestDayOrder order = TestDayOrder::RoundRobin)
{
    HistoryDatabase& history = w.history()->local();
    const QList<Athlete> athletes{
        {QUuid::createUuid(), QStringLiteral("Anna Alt"), std::nullopt, QString()},
        {QUuid::createUuid(), QStringLiteral("Ben Berg"), std::nullopt, QString()},
        {QUuid::createUuid(), QStringLiteral("Cara Cox"), std::nullopt, QString()}};
    for (const Athlete& athlete : athletes)
        if (!history.saveAthlete(athlete))
            return {};
    w.day()->runDialog = [order](TestDayDialog& dialog) {
        // Tick every one and put Cara first, as a user would.
        for (int row = 0; row < dialog.athleteList->count(); ++row)
            dialog.athleteList->item(row)->setCheckState(Qt::Checked);
        dialog.athleteList->setCurrentRow(2);
        dialog.up->click();
        dialog.up->click();
        dialog.order->setCurrentIndex(order == TestDayOrder::RoundRobin ? 0 : 1);
        return true;
    };
    w.day()->editTestDay();
    return athletes;
}

QString chosenName(TFormMain& w)
{
    return w.history()->athlete() ? w.history()->athlete()->name : QString();
}

} // namespace

// Ctrl+Page Down/Up walk the day's athletes from any page and leave the
// page as it is; Ctrl+L goes to the box, where Enter chooses the athlete
// typed and never keeps the one before under a name that was not found.
void TestTFormMain::athleteBarKeysKeepThePage()
{
    Rig rig;
    TFormMain& w = rig.start();
    activate(w);
    QVERIFY2(w.history()->local().isOpen(), qPrintable(w.history()->local().lastError()));
    QCOMPARE(setUpDay(w).size(), 3);
    AthleteBar* bar = w.day()->bar();
    QCOMPARE(chosenName(w), QStringLiteral("Cara Cox")); // the first of the day
    QCOMPARE(bar->position->text(), QStringLiteral("1 von 3"));

    w.Hauptfenster->setCurrentIndex(3);
    w.Hauptfenster->widget(3)->setFocus();
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(chosenName(w), QStringLiteral("Anna Alt"));
    QCOMPARE(bar->position->text(), QStringLiteral("2 von 3"));
    QCOMPARE(w.Hauptfenster->currentIndex(), 3);
    w.Hauptfenster->setCurrentIndex(1);
    QTest::keyClick(w.TabSheetKontaktzeit->BitBtnStartKontakt, Qt::Key_PageDown,
                    Qt::ControlModifier);
    QCOMPARE(chosenName(w), QStringLiteral("Ben Berg"));
    QTest::keyClick(w.TabSheetKontaktzeit->BitBtnStartKontakt, Qt::Key_PageDown,
                    Qt::ControlModifier);
    QCOMPARE(chosenName(w), QStringLiteral("Cara Cox")); // round the end
    QTest::keyClick(w.TabSheetKontaktzeit->BitBtnStartKontakt, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(chosenName(w), QStringLiteral("Ben Berg"));
    QCOMPARE(w.Hauptfenster->currentIndex(), 1);
    QCOMPARE(w.StatusPanelAthlet->text(), QStringLiteral("Athlet: Ben Berg"));

    // Ctrl+L, a name that matches nobody, Enter: Ben stays, and it is said.
    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(bar->search->hasFocus());
    QTest::keyClicks(bar->search, QStringLiteral("Zora"));
    QTest::keyClick(bar->search, Qt::Key_Return);
    QCOMPARE(chosenName(w), QStringLiteral("Ben Berg"));
    QCOMPARE(rig.report.messages.size(), 1);
    QVERIFY2(rig.report.messages.first().contains(QStringLiteral("Zora")),
             qPrintable(rig.report.messages.first()));
    QVERIFY(bar->search->hasFocus());
    // Part of a name, Enter: that athlete, the page still the same.
    bar->search->clear();
    QTest::keyClicks(bar->search, QStringLiteral("ann"));
    QTest::keyClick(bar->search, Qt::Key_Return);
    QCOMPARE(chosenName(w), QStringLiteral("Anna Alt"));
    QCOMPARE(bar->position->text(), QStringLiteral("2 von 3"));
    QCOMPARE(w.Hauptfenster->currentIndex(), 1);
    QCOMPARE(w.TabSheetKontaktzeit->GroupBox6->title(), QStringLiteral("Ergebnisse: Anna Alt"));
    QVERIFY(w.TabSheetKontaktzeit->BitBtnStartKontakt->hasFocus()); // Space starts
    for (QWidget* control : bar->findChildren<QWidget*>())
        if (control->isVisibleTo(bar) && control->focusPolicy() != Qt::NoFocus)
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
}

// A name longer than the search box is shown from its first letter, whether
// chosen with the keys or typed in part and chosen with Enter.
void TestTFormMain::longNameInTheBoxShowsItsBeginning()
{
    Rig rig;
    TFormMain& w = rig.start();
    activate(w);
    const QString name = QStringLiteral("Emil Sanchez-Brückner von Oberhausen");
    QVERIFY(w.history()->local().saveAthlete({QUuid::createUuid(), name, 2008, QString()}));
    AthleteBar* bar = w.day()->bar();
    QVERIFY(bar->search->fontMetrics().horizontalAdvance(name) > bar->search->width());
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(bar->search->text(), name);
    QCOMPARE(bar->search->cursorPosition(), 0);
    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    QTest::keyClicks(bar->search, QStringLiteral("ober"));
    QTest::keyClick(bar->search, Qt::Key_Return);
    QCOMPARE(chosenName(w), name);
    QCOMPARE(bar->search->text(), name);
    QCOMPARE(bar->search->cursorPosition(), 0);
}

// The day's list and the athlete chosen are kept in the history's database
// and are back after a restart.
void TestTFormMain::dayAndAthleteSurviveARestart()
{
    QList<Athlete> athletes;
    {
        Rig rig;
        TFormMain& w = rig.start();
        athletes = setUpDay(w, TestDayOrder::OneAfterAnother);
        QCOMPARE(athletes.size(), 3);
        w.day()->step(-1); // Cara, first of the day, back to Ben, the last
        QCOMPARE(chosenName(w), QStringLiteral("Ben Berg"));
        QVERIFY(rig.closeWith(true));
    }
    Rig rig;
    TFormMain& w = rig.start();
    QTRY_COMPARE(chosenName(w), QStringLiteral("Ben Berg"));
    const QList<QUuid> order{athletes[2].id, athletes[0].id, athletes[1].id};
    QCOMPARE(w.day()->plan().athletes, order);
    QCOMPARE(w.day()->plan().order, TestDayOrder::OneAfterAnother);
    QCOMPARE(w.day()->bar()->position->text(), QStringLiteral("3 von 3"));
    QCOMPARE(w.StatusPanelAthlet->text(), QStringLiteral("Athlet: Ben Berg"));
}

// After a kept try the next athlete of the day is chosen ("reihum"), and the
// page goes on showing that try under the name of the one who made it.
void TestTFormMain::jumpKindIsKeptAndTriesAreCounted()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    HistoryDatabase& history = w.history()->local();
    const Athlete jana{QUuid::createUuid(), QStringLiteral("Jana"), 2008, QString()};
    QVERIFY(history.saveAthlete(jana));
    SingleJumpPage& page = *w.TabSheetEinzel;
    QVERIFY(page.LabelVersuch->text().isEmpty()); // no athlete: no count
    w.history()->setAthlete(jana);
    page.ComboSprungart->setCurrentIndex(2); // Countermovement Jump
    QCOMPARE(page.LabelVersuch->text(), u"Versuch 1 von 3"_qs);

    // Stepping onto the mat after Start: take-off 4.5 s later, 500 ms flight.
    auto after = [&](double ms) { return rig.time.nowNs() / 1e6 + ms; };
    const double t = after(10);
    rig.matAt(t, true);
    rig.matAt(t + 4500, false);
    rig.matAt(t + 5000, true);
    page.BitBtnStartEinzel->click();
    QCOMPARE(page.LblKontaktzeitEinzel->text(), u"---- [ms]"_qs);
    QCOMPARE(page.LabelVersuch->text(), u"Versuch 2 von 3"_qs);
    // The day gives the countermovement jump one try: hers is made.
    w.day()->runDialog = [](TestDayDialog& dialog) {
        dialog.tries[TestDayKind::CounterMovementJump]->setValue(1);
        return true;
    };
    w.day()->editTestDay();
    QCOMPARE(page.LabelVersuch->text(), u"Versuche fertig (1 von 1)"_qs);

    const QList<MeasurementSummary> kept = *history.summaries(jana.id);
    QCOMPARE(kept.size(), 1);
    const MeasurementRecord jump = *history.measurement(kept[0].id);
    QCOMPARE(jump.jumpKind, JumpKind::Countermovement);
    QCOMPARE(jump.contactTime, 0.0);
    QCOMPARE(jump.eka, 0.0);
    QVERIFY(!kept[0].reactiveStrengthIndex());
    QVERIFY(qAbs(jump.flightTime - 0.5) < 0.001);

    // Another kind counts its own tries; an invalid try does not count.
    page.ComboSprungart->setCurrentIndex(4);
    QCOMPARE(page.LabelVersuch->text(), u"Versuch 1 von 3"_qs);
    page.ComboSprungart->setCurrentIndex(2);
    QVERIFY(w.history()->markInvalid(jump.id, true));
    QCOMPARE(page.LabelVersuch->text(), u"Versuch 1 von 1"_qs);

    // The day's table has her, with the try left out of best and mean.
    const std::optional<TestDayTable> table =
        w.testDay()->tableOf(jump.startedUtc.toLocalTime().date());
    QVERIFY(table);
    QCOMPARE(table->rows.size(), 1);
    QCOMPARE(table->rows[0].athlete.name, u"Jana"_qs);
    QCOMPARE(table->rows[0].results[0].tries.size(), 1);
    QCOMPARE(table->rows[0].results[0].best, -1);
}

void TestTFormMain::correctionsOfAKeptSeries()
{
    Rig rig;
    TFormMain& w = rig.start();
    HistoryController& controller = *w.history();
    HistoryDatabase& history = controller.local();
    const Athlete jana{QUuid::createUuid(), QStringLiteral("Jana"), 2008, QString()};
    const Athlete paul{QUuid::createUuid(), QStringLiteral("Paul"), 2007, QString()};
    QVERIFY(history.saveAthlete(jana) && history.saveAthlete(paul));
    controller.setAthlete(jana);
    measureTwoJumps(rig);
    const QUuid id = history.summaries(jana.id)->first().id;
    const MeasurementRecord measured = *history.measurement(id);
    QCOMPARE(measured.jumps.size(), 2);
    QSignalSpy corrected(&controller, &HistoryController::measurementCorrected);

    // A debounce time longer than the contacts: old and new count are shown
    // first; "No" changes nothing.
    QList<QList<int>> asked;
    bool apply = false;
    controller.askDebounce = [](int) { return std::optional<int>(450); };
    controller.confirmEvaluation = [&](int oldJumps, int newJumps, int ms) {
        asked << QList<int>{oldJumps, newJumps, ms};
        return apply;
    };
    QVERIFY(!controller.evaluateAgain(id));
    QCOMPARE(asked, (QList<QList<int>>{{2, 1, 450}}));
    QCOMPARE(*history.measurement(id), measured);
    apply = true;
    QVERIFY(controller.evaluateAgain(id));
    const MeasurementRecord again = *history.measurement(id);
    QCOMPARE(again.jumps.size(), 1);
    QCOMPARE(again.prellSerie, 450);
    QCOMPARE(again.rawChanges, measured.rawChanges);
    QCOMPARE(corrected.size(), 1);

    controller.chooseOtherAthlete = [&](const QList<Athlete>& athletes, const QUuid& current) {
        [&] {
            QCOMPARE(current, jana.id);
            QCOMPARE(athletes.size(), 2);
        }();
        return std::optional<QUuid>(paul.id);
    };
    QVERIFY(controller.moveToOtherAthlete(id));
    QCOMPARE(history.summaries(paul.id)->size(), 1);
    QVERIFY(history.summaries(jana.id)->isEmpty());
    QVERIFY(controller.markInvalid(id, true));
    QVERIFY(history.measurement(id)->invalid);
    QCOMPARE(corrected.size(), 3);
    QVERIFY(rig.report.errors.isEmpty());
}

// The window held 100 ms just before the landing (the computer busy): the
// landing is read late, the flight time is marked "≈" and explained, the
// try does not count and the same athlete is asked for it again; F8 counts
// it after all and the day goes on. A try read in time is not marked.
void TestTFormMain::doubtfulTryIsOfferedAgain()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    QCOMPARE(setUpDay(w).size(), 3);
    QCOMPARE(chosenName(w), QStringLiteral("Cara Cox"));
    SingleJumpPage& page = *w.TabSheetEinzel;
    auto jump = [&](bool busy) {
        const double t = rig.time.nowNs() / 1e6 + 10;
        rig.matAt(t, true);
        rig.matAt(t + 300, false);
        rig.matAt(t + 800, true);
        if (busy)
            rig.wait.holdAt(msToNs(t + 790), msToNs(100));
        page.BitBtnStartEinzel->click();
    };
    jump(true);
    QVERIFY2(page.LblFlugzeitEinzel->text().startsWith(u"≈"_qs),
             qPrintable(page.LblFlugzeitEinzel->text()));
    QVERIFY2(page.LblFlugzeitEinzel->toolTip().contains(u"Lesepause des Rechners"_qs),
             qPrintable(page.LblFlugzeitEinzel->toolTip()));
    QVERIFY(page.LblHoeheEinzel->text().startsWith(u"≈"_qs));
    QVERIFY(!page.LblKontaktzeitEinzel->text().startsWith(u"≈"_qs)); // read in time
    QCOMPARE(chosenName(w), QStringLiteral("Cara Cox"));
    QVERIFY2(page.LabelVersuch->accessibleName().startsWith(u"Unsicher gemessen (±1"_qs) &&
                 page.LabelVersuch->accessibleName().endsWith(u" ms): Versuch wiederholen"_qs),
             qPrintable(page.LabelVersuch->accessibleName()));
    // Whole on the page, in a smaller font where it needs one.
    QCOMPARE(page.LabelVersuch->text(), page.LabelVersuch->accessibleName());
    QVERIFY(page.LabelVersuch->fontMetrics().horizontalAdvance(page.LabelVersuch->text()) <=
            page.LabelVersuch->width());
    QCOMPARE(page.tryText(), u"Versuch 1 von 3"_qs);
    QVERIFY2(
        w.statusBar()->currentMessage().startsWith(u"Rechner ausgelastet: Messung unsicher"_qs),
        qPrintable(w.statusBar()->currentMessage()));
    const QUuid cara = w.day()->plan().athletes.first();
    const QList<MeasurementSummary> kept = *w.history()->local().summaries(cara);
    QCOMPARE(kept.size(), 1);
    const std::optional<TestDayTable> table =
        w.testDay()->tableOf(kept[0].startedUtc.toLocalTime().date());
    QVERIFY(table);
    QCOMPARE(table->rows[0].results[0].best, -1); // counts for nothing

    // F8: counted after all; the day goes on to the next athlete.
    QShortcut* accept = w.findChild<QShortcut*>(QStringLiteral("KeyUnsicherAnnehmen"));
    QVERIFY(accept);
    emit accept->activated();
    QVERIFY(w.history()->local().measurement(kept[0].id)->doubtAccepted);
    QCOMPARE(chosenName(w), QStringLiteral("Anna Alt"));
    QCOMPARE(w.testDay()->tableOf(kept[0].startedUtc.toLocalTime().date())->rows[0].results[0].best,
             0);

    // Read in time: nothing marked, the turn passes on at once.
    jump(false);
    QVERIFY(!page.LblFlugzeitEinzel->text().startsWith(u"≈"_qs));
    QVERIFY(!page.LblFlugzeitEinzel->toolTip().isEmpty()); // how sure, all the same
    QCOMPARE(chosenName(w), QStringLiteral("Ben Berg"));
    QVERIFY(rig.report.errors.isEmpty());
}

void TestTFormMain::nextAthleteOfTheDayAfterAKeptTry()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    QCOMPARE(setUpDay(w).size(), 3);
    QCOMPARE(chosenName(w), QStringLiteral("Cara Cox"));
    const double t = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(t, true);
    rig.matAt(t + 300, false);
    rig.matAt(t + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(chosenName(w), QStringLiteral("Anna Alt"));
    QCOMPARE(w.TabSheetEinzel->GroupBox1->title(), QStringLiteral("Ergebnisse: Cara Cox"));
    QVERIFY(w.TabSheetEinzel->LblFlugzeitEinzel->text() != QStringLiteral("---- [ms]"));
    // Beside Cara's results the count says whose try comes next.
    QCOMPARE(w.TabSheetEinzel->LabelVersuch->accessibleName(),
             u"Als Nächstes Anna Alt: Versuch 1 von 3"_qs);
    const QUuid cara = w.day()->plan().athletes.first();
    QCOMPARE(w.history()->local().summaries(cara)->size(), 1);

    // Switched off, the athlete stays.
    w.day()->runDialog = [](TestDayDialog& dialog) {
        dialog.chooseNext->setChecked(false);
        return true;
    };
    w.day()->editTestDay();
    QVERIFY(!w.day()->plan().chooseNextAutomatically);
    const double u = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(u, true);
    rig.matAt(u + 300, false);
    rig.matAt(u + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(chosenName(w), QStringLiteral("Anna Alt"));
    QCOMPARE(w.TabSheetEinzel->GroupBox1->title(), QStringLiteral("Ergebnisse: Anna Alt"));
}

// An athlete who sits out hands on the turn and gets no more; the team
// table lists the day's athletes in the day's order, those without a try too.
void TestTFormMain::sittingOutAndTheTeamTableFollowTheDay()
{
    Rig rig;
    TFormMain& w = rig.start();
    QCOMPARE(setUpDay(w).size(), 3); // Cara, Anna, Ben; "reihum"
    QAction* sitOut = w.day()->sitOutAction();
    QVERIFY(w.MItemAthleten->actions().contains(sitOut));
    QCOMPARE(chosenName(w), QStringLiteral("Cara Cox"));
    QVERIFY(sitOut->isEnabled());
    QVERIFY(!sitOut->isChecked());

    sitOut->trigger();
    QCOMPARE(chosenName(w), QStringLiteral("Anna Alt"));
    QVERIFY(!sitOut->isChecked());
    const QUuid cara = w.day()->plan().athletes.first();
    QCOMPARE(w.day()->plan().skipped, QSet<QUuid>{cara});

    // Anna, then Ben jump: after Ben the round goes on with Anna, not Cara.
    auto jump = [&] {
        const double t = rig.time.nowNs() / 1e6 + 10;
        rig.matAt(t, true);
        rig.matAt(t + 300, false);
        rig.matAt(t + 800, true);
        w.TabSheetEinzel->BitBtnStartEinzel->click();
    };
    jump();
    QCOMPARE(chosenName(w), QStringLiteral("Ben Berg"));
    jump();
    QCOMPARE(chosenName(w), QStringLiteral("Anna Alt"));

    const std::optional<TestDayTable> table = w.testDay()->tableOf(QDate::currentDate());
    QVERIFY(table);
    QStringList rows;
    for (const TestDayRow& row : table->rows)
        rows << row.athlete.name;
    QCOMPARE(rows, (QStringList{u"Cara Cox"_qs, u"Anna Alt"_qs, u"Ben Berg"_qs}));

    // Back to Cara: she is marked as sitting out, and takes part again.
    w.day()->step(-1);
    QCOMPARE(chosenName(w), QStringLiteral("Cara Cox"));
    QVERIFY(sitOut->isChecked());
    QVERIFY(w.day()->bar()->position->font().strikeOut());
    sitOut->trigger();
    QVERIFY(w.day()->plan().skipped.isEmpty());
    QCOMPARE(chosenName(w), QStringLiteral("Cara Cox"));
    QVERIFY(!w.day()->bar()->position->font().strikeOut());
}

void TestTFormMain::menuLetterTwiceLeavesTheAthleteInTheDay_data()
{
    QTest::addColumn<InterfaceLanguage>("language");
    QTest::newRow("German") << InterfaceLanguage::German;
    QTest::newRow("English") << InterfaceLanguage::English;
}

// Alt+A opens "Athleten"; A pressed again (as for its first item) must not
// take the chosen athlete out of the day without a question.
void TestTFormMain::menuLetterTwiceLeavesTheAthleteInTheDay()
{
    QFETCH(InterfaceLanguage, language);
    const InterfaceTranslators translators(language);
    Rig rig;
    TFormMain& w = rig.start();
    QCOMPARE(setUpDay(w).size(), 3);
    QAction* sitOut = w.day()->sitOutAction();
    QVERIFY(sitOut->isEnabled());
    const QChar menuLetter = mnemonic(w.MItemAthleten->title());
    QVERIFY(!menuLetter.isNull());
    QVERIFY2(mnemonic(sitOut->text()) != menuLetter, qPrintable(sitOut->text()));
    activate(w);
    QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
    QTRY_VERIFY(w.MItemAthleten->isVisible());
    QTest::keyClick(w.MItemAthleten, Qt::Key(menuLetter.toUpper().unicode()));
    QCoreApplication::processEvents();
    QVERIFY(w.day()->plan().skipped.isEmpty());
    QCOMPARE(chosenName(w), QStringLiteral("Cara Cox"));
    w.MItemAthleten->close();
    // The described items keep their letters, each its own (the last: "Kennwerte…").
    QStringList letters;
    for (QAction* item : w.MItemAthleten->actions())
        letters << mnemonic(item->text());
    QCOMPARE(letters.join(QString()),
             language == InterfaceLanguage::German ? u"wvztbsk"_qs : u"chtdbsf"_qs);
}

// F5 with the focus in the kind box: the box is disabled while the jump is
// measured and hands the focus back to Start, never to the athlete box;
// after the landing the athlete box shows the athlete chosen next, also
// when it has the focus itself (Ctrl+L, nothing typed).
void TestTFormMain::athleteBoxFollowsTheAutomaticChoice()
{
    Rig rig;
    TFormMain& w = rig.start();
    activate(w);
    QCOMPARE(setUpDay(w).size(), 3);
    AthleteBar* bar = w.day()->bar();
    SingleJumpPage& page = *w.TabSheetEinzel;
    auto scriptJump = [&] {
        const double t = rig.time.nowNs() / 1e6 + 10;
        rig.matAt(t, true);
        rig.matAt(t + 300, false);
        rig.matAt(t + 800, true);
    };
    QSignalSpy finished(&page, &SingleJumpPage::measurementFinished);
    page.ComboSprungart->setFocus(Qt::TabFocusReason);
    QVERIFY(page.ComboSprungart->hasFocus());
    scriptJump();
    QTest::keyClick(&w, Qt::Key_F5);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(chosenName(w), u"Anna Alt"_qs);
    QCOMPARE(bar->search->text(), u"Anna Alt"_qs);
    QVERIFY(!bar->search->hasFocus());
    QVERIFY(page.BitBtnStartEinzel->hasFocus());

    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(bar->search->hasFocus());
    scriptJump();
    page.BitBtnStartEinzel->click();
    QCOMPARE(finished.size(), 2);
    QCOMPARE(chosenName(w), u"Ben Berg"_qs);
    QCOMPARE(bar->search->text(), u"Ben Berg"_qs);
    // Enter there keeps Ben, the athlete shown.
    QTest::keyClick(bar->search, Qt::Key_Return);
    QCOMPARE(chosenName(w), u"Ben Berg"_qs);
}

// The display names the athlete the try was kept for, with that try's
// number and best, and the athlete the day has chosen next on a line below.
void TestTFormMain::displayShowsTheTryUnderItsAthlete()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    QCOMPARE(setUpDay(w).size(), 3);
    AthleteDisplayController& display = *w.athleteDisplay();
    display.stateFile = QDir::current().filePath(QStringLiteral("anzeige.ini"));
    w.MItemAnzeige->trigger();
    AthleteDisplayWindow* window = display.window();
    QVERIFY(window);
    const double t = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(t, true);
    rig.matAt(t + 300, false);
    rig.matAt(t + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(chosenName(w), u"Anna Alt"_qs);
    QCOMPARE(window->LblAnzeigeAthlet->accessibleName(), u"Cara Cox"_qs);
    QCOMPARE(window->LblAnzeigeWert->text(), u"30,7 cm"_qs);
    QCOMPARE(window->LblAnzeigeDetails->text(),
             u"Flugzeit: 500 ms\nKontaktzeit: 300 ms\nVersuch 1 von 3\n"
             u"Bester Sprung heute: 30,7 cm\nAls Nächstes: Anna Alt"_qs);
    // Anna renamed: the line for the next names her anew, the try stays Cara's.
    Athlete renamed = *w.history()->athlete();
    renamed.name = u"Anna Adler"_qs;
    QVERIFY(w.history()->local().saveAthlete(renamed));
    w.history()->setAthlete(renamed);
    QCOMPARE(window->LblAnzeigeAthlet->accessibleName(), u"Cara Cox"_qs);
    QVERIFY(window->LblAnzeigeDetails->text().endsWith(u"Als Nächstes: Anna Adler"_qs));

    // Without the automatic choice the athlete stays: no line for the next.
    w.day()->runDialog = [](TestDayDialog& dialog) {
        dialog.chooseNext->setChecked(false);
        return true;
    };
    w.day()->editTestDay();
    const double u = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(u, true);
    rig.matAt(u + 300, false);
    rig.matAt(u + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(window->LblAnzeigeAthlet->accessibleName(), u"Anna Adler"_qs);
    QVERIFY(!window->LblAnzeigeDetails->text().contains(u"Als Nächstes"_qs));
}

// The series page says whose series it shows: the athlete it was measured
// for (also after the day chose the next one), a series loaded from the
// history its athlete, a values file and Reset nobody.
void TestTFormMain::seriesPageNamesItsAthlete()
{
    Rig rig;
    TFormMain& w = rig.start();
    const QList<Athlete> athletes = setUpDay(w);
    QCOMPARE(athletes.size(), 3);
    auto* owner = w.TabSheetSerie->findChild<QLabel*>(QStringLiteral("LblSerieAthlet"));
    QVERIFY(owner);
    QVERIFY(owner->text().isEmpty());
    measureTwoJumps(rig);
    QCOMPARE(chosenName(w), u"Anna Alt"_qs);
    QCOMPARE(owner->text(), u"Ergebnisse: Cara Cox"_qs);
    QVERIFY(owner->isVisibleTo(w.TabSheetSerie));
    QVERIFY(owner->geometry().left() >
            w.TabSheetSerie->findChild<QPushButton*>(QStringLiteral("BitBtnResetSerie"))
                ->geometry()
                .right());
    QVERIFY(owner->geometry().right() < w.TabSheetSerie->width());

    const MeasurementRecord series = *w.history()->local().measurement(
        w.history()->local().summaries(athletes[2].id)->first().id);
    MeasurementRecord bens = series;
    bens.athleteId = athletes[1].id;
    emit w.history()->loadSeries(bens, athletes[1].name);
    QCOMPARE(owner->text(), u"Ergebnisse: Ben Berg"_qs);
    // Renamed: the new name.
    Athlete renamed = athletes[1];
    renamed.name = u"Ben Brandt"_qs;
    QVERIFY(w.history()->local().saveAthlete(renamed));
    w.history()->setAthlete(athletes[1]);
    QCOMPARE(owner->text(), u"Ergebnisse: Ben Berg"_qs); // the series stays Ben's
    w.history()->setAthlete(renamed);
    QCOMPARE(owner->text(), u"Ergebnisse: Ben Brandt"_qs);
    w.TabSheetSerie->findChild<QPushButton*>(QStringLiteral("BitBtnResetSerie"))->click();
    QVERIFY(owner->text().isEmpty());
}

// A try shown given to another athlete ("Anderem Athleten zuordnen…"): the
// page names its new athlete over its values, the series page too.
void TestTFormMain::tryGivenToAnotherAthleteNamesTheNewOne()
{
    Rig rig;
    TFormMain& w = rig.start();
    const QList<Athlete> athletes = setUpDay(w); // Cara, Anna, Ben in turn
    QCOMPARE(athletes.size(), 3);
    HistoryController& controller = *w.history();
    controller.chooseOtherAthlete = [&](const QList<Athlete>&, const QUuid&) {
        return std::optional<QUuid>(athletes[1].id); // Ben
    };
    const double t = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(t, true);
    rig.matAt(t + 300, false);
    rig.matAt(t + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    const QString height = w.TabSheetEinzel->LblHoeheEinzel->text();
    QCOMPARE(w.TabSheetEinzel->GroupBox1->title(), u"Ergebnisse: Cara Cox"_qs);
    const QUuid jump = controller.local().summaries(athletes[2].id)->first().id;
    QVERIFY(controller.moveToOtherAthlete(jump));
    QCOMPARE(w.TabSheetEinzel->GroupBox1->title(), u"Ergebnisse: Ben Berg"_qs);
    QCOMPARE(w.TabSheetEinzel->LblHoeheEinzel->text(), height);

    measureTwoJumps(rig); // Anna's series
    auto* owner = w.TabSheetSerie->findChild<QLabel*>(QStringLiteral("LblSerieAthlet"));
    QCOMPARE(owner->text(), u"Ergebnisse: Anna Alt"_qs);
    const QUuid series = controller.local().summaries(athletes[0].id)->first().id;
    QVERIFY(controller.moveToOtherAthlete(series));
    QCOMPARE(owner->text(), u"Ergebnisse: Ben Berg"_qs);
    // The single jump's box is left alone by the series' move.
    QCOMPARE(w.TabSheetEinzel->GroupBox1->title(), u"Ergebnisse: Ben Berg"_qs);
    QVERIFY(rig.report.errors.isEmpty());
}

// The kind of jump and a drop jump's fall height are kept with the day:
// after a restart the page is where the testing day left it.
void TestTFormMain::jumpKindSurvivesARestart()
{
    {
        Rig rig;
        TFormMain& w = rig.start();
        QTRY_VERIFY(w.history()->local().isOpen());
        SingleJumpPage& page = *w.TabSheetEinzel;
        page.ComboSprungart->setCurrentIndex(page.ComboSprungart->findData(int(JumpKind::Drop)));
        page.SpinFallhoehe->setValue(60);
        QVERIFY(rig.closeWith(true));
    }
    Rig rig;
    TFormMain& w = rig.start();
    SingleJumpPage& page = *w.TabSheetEinzel;
    QTRY_COMPARE(page.jumpKind(), JumpKind::Drop);
    QCOMPARE(page.fallHeightCm(), 60);
    QVERIFY(page.SpinFallhoehe->isVisibleTo(&page));
    QVERIFY(rig.report.errors.isEmpty());
}

// Ctrl+Z on a measuring page marks the try kept last invalid (also after the
// day chose the next athlete); Ctrl+Y and Ctrl+Shift+Z make it valid again.
// On the graph page the keys do nothing.
void TestTFormMain::lastTryInvalidOnOneKey()
{
    Rig rig;
    TFormMain& w = rig.start();
    activate(w);
    QCOMPARE(setUpDay(w).size(), 3);
    const double t = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(t, true);
    rig.matAt(t + 300, false);
    rig.matAt(t + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QCOMPARE(chosenName(w), u"Anna Alt"_qs);
    HistoryDatabase& history = w.history()->local();
    const QUuid jump = history.summaries(w.day()->plan().athletes.first())->first().id;
    auto invalid = [&] { return history.measurement(jump)->invalid; };

    w.Hauptfenster->setCurrentIndex(3);
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!invalid());
    w.Hauptfenster->setCurrentIndex(0);
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(invalid());
    QVERIFY2(w.statusBar()->currentMessage().contains(u"Cara Cox"_qs),
             qPrintable(w.statusBar()->currentMessage()));
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!invalid());
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(invalid());
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!invalid());
    QVERIFY(rig.report.errors.isEmpty());
}

// Ctrl+Z marks at once, with no question in the way, and its message
// names Ctrl+G, which then asks for the reason (prefilled with the one
// given) of the try marked invalid last; Escape changes nothing. Marking
// again keeps the reason, Ctrl+Y clears it with the mark; Ctrl+G then has
// no try to ask about. On the graph page the key does nothing.
void TestTFormMain::reasonForTheLastInvalidTry()
{
    Rig rig;
    TFormMain& w = rig.start();
    activate(w);
    QCOMPARE(setUpDay(w).size(), 3);
    const double t = rig.time.nowNs() / 1e6 + 10;
    rig.matAt(t, true);
    rig.matAt(t + 300, false);
    rig.matAt(t + 800, true);
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    HistoryDatabase& history = w.history()->local();
    const QUuid jump = history.summaries(w.day()->plan().athletes.first())->first().id;
    auto state = [&] {
        const std::optional<MeasurementRecord> record = history.measurement(jump);
        return record ? QStringLiteral("%1 %2")
                            .arg(record->invalid ? u"ungültig"_qs : u"gültig"_qs)
                            .arg(record->invalidReason)
                      : history.lastError();
    };
    // The dialog as the key opens it, seen (name, label, its text box, the
    // prefilled text) and answered: `typed` put in and Return, or Escape
    // without `typed`.
    QStringList seen;
    auto answerDialog = [&](const std::optional<QString>& typed) {
        QTimer::singleShot(0, &w, [&, typed] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* edit = dialog->findChild<QLineEdit*>();
            seen << QStringList{dialog->objectName(), dialog->labelText(),
                                edit ? edit->objectName() : QString(),
                                edit ? edit->accessibleName() : QString(), dialog->textValue()}
                        .join(u" | "_qs);
            if (!edit) {
                dialog->reject();
                return;
            }
            if (typed)
                edit->setText(*typed);
            QTest::keyClick(edit, typed ? Qt::Key_Return : Qt::Key_Escape);
        });
    };
    const QString shown =
        u"DialogGrundUngueltig | Grund (freiwillig): | EditGrundUngueltig | Grund | "_qs;

    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(state(), u"ungültig "_qs);
    QVERIFY2(w.statusBar()->currentMessage().contains(u"Strg+G"_qs),
             qPrintable(w.statusBar()->currentMessage()));
    answerDialog(u"  Fuß übergetreten "_qs);
    QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(seen, QStringList{shown});
    QCOMPARE(state(), u"ungültig Fuß übergetreten"_qs);
    QVERIFY2(w.statusBar()->currentMessage().contains(u"Grund"_qs),
             qPrintable(w.statusBar()->currentMessage()));
    // The main window has the keys again once the dialog is gone.
    activate(w);
    answerDialog(std::nullopt);
    QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last(), shown + u"Fuß übergetreten"_qs);
    QCOMPARE(state(), u"ungültig Fuß übergetreten"_qs);
    activate(w);

    // From here on no dialog may open: the seam counts the questions.
    int asked = 0;
    w.history()->askInvalidReason = [&](const QString&) {
        ++asked;
        return std::optional<QString>(u"Zu früh"_qs);
    };
    w.Hauptfenster->setCurrentIndex(3);
    QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(asked, 0);
    w.Hauptfenster->setCurrentIndex(0);
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(state(), u"ungültig Fuß übergetreten"_qs);
    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(state(), u"gültig "_qs);
    QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(asked, 0);
    QCOMPARE(state(), u"gültig "_qs);
    QVERIFY(rig.report.errors.isEmpty());
}

// The timing check is a measurement of its own: refused while a page
// measures, naming the page, without opening its window. The series report
// names the newest check of the mat's adapter, and only of that adapter.
void TestTFormMain::timingCheckWaitsForTheMeasurementAndIsNamedInTheReport()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Rig rig;
    TFormMain& w = rig.start();
    w.MItemEinzelClick();
    const qint64 from = rig.time.nowNs();
    bool checkWindowShown = true;
    rig.time.at(from + msToNs(100), [&] {
        w.MItemZeitmessung->trigger();
        checkWindowShown = w.timingCheck()->window()->isVisible();
    });
    rig.time.at(from + msToNs(300), [&] { w.TabSheetEinzel->BitBtnStopEinzel->click(); });
    w.TabSheetEinzel->BitBtnStartEinzel->click();
    QVERIFY(!checkWindowShown);
    QCOMPARE(rig.report.messages, QStringList{MeasurementGate::busyMessage(u"Einzelmessung"_qs)});

    measureTwoJumps(rig);
    QVERIFY(!reportText(w, QStringLiteral("ohne.pdf")).contains(u"Zeitmessung"_qs));
    HistoryDatabase& history = w.history()->local();
    QVERIFY2(history.isOpen(), qPrintable(history.lastError()));
    TimingFigures figures;
    figures.p99SpreadNs = 123'000;
    TimingCertificate newest = TimingCheckController::certificateOf(figures, TimingCheckReading{},
                                                                    u"FT1"_qs, u"FT232R"_qs);
    newest.checkedUtc = QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
    TimingCertificate older = newest;
    older.id = QUuid::createUuid();
    older.checkedUtc = newest.checkedUtc.addDays(-30);
    older.p99SpreadNs = 450'000;
    TimingCertificate otherAdapter = older;
    otherAdapter.id = QUuid::createUuid();
    otherAdapter.adapterSerial = u"OTHER"_qs;
    otherAdapter.checkedUtc = newest.checkedUtc.addDays(1);
    for (const TimingCertificate& c : {newest, older, otherAdapter})
        QVERIFY(TimingCertificates::add(history.connection(), c));
    const QString text = reportText(w, QStringLiteral("mit.pdf"));
    QVERIFY2(text.contains(u"Zeitmessung geprüft am 17.12.2026: ±0,12 ms"_qs), qPrintable(text));
    QCOMPARE(text.count(u"Zeitmessung"_qs), 1);
    QVERIFY(rig.report.errors.isEmpty());
}

QTEST_MAIN(TestTFormMain)
#include "test_tformmain.moc"
