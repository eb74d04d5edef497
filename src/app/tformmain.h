#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "historyrecords.h"

class QAction;
class QPrinter;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class ContactTimePage;
class HistoryController;
class MainStatusBar;
class MeasurementKeeper;
class ReportCommands;
class TestDayController;
class FiguresController;
class FiguresWindow;
class AthleteDisplayController;
class DayController;
class SoundController;
class EventWait;
class GraphPage;
class MatAccess;
class MeasurementControl;
class MeasurementGate;
class SeriesPage;
class SingleJumpPage;
class StatisticsPage;
class Stopwatch;
class TFormAbout;
class TFormEinstellungen;
class TFormTest;
class TimingCheckController;
class UserReport;
struct AppSettings;
struct MeasurementRecord;
struct SeriesStatistics;
struct SeriesStore;

// The main window: five pages, the main menu, the status bar, the start-up
// work when it is first shown and the orderly end when it is closed.
class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    // Creating the main window scans the USB devices (the only scan of a run)
    // and then creates the mat test window, the about and the settings dialog.
    TFormMain(AppSettings& settings, MatAccess& mat, Stopwatch& stopwatch, EventWait& wait,
              SeriesStore& store, SeriesStatistics& statistics, UserReport& report,
              QWidget* parent = nullptr);
    ~TFormMain() override;

    // The close confirmation; true lets the program end. Replaceable for tests.
    std::function<bool()> confirmClose;
    // After the settings could not be written at the close: true ends the
    // program anyway. The default asks "Trotzdem beenden?"; tests replace it.
    std::function<bool()> confirmCloseWithoutSettings;

    // The first show runs the start-up work (FormShow) before the window appears.
    void setVisible(bool visible) override;
    // Hands the manual to the desktop; false when the desktop could not
    // start a program for it. Replaceable for tests.
    std::function<bool(const QUrl&)> openUrl;
    // The file name for "Bericht als PDF…" (empty: cancelled). Replaceable for tests.
    std::function<QString(const QString& filter)> chooseReportFileName;
    // Asked before the report replaces a file the file dialog did not ask
    // about. Replaceable for tests.
    std::function<bool(const QString& path)> askReplace;
    // Lets the user choose and set up the printer; false: cancelled.
    // Replaceable for tests.
    std::function<bool(QPrinter&)> choosePrinter;
    // Asked at close when measurements could not be written to the history;
    // true closes anyway. Replaceable for tests.
    std::function<bool(const QString&)> confirmHistoryLoss;

    // Marks the window as working on a simulated mat (title and status bar).
    void setSimulationMode(bool simulated);
    // Adds "Messung" → "Simulierte Matte", which shows that window again.
    void setSimulatedMatWindow(QWidget* matWindow);

    // Filled when the window is first shown; the about dialog shows it.
    const QString& softwareVersionText() const { return m_softwareVersionText; }
    // The manual: "Plenvik.chm" in the working directory if it exists, else the installed guide.
    static QUrl manualUrl();

    QTabWidget* Hauptfenster;
    SingleJumpPage* TabSheetEinzel;
    ContactTimePage* TabSheetKontaktzeit;
    SeriesPage* TabSheetSerie;
    GraphPage* TabSheetGrafik;
    StatisticsPage* TabSheetStatistik;

    QMenuBar* MainMenu1;
    QMenu* MItemDatei;
    QAction* MItemBerichtPdf;
    QAction* MItemBerichtDrucken;
    QAction* MItemSichern;
    QAction* MItemClose;
    QMenu* MItemMessung;
    QAction* MItemMatteTest;
    QAction* MItemEinzel;
    QAction* MenuItemKontakt;
    QAction* MItemSerie;
    QAction* MenuItemGrafik;
    QAction* MenuItemStat;
    QAction* MItemSimMatte = nullptr; // only while simulating
    QAction* MItemAnzeige;
    QAction* MItemZeitmessung;
    QMenu* MItemOptionen;
    QAction* MItemEinstellungen;
    QMenu* MItemAthleten;
    QAction* MItemAthletWaehlen;
    QAction* MItemVerlauf;
    QAction* MItemZurueckgestellt;
    QAction* MItemTesttag;
    QAction* MItemTesttagTabelle;
    // After the testing day's items: the figures of the chosen athlete.
    QAction* MItemKennwerte = nullptr;
    QMenu* MItemHilfe;
    QAction* MItemAnleitung;
    QAction* MItemInfo;

    QStatusBar* StatusBar1;
    QLabel* StatusPanelDaxo;
    QLabel* StatusPanelMatte; // the mat's state: ready, none, disconnected
    QLabel* StatusPanelSimulation;
    QLabel* StatusPanelAbtastung; // why the mat is read through the modem status after all
    QLabel* StatusPanelAthlet;
    QLabel* StatusPanelWartend; // measurements waiting for the club server

    HistoryController* history() const { return m_history; }
    TestDayController* testDay() const { return m_testDay; }
    // "Kennwerte" once it has been opened.
    FiguresWindow* figuresWindow() const;
    AthleteDisplayController* athleteDisplay() const { return m_display; }
    DayController* day() const { return m_day; }
    SoundController* sound() const { return m_sound; }
    TimingCheckController* timingCheck() const { return m_timingCheck; }

    TFormTest* FormTest;
    TFormAbout* FormAbout;
    TFormEinstellungen* FormEinstellungen;

public slots:
    void MItemBerichtPdfClick();
    void MItemBerichtDruckenClick();
    void MItemCloseClick();
    void MItemMatteTestClick();
    void MItemEinzelClick();
    void MenuItemKontaktClick();
    void MItemSerieClick();
    void MenuItemGrafikClick();
    void MenuItemStatClick();
    void MItemAnzeigeClick();
    void MItemZeitmessungClick();
    void MItemEinstellungenClick();
    void MItemAthletWaehlenClick();
    void MItemVerlaufClick();
    void MItemZurueckgestelltClick();
    void MItemTesttagClick();
    void MItemTesttagTabelleClick();
    void MItemKennwerteClick();
    void MItemSichernClick();
    void MItemAnleitungClick();
    void MItemInfoClick();
    // An FTDI adapter was plugged in or pulled out: the device list and
    // MatFound follow, and a mat plugged in (again) is opened.
    void usbAdaptersChanged();

signals:
    // A page became the current one and its show handler has run.
    void pageShown(int index);
    // The window has closed: settings written, mat closed. The program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void ApplySettings();
    void applySamplingChoice();
    bool FormCloseQuery();
    bool FormClose();
    void buildMenu();
    // Reads an open "Kennwerte" again for the athlete chosen now (closes it without one).
    void pageChanged(int index);
    bool anyMeasurementRunning() const;
    void measurementFinished();
    bool askCloseQuestion();
    bool askCloseWithoutSettings();
    QPushButton* startButtonOf(int page) const;
    void updateMatState();
    void focusStartButton();
    // The controllers of the history, the athlete at hand, the testing day
    // and the display, in the order their handlers must run.
    void connectControllers();
    AppSettings& m_settings;
    MatAccess& m_mat;
    UserReport& m_report;
    SeriesStore& m_store;
    HistoryController* m_history = nullptr;
    AthleteDisplayController* m_display = nullptr;
    MainStatusBar* m_statusBar = nullptr;
    MeasurementKeeper* m_keeper = nullptr;
    DayController* m_day = nullptr;
    std::unique_ptr<ReportCommands> m_reports;
    TestDayController* m_testDay = nullptr;
    FiguresController* m_figures = nullptr;
    SoundController* m_sound = nullptr;
    TimingCheckController* m_timingCheck = nullptr;
    QString m_softwareVersionText = QStringLiteral("1.0");
    QString m_caption;
    QList<MeasurementControl*> m_measurements;
    std::unique_ptr<MeasurementGate> m_gate;
    bool m_shown = false;
    bool m_startFocused = false;
    bool m_adaptersChangedDuringLoop = false; // handled when the loop has ended
    bool m_closeConfirmed = false;            // Yes was answered; the close waits for a loop to end
};
