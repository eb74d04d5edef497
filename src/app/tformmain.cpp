#include "tformmain.h"

#include "appsettings.h"
#include "athletedisplaycontroller.h"
#include "contacttimepage.h"
#include "daycontroller.h"
#include "dialogfolder.h"
#include "doubtfultries.h"
#include "figurescontroller.h"
#include "fileversion.h"
#include "graphpage.h"
#include "historycontroller.h"
#include "historyrecords.h"
#include "lasttrykeys.h"
#include "mainstatusbar.h"
#include "mataccess.h"
#include "measurementgate.h"
#include "measurementkeeper.h"
#include "plenvikguide.h"
#include "replacequestion.h"
#include "reportcommands.h"
#include "resultsowners.h"
#include "savepath.h"
#include "serieschartview.h"
#include "seriespage.h"
#include "seriesrecord.h"
#include "seriesreportpainter.h"
#include "seriestable.h"
#include "settingsfile.h"
#include "singlejumppage.h"
#include "soundcontroller.h"
#include "statisticspage.h"
#include "testdaycontroller.h"
#include "tformabout.h"
#include "tformeinstellungen.h"
#include "tformtest.h"
#include "timingcheckcontroller.h"
#include "userreport.h"
#include "windowposition.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

TFormMain::TFormMain(AppSettings& settings, MatAccess& mat, Stopwatch& stopwatch, EventWait& wait,
                     SeriesStore& store, SeriesStatistics& statistics, UserReport& report,
                     QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_mat(mat), m_report(report), m_store(store)
{
    setObjectName(QStringLiteral("FormMain"));
    m_caption = tr("Messprogram für Kontaktmatte");
    setWindowTitle(m_caption);
    // Single border, system menu and minimise button, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    move(699, 181);

    confirmClose = [this] { return askCloseQuestion(); };
    confirmCloseWithoutSettings = [this] { return askCloseWithoutSettings(); };
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    chooseReportFileName = [this](const QString& filter) {
        return QFileDialog::getSaveFileName(this, QString(), DialogFolder::current(), filter);
    };
    askReplace = [this](const QString& path) { return askReplaceFile(this, path); };
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    confirmHistoryLoss = [this](const QString& text) {
        return QMessageBox::question(this, tr("Beenden"), text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    m_history = new HistoryController(settings, report, this);
    m_history->busy = [this] { return anyMeasurementRunning(); };

    buildMenu();

    Hauptfenster = new QTabWidget(this);
    Hauptfenster->setObjectName(QStringLiteral("Hauptfenster"));
    Hauptfenster->setDocumentMode(false);
    TabSheetEinzel = new SingleJumpPage(settings, mat, stopwatch, wait, report);
    TabSheetKontaktzeit = new ContactTimePage(settings, mat, stopwatch, wait, report);
    TabSheetGrafik = new GraphPage(settings, store, statistics, report);
    TabSheetSerie = new SeriesPage(settings, mat, stopwatch, wait, store, *TabSheetGrafik, report);
    TabSheetStatistik = new StatisticsPage(store, statistics);
    Hauptfenster->addTab(TabSheetEinzel, tr("Einzelmessung"));
    Hauptfenster->addTab(TabSheetKontaktzeit, tr("Kontaktzeit"));
    Hauptfenster->addTab(TabSheetSerie, tr("Serienmessung"));
    Hauptfenster->addTab(TabSheetGrafik, tr("Grafik"));
    Hauptfenster->addTab(TabSheetStatistik, tr("Statistik"));
    Hauptfenster->setCurrentIndex(0);
    setCentralWidget(Hauptfenster);
    connect(Hauptfenster, &QTabWidget::currentChanged, this, &TFormMain::pageChanged);

    m_measurements = {TabSheetEinzel, TabSheetKontaktzeit, TabSheetSerie};
    // The pages' commands name the page that measures when another one does.
    m_gate = std::make_unique<MeasurementGate>();
    m_gate->add(*TabSheetEinzel, Hauptfenster->tabText(0));
    m_gate->add(*TabSheetKontaktzeit, Hauptfenster->tabText(1));
    m_gate->add(*TabSheetSerie, Hauptfenster->tabText(2));
    TabSheetEinzel->setMeasurementGate(m_gate.get());
    TabSheetKontaktzeit->setMeasurementGate(m_gate.get());
    TabSheetSerie->setMeasurementGate(m_gate.get());
    // The timing check is a measurement of its own: one at a time.
    m_timingCheck = new TimingCheckController(mat, *m_history, report, this);
    m_gate->add(*m_timingCheck, tr("Zeitmessung prüfen"));
    m_measurements.append(m_timingCheck);
    connect(m_timingCheck, &TimingCheckController::checkEnded, this,
            &TFormMain::measurementFinished);
    connect(TabSheetEinzel, &SingleJumpPage::measurementFinished, this,
            &TFormMain::measurementFinished);
    connect(TabSheetKontaktzeit, &ContactTimePage::measurementFinished, this,
            &TFormMain::measurementFinished);
    connect(TabSheetSerie, &SeriesPage::measurementFinished, this, &TFormMain::measurementFinished);

    m_statusBar = new MainStatusBar(mat, *m_history, this);
    setStatusBar(m_statusBar);
    StatusBar1 = m_statusBar;
    StatusPanelDaxo = m_statusBar->daxo;
    StatusPanelMatte = m_statusBar->mat;
    StatusPanelSimulation = m_statusBar->simulation;
    StatusPanelAthlet = m_statusBar->athlete;
    StatusPanelWartend = m_statusBar->waiting;
    StatusPanelAbtastung = m_statusBar->sampling;
    connectControllers();
    m_reports->timingCheck = [this] { return m_timingCheck->latestForReport(); };
    m_reports->uncertaintyLimitUs = [this] { return m_settings.Messunsicherheit; };
    m_sound = new SoundController(*TabSheetEinzel, *TabSheetKontaktzeit, *TabSheetSerie, m_settings,
                                  StatusBar1, this);
    setFixedSize(600, 400);

    FormCreate();

    // The other three windows, in this order, after the main window.
    FormTest = new TFormTest(mat, this);
    FormAbout = new TFormAbout(m_softwareVersionText, this);
    FormAbout->setWindowModality(Qt::WindowModal);
    FormEinstellungen = new TFormEinstellungen(settings, mat, this);
    FormEinstellungen->setWindowModality(Qt::WindowModal);
}

TFormMain::~TFormMain() = default;

void TFormMain::buildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    auto menu = [this](const char* name, const QString& title) {
        QMenu* m = MainMenu1->addMenu(title);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    auto item = [this](QMenu* m, const char* name, const QString& text,
                       void (TFormMain::*handler)()) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    // "&" marks the mnemonic (Alt+D opens "Datei"); the texts shown and the
    // accessible names are the plain words.
    MItemDatei = menu("MItemDatei", tr("&Datei"));
    MItemBerichtPdf = item(MItemDatei, "MItemBerichtPdf", tr("Bericht als &PDF…"),
                           &TFormMain::MItemBerichtPdfClick);
    MItemBerichtDrucken = item(MItemDatei, "MItemBerichtDrucken", tr("Bericht &drucken…"),
                               &TFormMain::MItemBerichtDruckenClick);
    MItemSichern =
        item(MItemDatei, "MItemSichern", tr("Messungen &sichern…"), &TFormMain::MItemSichernClick);
    MItemClose = item(MItemDatei, "MItemClose", tr("&Beenden"), &TFormMain::MItemCloseClick);
    MItemMessung = menu("MItemMessung", tr("&Messung"));
    MItemMatteTest =
        item(MItemMessung, "MItemMatteTest", tr("&Test"), &TFormMain::MItemMatteTestClick);
    MItemEinzel = item(MItemMessung, "MItemEinzel", tr("&Einzel"), &TFormMain::MItemEinzelClick);
    MenuItemKontakt =
        item(MItemMessung, "MenuItemKontakt", tr("&Kontaktzeit"), &TFormMain::MenuItemKontaktClick);
    MItemSerie = item(MItemMessung, "MItemSerie", tr("&Serie"), &TFormMain::MItemSerieClick);
    MenuItemGrafik =
        item(MItemMessung, "MenuItemGrafik", tr("&Grafik"), &TFormMain::MenuItemGrafikClick);
    MenuItemStat =
        item(MItemMessung, "MenuItemStat", tr("St&atistik"), &TFormMain::MenuItemStatClick);
    // After the described items: the large display for the athlete.
    MItemAnzeige = item(MItemMessung, "MItemAnzeige", tr("A&nzeige für Athleten"),
                        &TFormMain::MItemAnzeigeClick);
    // After them: the check of the whole timing chain.
    MItemZeitmessung = item(MItemMessung, "MItemZeitmessung", tr("&Zeitmessung prüfen…"),
                            &TFormMain::MItemZeitmessungClick);
    MItemOptionen = menu("MItemOptionen", tr("&Optionen"));
    MItemEinstellungen = item(MItemOptionen, "MItemEinstellungen", tr("&Einstellungen"),
                              &TFormMain::MItemEinstellungenClick);
    MItemAthleten = menu("MItemAthleten", tr("&Athleten"));
    MItemAthletWaehlen = item(MItemAthleten, "MItemAthletWaehlen", tr("Athlet &wählen…"),
                              &TFormMain::MItemAthletWaehlenClick);
    MItemVerlauf =
        item(MItemAthleten, "MItemVerlauf", tr("&Verlauf…"), &TFormMain::MItemVerlaufClick);
    MItemZurueckgestellt =
        item(MItemAthleten, "MItemZurueckgestellt", tr("&Zurückgestellte Messungen…"),
             &TFormMain::MItemZurueckgestelltClick);
    MItemTesttag =
        item(MItemAthleten, "MItemTesttag", tr("&Testtag…"), &TFormMain::MItemTesttagClick);
    MItemTesttagTabelle = item(MItemAthleten, "MItemTesttagTabelle", tr("Testtag-Ta&belle…"),
                               &TFormMain::MItemTesttagTabelleClick);
    MItemHilfe = menu("MItemHilfe", tr("&Hilfe"));
    MItemAnleitung =
        item(MItemHilfe, "MItemAnleitung", tr("&Anleitung"), &TFormMain::MItemAnleitungClick);
    MItemAnleitung->setShortcut(QKeySequence(Qt::Key_F1));
    MItemInfo = item(MItemHilfe, "MItemInfo", tr("&Info"), &TFormMain::MItemInfoClick);
}

void TFormMain::setSimulatedMatWindow(QWidget* matWindow)
{
    if (MItemSimMatte || !matWindow)
        return;
    // After the existing items, only while simulating: brings back the
    // simulated mat's window once it has been closed.
    MItemSimMatte = MItemMessung->addAction(tr("Simulierte &Matte"));
    MItemSimMatte->setObjectName(QStringLiteral("MItemSimMatte"));
    connect(MItemSimMatte, &QAction::triggered, matWindow, [matWindow] {
        matWindow->showNormal();
        matWindow->raise();
        matWindow->activateWindow();
    });
}

QPushButton* TFormMain::startButtonOf(int page) const
{
    switch (page) {
    case 0:
        return TabSheetEinzel->BitBtnStartEinzel;
    case 1:
        return TabSheetKontaktzeit->BitBtnStartKontakt;
    case 2:
        return TabSheetSerie->startButton();
    default:
        return nullptr;
    }
}

void TFormMain::focusStartButton()
{
    // Leave the focus on the tab bar while the user walks the tabs with the keys.
    if (Hauptfenster->tabBar()->hasFocus())
        return;
    if (QPushButton* start = startButtonOf(Hauptfenster->currentIndex()))
        start->setFocus(Qt::OtherFocusReason);
}

void TFormMain::connectControllers()
{
    m_keeper = new MeasurementKeeper(m_settings, m_store, *m_history, m_report, *TabSheetEinzel,
                                     *TabSheetKontaktzeit, *TabSheetSerie, *TabSheetGrafik, this);
    connect(m_keeper, &MeasurementKeeper::seriesLoaded, this,
            [this] { Hauptfenster->setCurrentIndex(2); });
    m_reports = std::make_unique<ReportCommands>(m_store, *TabSheetSerie, *m_keeper, m_report);
    connect(m_history, &HistoryController::statusChanged, m_statusBar,
            &MainStatusBar::showHistoryStatus);
    m_display = new AthleteDisplayController(*TabSheetEinzel, *TabSheetKontaktzeit, *TabSheetSerie,
                                             m_store, *m_history, *Hauptfenster, this);
    m_day = new DayController(*m_history, m_report, this);
    m_day->placeIn(*MainMenu1, *MItemAthleten);
    // The last item of "Athleten", after those the testing day placed.
    MItemKennwerte = MItemAthleten->addAction(tr("&Kennwerte…"));
    MItemKennwerte->setObjectName(QStringLiteral("MItemKennwerte"));
    connect(MItemKennwerte, &QAction::triggered, this, &TFormMain::MItemKennwerteClick);
    m_figures = new FiguresController(*m_history, m_report, this);
    m_day->followKeptTries(*m_keeper);
    // Chosen by name, the athlete is measured next: Space starts.
    connect(m_day, &DayController::chosenFromBox, this, &TFormMain::focusStartButton);
    auto* owners = new ResultsOwners(*m_history, *m_keeper, *m_day, *TabSheetEinzel,
                                     *TabSheetKontaktzeit, *TabSheetSerie, m_report, this);
    owners->measuring = [this] { return anyMeasurementRunning(); };
    // After the history's and the owners' handlers, so that it counts the jump just kept.
    m_testDay = new TestDayController(*m_history, *m_day, *m_keeper, *TabSheetEinzel, this);
    new LastTryKeys(*m_history, *m_keeper, *m_statusBar, *this,
                    [this] { return Hauptfenster->currentIndex() <= 2; });
    new DoubtfulTries(*m_history, *m_keeper, *m_day, m_settings, *m_statusBar, *this,
                      [this] { return Hauptfenster->currentIndex() <= 2; });
    m_statusBar->showHistoryStatus();
}

void TFormMain::MItemTesttagClick()
{
    m_day->editTestDay();
}

void TFormMain::MItemAnzeigeClick()
{
    m_display->open();
}

void TFormMain::MItemZeitmessungClick()
{
    m_timingCheck->open(*m_gate);
    updateMatState();
}

void TFormMain::setSimulationMode(bool simulated)
{
    setWindowTitle(simulated ? m_caption + tr(" – SIMULATION") : m_caption);
    m_statusBar->setSimulation(simulated);
}

QUrl TFormMain::manualUrl()
{
    // "Plenvik.chm" in the working directory when there is one; otherwise the
    // installed guide, since hardly any Linux desktop opens CHM files.
    const QString chm = QDir::current().absoluteFilePath(QStringLiteral("Plenvik.chm"));
    if (QFileInfo(chm).isFile())
        return QUrl::fromLocalFile(chm);
    const QString guide = PlenvikGuidePath();
    return QUrl::fromLocalFile(guide.isEmpty() ? chm : guide);
}

void TFormMain::FormCreate()
{
    m_mat.setMatFound(false);
    m_mat.ScanUsbDevices();
    updateMatState();
}

void TFormMain::usbAdaptersChanged()
{
    // Never under a loop that reads the mat: handled once it has ended.
    if (anyMeasurementRunning()) {
        m_adaptersChangedDuringLoop = true;
        return;
    }
    m_adaptersChangedDuringLoop = false;
    m_mat.adaptersChanged();
    updateMatState();
}

void TFormMain::setVisible(bool visible)
{
    // The start-up work runs as the window is first shown, just before the
    // window system gets it: a position set then is the frame's top-left,
    // as the settings file means it. Moved once the window is on the screen,
    // the window manager would put the client area there and the frame
    // above it, and every start would creep up by the title bar.
    if (visible && !m_shown) {
        m_shown = true;
        FormShow();
    }
    QMainWindow::setVisible(visible);
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Not again when the window is restored from the task bar.
    if (!m_startFocused && !event->spontaneous()) {
        m_startFocused = true;
        focusStartButton();
    }
}

void TFormMain::FormShow()
{
    // The history opens once the settings have been read (below).
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_history->startUp();
            m_day->restore();
        },
        Qt::QueuedConnection);
    m_softwareVersionText = FileVersionText(QStringLiteral("Plenvik.exe"));
    TabSheetSerie->prepareTable();
    TabSheetSerie->setSeriesStopRequested(true);
    m_mat.matDevice().opened = false;
    m_settings.PrellSerie = 80;
    m_settings.ZeitSerie = 30;
    m_settings.SerieZeigeMW = false;
    m_settings.SerieZeigeYGitter = false;
    m_settings.SerieZeigeXGitter = false;
    m_settings.SerieZeigeCursor = false;
    TabSheetGrafik->prepareAtStart();

    QString error;
    if (!ReadSettings(m_settings, &error)) {
        // The remaining steps do not run: the settings are not applied and
        // the mat is not opened. The box comes once the window is up.
        QMetaObject::invokeMethod(
            this, [this, error] { m_report.error(error); }, Qt::QueuedConnection);
        return;
    }
    ApplySettings();
    // Opening may report failures in boxes modal to this window: they come
    // once the window is on the screen, before anything else is handled.
    if (m_mat.MatFound())
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_mat.OpenMatDevice();
                updateMatState();
            },
            Qt::QueuedConnection);
}

void TFormMain::applySamplingChoice()
{
    // How the mat is read takes effect at its next open.
    m_mat.setSampling(MatSamplingChoice{m_settings.Abtastung != 0,
                                        m_settings.Abtastung != 0 ? m_settings.Abtastung : 10'000});
}

void TFormMain::ApplySettings()
{
    applySamplingChoice();
    TabSheetGrafik->applySwitches();
    // A window whose title bar lies on no screen could never be moved back.
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    move(reachableWindowPosition(QPoint(m_settings.MainLeft, m_settings.MainTop),
                                 frameGeometry().width(), titleBar, screens,
                                 primary ? primary->geometry() : QRect()));
}

bool TFormMain::askCloseQuestion()
{
    QMessageBox box(QMessageBox::Question, tr("Beenden"),
                    tr("Wollen Sie das Programm wirklich beenden?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setWindowModality(Qt::WindowModal);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool TFormMain::askCloseWithoutSettings()
{
    QMessageBox box(QMessageBox::Question, tr("Beenden"),
                    tr("Einstellungen konnten nicht gespeichert werden. Trotzdem beenden?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("CloseWithoutSettingsQuestion"));
    box.setWindowModality(Qt::WindowModal);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool TFormMain::FormCloseQuery()
{
    return confirmClose && confirmClose();
}

bool TFormMain::FormClose()
{
    if (!m_history->flush() &&
        !(confirmHistoryLoss &&
          confirmHistoryLoss(tr("%1 Messung(en) konnten nicht im Verlauf gespeichert werden und "
                                "gehen beim Beenden verloren.\n\n%2\n\nTrotzdem beenden?")
                                 .arg(m_history->recorder().heldCount())
                                 .arg(m_history->recorder().lastError()))))
        return false;
    m_settings.MainLeft = x();
    m_settings.MainTop = y();
    QString error;
    if (!WriteSettings(m_settings, &error)) {
        m_report.error(error);
        // Without a way out the program could never be ended; No keeps it
        // running with the mat open, to try again.
        if (!confirmCloseWithoutSettings || !confirmCloseWithoutSettings())
            return false;
    }
    m_mat.CloseMatDevice();
    return true;
}

bool TFormMain::anyMeasurementRunning() const
{
    return std::any_of(m_measurements.begin(), m_measurements.end(),
                       [](const MeasurementControl* m) { return m->isMeasuring(); });
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_closeConfirmed) {
        // Asked again while a loop is still unwinding: it closes on its own.
        if (anyMeasurementRunning())
            return;
    } else if (!FormCloseQuery()) {
        return;
    }
    if (anyMeasurementRunning()) {
        // Never close the mat under a running loop: stop it, and finish the
        // close once it has returned.
        m_closeConfirmed = true;
        for (MeasurementControl* m : m_measurements)
            if (m->isMeasuring())
                m->requestStop();
        return;
    }
    m_closeConfirmed = false;
    if (!FormClose())
        return;
    event->accept();
    emit closed();
}

void TFormMain::measurementFinished()
{
    updateMatState();
    if (m_adaptersChangedDuringLoop)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_adaptersChangedDuringLoop && !m_closeConfirmed)
                    usbAdaptersChanged();
            },
            Qt::QueuedConnection);
    // Complete a close that waited for this loop once its handler has returned.
    if (m_closeConfirmed)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_closeConfirmed && !anyMeasurementRunning())
                    close();
            },
            Qt::QueuedConnection);
}

void TFormMain::pageChanged(int index)
{
    focusStartButton();
    if (index == 3)
        TabSheetGrafik->TabSheetGrafikShow();
    else if (index == 4)
        TabSheetStatistik->TabSheetStatistikShow();
    emit pageShown(index);
}

void TFormMain::MItemBerichtPdfClick()
{
    m_reports->writePdf(chooseReportFileName, askReplace);
}

void TFormMain::MItemBerichtDruckenClick()
{
    m_reports->print(choosePrinter);
}

void TFormMain::updateMatState()
{
    m_statusBar->updateMatState();
}

void TFormMain::MItemCloseClick()
{
    close();
}

void TFormMain::MItemMatteTestClick()
{
    // A mat plugged in since the start, or again after it was pulled out.
    if (!anyMeasurementRunning()) {
        m_mat.findMatIfMissing();
        updateMatState();
    }
    if (!m_mat.MatFound()) {
        m_report.message(tr("FEHLER: Keine Kontaktmatte vorhanden!"));
        return;
    }
    FormTest->exec();
}

void TFormMain::MItemEinzelClick()
{
    Hauptfenster->setCurrentIndex(0);
}

void TFormMain::MenuItemKontaktClick()
{
    Hauptfenster->setCurrentIndex(1);
}

void TFormMain::MItemSerieClick()
{
    Hauptfenster->setCurrentIndex(2);
}

void TFormMain::MenuItemGrafikClick()
{
    Hauptfenster->setCurrentIndex(3);
}

void TFormMain::MenuItemStatClick()
{
    Hauptfenster->setCurrentIndex(4);
}

void TFormMain::MItemEinstellungenClick()
{
    FormEinstellungen->exec();
    m_history->applySettings();
    // Another limit of doubtful values: the series table marks by it.
    TabSheetSerie->uncertaintyLimitChanged();
    // A new way of reading the mat: the open mat is opened again with it.
    const MatSamplingChoice before = m_mat.sampling();
    applySamplingChoice();
    if (m_mat.sampling() != before && m_mat.matDevice().opened) {
        m_mat.CloseMatDevice();
        m_mat.OpenMatDevice();
        updateMatState();
    }
}

void TFormMain::MItemAthletWaehlenClick()
{
    m_history->chooseAthlete();
}

void TFormMain::MItemVerlaufClick()
{
    m_history->showHistory();
}

void TFormMain::MItemZurueckgestelltClick()
{
    m_history->showSetAside();
}

void TFormMain::MItemTesttagTabelleClick()
{
    m_testDay->showTestDay();
}

void TFormMain::MItemKennwerteClick()
{
    m_figures->open();
}

void TFormMain::MItemSichernClick()
{
    m_history->backUp();
}

void TFormMain::MItemAnleitungClick()
{
    if (!openUrl)
        return;
    const QUrl url = manualUrl();
    const QString path = QDir::toNativeSeparators(url.toLocalFile());
    if (!QFileInfo(url.toLocalFile()).isFile()) {
        m_report.message(tr("Die Anleitung wurde nicht gefunden: %1").arg(path));
        return;
    }
    // Said when the desktop has no program to show it; whether a program it
    // started then showed the file cannot be known here.
    if (!openUrl(url))
        m_report.message(tr("Die Anleitung %1 konnte nicht geöffnet werden: auf diesem Rechner "
                            "ist kein Programm zum Anzeigen eingerichtet. Bitte die Datei in "
                            "einem Browser öffnen.")
                             .arg(path));
}

void TFormMain::MItemInfoClick()
{
    FormAbout->exec();
}

FiguresWindow* TFormMain::figuresWindow() const
{
    return m_figures->window();
}
