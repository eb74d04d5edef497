#include "seriespage.h"

#include "appsettings.h"
#include "colourpanel.h"
#include "dialogfolder.h"
#include "graphchartdata.h"
#include "serieschartview.h"
#include "seriesstore.h"
#include "simulatedtime.h"
#include "stringgridview.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

namespace {

// The graph page's chart as the series page sees it.
struct FakeGraph : GraphChartData
{
    // Empties the points but counts the call. After two refills the points would look the same as
    // after one; the counter tells them apart.
    void ClearChartGrafik() override
    {
        ++clears;
        points.clear();
    }
    void addContactFlightPoint(int jump, double contact, double flight) override
    {
        points.append({jump, contact, flight});
    }
    struct Point
    {
        int jump;
        double contact, flight;
    };
    int clears = 0;
    QList<Point> points;
};

// The layout is the number of columns, the number of rows, then the cells column by column, one
// per line. The first column is a blank corner and the numbers 1 to 3; the last contact has no
// flight and no height, hence the blank lines. The ö is written as its two UTF-8 bytes.
const QByteArray GermanExample("4\r\n4\r\n"
                               "\r\n1\r\n2\r\n3\r\n"
                               "Kontaktzeit\r\n0,215\r\n0,198\r\n0,230\r\n"
                               "Flugzeit\r\n0,400\r\n0,500\r\n\r\n"
                               "H\xc3\xb6he\r\n19,6\r\n30,7\r\n\r\n");

// Holds the page with what it works on. Tests script the mat, set chosenPath, call a command and
// then look at the page, the store, the graph and the report.
struct PageRig
{
    PageRig() : wait(time)
    {
        settings.PrellSerie = 100;
        settings.ZeitSerie = 5;
        stopwatch.ClockInit();
        page.prepareTable();
        page.setSeriesStopRequested(true);
        // The page's own functions, which open real dialogs, are kept so that
        // dialogsOpenInTheFolderUsedLast can put them back.
        defaultSave = page.chooseSaveFileName;
        defaultOpen = page.chooseOpenFileName;
        // Notes the filter it was asked for and returns chosenPath at once. An empty path, which
        // is also the initial value, stands for a cancelled dialog.
        page.chooseSaveFileName = [this](const QString& filter) {
            filters << filter;
            return chosenPath;
        };
        // Loading and saving share one function and one list, so filters shows the order of both
        // kinds of request.
        page.chooseOpenFileName = page.chooseSaveFileName;
    }
    // Finds a widget by its object name and returns null if there is none of that name and type.
    // Renaming a widget on the page therefore breaks these tests.
    template <typename T> T* child(const char* name)
    {
        return page.findChild<T*>(QLatin1String(name));
    }
    QColor panelColour() { return child<ColourPanel>("PanelStart")->colour(); }
    QString status() { return child<QLineEdit>("EditStatus")->text(); }

    // The order matters: the page comes after the objects it is built with and so is destroyed
    // before them.
    SimulatedTime time;
    SimulatedCounter counter{time};
    Stopwatch stopwatch{counter};
    SimulatedEventWait wait;
    ScriptedMat mat{time};
    AppSettings settings;
    SeriesStore store;
    FakeGraph graph;
    RecordingReport report;
    SeriesPage page{settings, mat, stopwatch, wait, store, graph, report};
    QString chosenPath;
    QStringList filters;
    std::function<QString(const QString&)> defaultSave;
    std::function<QString(const QString&)> defaultOpen;
};

// Answers the next file dialog: notes the folder it opened in, then picks
// `file` or, when it is empty, cancels.
void answerFileDialog(QStringList& folders, const QString& file)
{
    // Call this before the command that opens the dialog. The dialog blocks its caller, and the
    // timer fires within the dialog's own event loop. The list is captured by reference and has to
    // live until then; the file name is copied.
    QTimer::singleShot(0, [&folders, file] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A failure in here marks the test as failed but leaves just this callback, so the dialog
        // would stay open.
        QVERIFY(dialog);
        folders << dialog->directory().absolutePath();
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(file);
        // QFileDialog declares accept as protected, and it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept(); // the file dialog checks the name first
    });
}

} // namespace

class TestSeriesPage : public QObject
{
    Q_OBJECT

private slots:
    // Once for the whole class is enough, as no test here changes the default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void componentsAndTexts();
    void chartLooksAsDesigned();
    void seriesShowsItsPhasesAndFillsTheCharts();
    void resetKeepsChartsAndPanel();
    void tableShowsEveryRowAsItIsWritten();
    void loadShowsTheFileAndRefillsCharts();
    void cancelledOrRefusedLoadChangesNothing_data();
    void cancelledOrRefusedLoadChangesNothing();
    void loadIsRefusedWhileASeriesRuns();
    void saveCommandsWriteTheTableWithTheirExtension();
    void saveCommandsWriteWhereChosenOrAsk_data();
    void saveCommandsWriteWhereChosenOrAsk();
    void failedSaveIsReported();
    void rawChangesOfTheLatestSeriesAreSaved();
    void withoutMatOnlyTheMessage();
    void keysReachTheFileCommandsWhileShown();
    void dialogsOpenInTheFolderUsedLast();
};

void TestSeriesPage::componentsAndTexts()
{
    PageRig rig;
    QCOMPARE(rig.page.objectName(), u"TabSheetSerie"_qs);
    auto* grid = rig.child<StringGridView>("StringGridSerie");
    QVERIFY(grid);
    // The table has four columns and a header row, the view's model three columns and no rows. The
    // first column and first row serve as the view's headers and are not counted as cells.
    QCOMPARE(grid->model()->columnCount(), 3);
    QCOMPARE(grid->model()->rowCount(), 0);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), u"Kontaktzeit"_qs);
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), u"H\u00f6he"_qs);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(grid->verticalHeader()->width() >= 30);
    QCOMPARE(grid->contextMenuPolicy(), Qt::CustomContextMenu);

    auto* menu = rig.child<QMenu>("PopupMenuSerie");
    QVERIFY(menu);
    // Joining name and text into one string per action checks the pairing and the order of the
    // menu in a single comparison.
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->objectName() + u'=' + action->text();
    QCOMPARE(texts, QStringList({u"MenuItemSave=Werte speichern"_qs, u"MenuItemLoad=Werte laden"_qs,
                                 u"MenuItemSaveCSV=CSV speichern"_qs,
                                 u"MenuItemSaveRaw=Rohdaten speichern"_qs}));

    QCOMPARE(rig.child<QLabel>("Label3")->text(), u"Status:"_qs);
    auto* status = rig.child<QLineEdit>("EditStatus");
    QCOMPARE(status->text(), u"Status"_qs);
    QVERIFY(status->isReadOnly());
    QCOMPARE(status->palette().color(QPalette::Base), QColor(128, 128, 128));
    QCOMPARE(status->palette().color(QPalette::Text), QColor(255, 255, 0));
    QCOMPARE(rig.panelColour(), QColor(192, 220, 192));
    auto* panel = rig.child<ColourPanel>("PanelStart");
    QCOMPARE(panel->innerBevel(), ColourPanel::Bevel::Raised);
    QCOMPARE(panel->outerBevel(), ColourPanel::Bevel::Lowered);
    QCOMPARE(panel->bevelWidth(), 2);
    QVERIFY(rig.child<QProgressBar>("ProgressBarSerie"));
    for (const char* name : {"BitBtnStartSerie", "BitBtnStopSerie", "BitBtnResetSerie"}) {
        auto* button = rig.child<QPushButton>(name);
        QVERIFY2(button, name);
        // Every one of these buttons needs an accessible name, so that a screen reader can
        // announce it.
        QVERIFY(!button->accessibleName().isEmpty());
        QVERIFY(button->width() >= button->sizeHint().width());
    }
    // Nothing overlaps and everything fits on the page.
    const QList<QWidget*> widgets{grid,
                                  rig.child<QWidget>("ChartSerie"),
                                  rig.child<QWidget>("ProgressBarSerie"),
                                  panel,
                                  rig.child<QWidget>("Label3"),
                                  status,
                                  rig.child<QWidget>("BitBtnStartSerie"),
                                  rig.child<QWidget>("BitBtnStopSerie"),
                                  rig.child<QWidget>("BitBtnResetSerie")};
    // Starting j at i + 1 compares each pair once and no widget with itself. All geometries are
    // relative to the page, whose minimum size is the room they must fit into.
    for (int i = 0; i < widgets.size(); ++i) {
        QVERIFY(QRect(QPoint(0, 0), rig.page.minimumSize()).contains(widgets[i]->geometry()));
        for (int j = i + 1; j < widgets.size(); ++j)
            QVERIFY2(!widgets[i]->geometry().intersects(widgets[j]->geometry()),
                     qPrintable(widgets[i]->objectName() + u" / "_qs + widgets[j]->objectName()));
    }
    // The status field must be wide enough for this text in its own font, or the phase shown while
    // waiting would be cut off.
    QVERIFY(status->width() >
            status->fontMetrics().horizontalAdvance(u"Warte auf ersten Kontakt"_qs));
}

void TestSeriesPage::chartLooksAsDesigned()
{
    PageRig rig;
    auto* view = rig.child<SeriesChartView>("ChartSerie");
    QChart* chart = view->chart();
    QCOMPARE(chart->title(), u"Seriensprünge"_qs);
    QCOMPARE(chart->titleBrush().color(), QColor(0, 0, 255));
    QVERIFY(chart->localizeNumbers());
    // The comma comes from the default locale, which initTestCase sets before any page is built.
    QCOMPARE(chart->locale().decimalPoint(), u","_qs);
    QCOMPARE(view->jumpAxis()->titleText(), u"Sprung"_qs);
    QVERIFY(!view->jumpAxis()->isGridLineVisible());
    QCOMPARE(view->timeAxis()->titleText(), u"Zeit [s]"_qs);
    QVERIFY(view->timeAxis()->isGridLineVisible());
    QCOMPARE(view->timeAxis()->gridLinePen().color(), QColor(192, 192, 192));
    // Each line is paired with its colour; the same loop collects the object names in the order
    // contact, flight, height.
    const QList<QPair<QLineSeries*, QColor>> lines{{view->contactSeries(), QColor(255, 0, 0)},
                                                   {view->flightSeries(), QColor(0, 128, 255)},
                                                   {view->heightSeries(), QColor(0, 255, 0)}};
    QStringList names;
    for (const auto& [series, colour] : lines) {
        names << series->objectName();
        QCOMPARE(series->pen().color(), colour);
        QCOMPARE(series->pen().width(), 3);
        QVERIFY(series->pointsVisible());
    }
    QCOMPARE(names, QStringList({u"ChartSerieLineSeriesK"_qs, u"ChartSerieLineSeriesF"_qs,
                                 u"ChartSerieLineSeriesH"_qs}));
}

void TestSeriesPage::seriesShowsItsPhasesAndFillsTheCharts()
{
    PageRig rig;
    rig.mat.set(sToNs(1.0), true)
        .set(sToNs(1.2), false)
        .set(sToNs(1.7), true)
        .set(sToNs(1.9), false)
        .set(sToNs(2.5), true);
    QStringList seen;
    // Registers a snapshot of status, panel colour and measuring flag for a moment in the series.
    // The time is captured by value, since the callback runs long after look has returned.
    auto look = [&](double at) {
        rig.time.at(sToNs(at), [&, at] {
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(at)
                        .arg(rig.status(), rig.panelColour().name())
                        .arg(rig.page.isMeasuring());
        });
    };
    // One moment for each phase: waiting at 0.5 s, on the mat at 1.1 s, in the air at 1.5 s, and
    // at 4 s standing on the mat since 2.5 s.
    for (double at : {0.5, 1.1, 1.5, 4.0})
        look(at);
    QSignalSpy finished(&rig.page, &SeriesPage::measurementFinished);
    // The click runs the whole series, so everything below it sees the finished state.
    rig.child<QPushButton>("BitBtnStartSerie")->click();

    QCOMPARE(seen, QStringList({u"0.5 Warte auf ersten Kontakt #c0dcc0 1"_qs,
                                u"1.1 Messung gestartet #ff0000 1"_qs,
                                u"1.5 Messung gestartet #008000 1"_qs,
                                u"4 Messung gestartet #ff0000 1"_qs}));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!rig.page.isMeasuring());
    QCOMPARE(rig.status(), u"Messung beendet"_qs);
    QCOMPARE(rig.panelColour(), QColor(192, 220, 192));
    auto* progress = rig.child<QProgressBar>("ProgressBarSerie");
    QCOMPARE(progress->maximum(), 5);
    QCOMPARE(progress->value(), 5);
    // Three contacts make two jumps. The third contact is still open at the end and adds a row to
    // the table but no point to the charts.
    QCOMPARE(rig.store.SeriesCount, 2);
    QCOMPARE(rig.page.table().row(1), QStringList({u"1"_qs, u"0,200"_qs, u"0,500"_qs, u"30,7"_qs}));
    auto* grid = rig.child<StringGridView>("StringGridSerie");
    QCOMPARE(grid->model()->rowCount(), 3);
    // The view's indexes lie one below the table's: row 0, column 2 of the model is row 1, column
    // 3 of the table, the height of the first jump.
    QCOMPARE(grid->model()->index(0, 2).data().toString(), u"30,7"_qs);
    QCOMPARE(grid->model()->headerData(2, Qt::Vertical).toString(), u"3"_qs);
    QCOMPARE(grid->cornerText(), QString());

    auto* chart = rig.child<SeriesChartView>("ChartSerie");
    QCOMPARE(chart->contactSeries()->points(), QList<QPointF>({{1, 0.2}, {2, 0.2}}));
    QCOMPARE(chart->flightSeries()->count(), 2);
    // This chart gets no points for the height line, although the heights are in the table.
    QCOMPARE(chart->heightSeries()->count(), 0);
    QCOMPARE(rig.graph.clears, 1);
    QCOMPARE(rig.graph.points.size(), 2);
    // The second flight runs from 1.9 s to 2.5 s, which is 0.6 s.
    QCOMPARE(rig.graph.points[1].flight, 0.6);
    // The axes take in every point.
    QVERIFY(chart->jumpAxis()->max() >= 2 && chart->timeAxis()->max() >= 0.6);
}

// Series after series (without Reset), the row just written is in sight
// with its number and text, while measuring and after the end.
void TestSeriesPage::tableShowsEveryRowAsItIsWritten()
{
    PageRig rig;
    // Fourteen contacts at 0.8 s intervals take 11.2 s, longer than the rig's 5 s. With 30 s it is
    // Stop that ends each series.
    rig.settings.ZeitSerie = 30;
    // At its smallest size the page cannot show 14 rows at once, so the view has to scroll for the
    // newest row to be in sight.
    rig.page.resize(rig.page.minimumSize());
    rig.page.show();
    // The check below looks at drawn pixels and scroll positions, so the window has to be on the
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.page));
    auto* grid = rig.child<StringGridView>("StringGridSerie");
    QStringList problems;
    // The last row of the model: shown in the viewport, numbered in the
    // header, and drawn (its contact cell is not blank once it has a text).
    auto check = [&](const QString& when) {
        // Lets pending layout, scroll and paint events run, so that the check sees what a user
        // would see at this moment.
        QCoreApplication::processEvents();
        const int rows = grid->model()->rowCount();
        if (rows == 0)
            return;
        const QModelIndex last = grid->model()->index(rows - 1, 0);
        const QRect cell = grid->visualRect(last);
        if (!grid->viewport()->rect().contains(cell.center()))
            problems << when + u": row not in sight"_qs;
        const int header = grid->verticalHeader()->sectionViewportPosition(rows - 1);
        if (header < 0 || header >= grid->verticalHeader()->viewport()->height())
            problems << when + u": number not in sight"_qs;
        if (grid->verticalHeader()->model()->headerData(rows - 1, Qt::Vertical).toString() !=
            QString::number(rows))
            problems << when + u": wrong number"_qs;
        // A blank contact cell, as in the row of a contact still open, has nothing to draw and is
        // passed over.
        if (!last.data().toString().isEmpty()) {
            // The cell counts as drawn when some pixel differs from its top left one, which is
            // taken as background. That depends on neither font nor colours.
            const QImage image = grid->viewport()->grab(cell).toImage();
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = image.pixel(x, y) != image.pixel(0, 0);
            if (!drawn)
                problems << when + u": contact time not drawn"_qs;
        }
    };
    double at = 1.0;
    for (int series = 1; series <= 3; ++series) {
        // The short series in the middle would show rows left over from the first, and the long
        // one after it checks that the view scrolls again after shrinking.
        const int contacts = series == 2 ? 3 : 14; // shorter, then longer than the view
        for (int i = 0; i < contacts; ++i, at += 0.8) {
            rig.mat.set(sToNs(at), true).set(sToNs(at + 0.3), false);
            // Half a second after the press the athlete has been in the air for 0.2 s, so the row
            // has its contact time, and the next press is still 0.3 s away.
            rig.time.at(sToNs(at + 0.5), [&check, series, i] {
                check(QStringLiteral("series %1, contact %2").arg(series).arg(i + 1));
            });
        }
        // By now at has moved on to where another contact would have begun. Stopping 0.1 s after
        // that leaves the last check, 0.3 s before it, inside the series.
        rig.time.at(sToNs(at + 0.1), [&rig] { rig.page.BitBtnStopSerieClick(); });
        rig.page.BitBtnStartSerieClick();
        check(QStringLiteral("after series %1").arg(series));
        QCOMPARE(grid->model()->rowCount(), contacts);
        // Puts the first contact of the next series 0.9 s after this one was stopped, ahead of the
        // clock.
        at += 1.0;
    }
    // The problems are gathered and compared at the end, so one run lists each moment that went
    // wrong.
    QCOMPARE(problems, QStringList());
}

void TestSeriesPage::resetKeepsChartsAndPanel()
{
    PageRig rig;
    rig.mat.set(sToNs(1.0), true).set(sToNs(1.2), false).set(sToNs(1.7), true);
    rig.page.BitBtnStartSerieClick();
    auto* chart = rig.child<SeriesChartView>("ChartSerie");
    QCOMPARE(chart->contactSeries()->count(), 1);
    rig.child<QPushButton>("BitBtnResetSerie")->click();
    QCOMPARE(rig.status(), u"F\u00fcr Messung => START"_qs);
    QCOMPARE(rig.child<QProgressBar>("ProgressBarSerie")->value(), 0);
    QCOMPARE(rig.page.table().rowCount(), 1);
    QCOMPARE(rig.store.SeriesCount, 0);
    QCOMPARE(chart->contactSeries()->count(), 1);
    // The one clear comes from the end of the series; Reset adds none, and the chart keeps its
    // point.
    QCOMPARE(rig.graph.clears, 1);
}

void TestSeriesPage::loadShowsTheFileAndRefillsCharts()
{
    PageRig rig;
    QTemporaryDir dir;
    rig.chosenPath = dir.filePath(u"beispiel"_qs); // loading adds no extension
    QFile file(rig.chosenPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(GermanExample);
    file.close();

    // Goes through the menu's action and not the page's function, so the connection between the
    // two is tested as well.
    rig.child<QMenu>("PopupMenuSerie")->findChild<QAction*>(u"MenuItemLoad"_qs)->trigger();
    QCOMPARE(rig.filters, QStringList{u"ASCII-Werte (*.txt)"_qs});
    QCOMPARE(rig.report.errors, QStringList());
    QCOMPARE(rig.store.SeriesCount, 2);
    // The value is the 30.7 in the file. Calculated anew from the flight of 0.5 s it would be
    // 30.65625.
    QCOMPARE(double(rig.store.SeriesHeight[2]), 30.7);
    auto* grid = rig.child<StringGridView>("StringGridSerie");
    // The file has a blank corner; after loading, the corner shows the number of jumps.
    QCOMPARE(grid->cornerText(), u"2"_qs);
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->index(2, 0).data().toString(), u"0,230"_qs);
    auto* chart = rig.child<SeriesChartView>("ChartSerie");
    // The contact of 0.230 s belongs to the third row, which has no flight, so it is in the table
    // but not in the chart.
    QCOMPARE(chart->contactSeries()->points(), QList<QPointF>({{1, 0.215}, {2, 0.198}}));
    QCOMPARE(chart->flightSeries()->points(), QList<QPointF>({{1, 0.4}, {2, 0.5}}));
    QCOMPARE(chart->heightSeries()->count(), 0);
    QCOMPARE(rig.graph.clears, 1);
    QCOMPARE(rig.graph.points.size(), 2);
    // The page must not leave an override cursor behind; one that stayed set would apply to the
    // whole application.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestSeriesPage::cancelledOrRefusedLoadChangesNothing_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: the dialog is cancelled
    QTest::addColumn<bool>("reported");
    QTest::newRow("cancelled") << QByteArray() << false;
    // The first line gives the number of columns, and a series table has four.
    QTest::newRow("three columns") << QByteArray("3\r\n1\r\na\r\nb\r\nc\r\n") << true;
    // The row count alone is enough for a refusal, as the file ends before the first cell.
    QTest::newRow("too many rows") << QByteArray("4\r\n5000\r\n") << true;
}

void TestSeriesPage::cancelledOrRefusedLoadChangesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, reported);
    PageRig rig;
    // One measured jump gives table, store and chart something to lose if a refused file were
    // taken over in part.
    rig.mat.set(sToNs(1.0), true).set(sToNs(1.2), false).set(sToNs(1.7), true);
    rig.page.BitBtnStartSerieClick();
    QTemporaryDir dir;
    if (!file.isEmpty()) {
        rig.chosenPath = dir.filePath(u"kaputt.txt"_qs);
        // The file is closed and its buffer written when this block ends, before the load reads
        // it.
        QFile out(rig.chosenPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    // Copies taken before the load, so that whole contents can be compared and not just counts.
    const StringGrid table = rig.page.table();
    const SeriesStore store = rig.store;
    rig.page.MenuItemLoadClick();
    QCOMPARE(rig.report.errors.size(), reported ? 1 : 0);
    QVERIFY(rig.page.table() == table);
    QCOMPARE(rig.store.SeriesCount, store.SeriesCount);
    QCOMPARE(rig.store.SeriesContact, store.SeriesContact);
    QCOMPARE(rig.child<SeriesChartView>("ChartSerie")->contactSeries()->count(), 1);
    // Still the one clear from the series: a refused or cancelled load does not touch the graph.
    QCOMPARE(rig.graph.clears, 1);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestSeriesPage::loadIsRefusedWhileASeriesRuns()
{
    PageRig rig;
    QTemporaryDir dir;
    rig.chosenPath = dir.filePath(u"serie.txt"_qs);
    QFile file(rig.chosenPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(GermanExample);
    file.close();
    rig.mat.set(sToNs(1.0), true).set(sToNs(1.2), false).set(sToNs(1.7), true);
    // Called from inside the running series, in the flight before the contact at 2.5 s would come
    // in other tests; here the second contact at 1.7 s is still open.
    rig.time.at(sToNs(2.0), [&] { rig.page.MenuItemLoadClick(); });
    rig.page.BitBtnStartSerieClick();
    QCOMPARE(rig.report.messages.size(), 1);
    // The refusal comes before the dialog, so nobody picks a file for nothing.
    QVERIFY(rig.filters.isEmpty());
    // The series goes on to its end with its own two contacts and not the three rows of the file.
    QCOMPARE(rig.store.SeriesCount, 1);
    QCOMPARE(rig.page.table().rowCount(), 3);
}

void TestSeriesPage::saveCommandsWriteTheTableWithTheirExtension()
{
    PageRig rig;
    QTemporaryDir dir;
    QFile example(dir.filePath(u"beispiel.txt"_qs));
    QVERIFY(example.open(QIODevice::WriteOnly));
    example.write(GermanExample);
    example.close();
    rig.chosenPath = example.fileName();
    rig.page.MenuItemLoadClick();

    // The chosen name has no extension, so the values end up in serie.txt.
    rig.chosenPath = dir.filePath(u"serie"_qs);
    rig.page.MenuItemSaveClick();
    QFile saved(dir.filePath(u"serie.txt"_qs));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QByteArray expected = GermanExample;
    // What is saved equals what was loaded except for the corner, which now holds the number of
    // jumps, 2, in place of the blank.
    expected.replace("4\r\n4\r\n\r\n1", "4\r\n4\r\n2\r\n1");
    QCOMPARE(saved.readAll(), expected);

    // The extension is compared with its case: .CSV does not count as .csv, so the result is
    // serie.CSV.csv.
    rig.chosenPath = dir.filePath(u"serie.CSV"_qs);
    rig.page.MenuItemSaveCSVClick();
    QFile csv(dir.filePath(u"serie.CSV.csv"_qs));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // Cells with a decimal comma are quoted, because the comma also separates the fields. The two
    // blank cells of the last row stay as two bare separators, so each line has four fields.
    QCOMPARE(csv.readAll(),
             QByteArray("2,Kontaktzeit,Flugzeit,H\xc3\xb6he\r\n1,\"0,215\",\"0,400\",\"19,6\"\r\n"
                        "2,\"0,198\",\"0,500\",\"30,7\"\r\n3,\"0,230\",,\r\n"));
    // The first entry belongs to the load above and is skipped.
    QCOMPARE(rig.filters.mid(1),
             QStringList({u"ASCII-Werte (*.txt)"_qs, u"CSV-Trennzeichen getrennt (*.csv)"_qs}));
    QVERIFY(rig.report.errors.isEmpty());
}

void TestSeriesPage::saveCommandsWriteWhereChosenOrAsk_data()
{
    QTest::addColumn<bool>("csv");
    QTest::newRow("Werte speichern") << false;
    QTest::newRow("CSV speichern") << true;
}

// A dot in a folder leaves the chosen name alone; a file the extension rule
// lands on (the dialog asked about the typed name only) is replaced only
// after a Yes.
void TestSeriesPage::saveCommandsWriteWhereChosenOrAsk()
{
    QFETCH(bool, csv);
    const QString extension = csv ? u".csv"_qs : u".txt"_qs;
    PageRig rig;
    rig.mat.set(sToNs(1.0), true).set(sToNs(1.2), false).set(sToNs(1.7), true);
    rig.page.BitBtnStartSerieClick();
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"anna.meier"_qs));
    const QString folder = dir.filePath(u"anna.meier"_qs);
    QStringList asked;
    // The answer is read at the time of each question, so changing it later turns the next
    // question into a Yes.
    bool answer = false;
    rig.page.askReplace = [&](const QString& path) {
        asked << path;
        return answer;
    };
    const auto save = [&] { csv ? rig.page.MenuItemSaveCSVClick() : rig.page.MenuItemSaveClick(); };
    const auto read = [](const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as empty, which matches neither the old text nor a
        // saved table.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // The name already has its extension, so path and file agree and nothing is asked, despite the
    // dot in the folder's name.
    rig.chosenPath = folder + u"/serie"_qs + extension;
    save();
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"serie"_qs + extension});
    QVERIFY(asked.isEmpty());

    const QString leer = folder + u"/leer"_qs + extension;
    QFile old(leer);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    // Without the extension the typed name does not exist, but the rule turns it into a file that
    // does.
    rig.chosenPath = folder + u"/leer"_qs;
    save();
    QCOMPARE(asked, QStringList{leer});
    // After a No the old text is still there in full; the file must not be opened for writing
    // before the question.
    QCOMPARE(read(leer), QByteArray("alt"));
    answer = true;
    save();
    QCOMPARE(asked.size(), 2);
    // Both files come from the same unchanged table, so they have to be equal byte for byte.
    QCOMPARE(read(leer), read(folder + u"/serie"_qs + extension));
    // Still the two files from before: no extra one under the bare name without its extension.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    QVERIFY(rig.report.errors.isEmpty());
}

void TestSeriesPage::failedSaveIsReported()
{
    PageRig rig;
    QTemporaryDir dir;
    // The folder fehlt is not created, so neither file can be opened for writing.
    rig.chosenPath = dir.filePath(u"fehlt/serie.txt"_qs);
    rig.page.MenuItemSaveClick();
    rig.chosenPath = dir.filePath(u"fehlt/serie"_qs);
    rig.page.MenuItemSaveCSVClick();
    QCOMPARE(rig.report.errors.size(), 2);
    // The message names the file with its added extension, the one actually tried, and not the
    // name as typed.
    QVERIFY(rig.report.errors[1].contains(u"serie.csv"_qs));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestSeriesPage::rawChangesOfTheLatestSeriesAreSaved()
{
    PageRig rig;
    QTemporaryDir dir;
    rig.chosenPath = dir.filePath(u"roh"_qs);
    // Before any series there is nothing to save: a message, no file dialog.
    rig.page.MenuItemSaveRawClick();
    QCOMPARE(rig.report.messages.size(), 1);
    QVERIFY(rig.filters.isEmpty());
    QVERIFY(!QFile::exists(dir.filePath(u"roh.csv"_qs)));

    // A contact that bounces inside its debounce time, then a second contact.
    rig.mat.set(sToNs(1.0), true).set(sToNs(1.01), false).set(sToNs(1.02), true);
    // The release at 1.25 s ends the first contact. The bounce at 1.01 s lies within its 100 ms
    // and must not shorten it to 0.01 s.
    rig.mat.set(sToNs(1.25), false).set(sToNs(1.75), true);
    rig.page.BitBtnStartSerieClick();
    QCOMPARE(rig.page.table().cell(1, 1), u"0,250"_qs);

    rig.page.MenuItemSaveRawClick();
    QFile raw(dir.filePath(u"roh.csv"_qs));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Times count from the first contact: the release at 1.01 s becomes 0,010000 and the press at
    // 1.75 s becomes 0,750000. The bounce that the table leaves out is included here.
    QCOMPARE(raw.readAll(), QByteArray("\"Zeit [s]\",Kontakt,\"Unsicherheit [ms]\"\r\n"
                                       "\"0,000000\",1,\"0,000\"\r\n"
                                       "\"0,010000\",0,\"0,000\"\r\n"
                                       "\"0,020000\",1,\"0,000\"\r\n"
                                       "\"0,250000\",0,\"0,000\"\r\n"
                                       "\"0,750000\",1,\"0,000\"\r\n"));
    QCOMPARE(rig.filters, QStringList{u"CSV-Trennzeichen getrennt (*.csv)"_qs});

    // Reset empties the series, its raw changes included.
    rig.page.BitBtnResetSerieClick();
    rig.page.MenuItemSaveRawClick();
    // The second message is the refusal after Reset, again without a dialog.
    QCOMPARE(rig.report.messages.size(), 2);
    QVERIFY(rig.report.errors.isEmpty());
}

void TestSeriesPage::withoutMatOnlyTheMessage()
{
    PageRig rig;
    rig.mat.setFound(false);
    QSignalSpy finished(&rig.page, &SeriesPage::measurementFinished);
    rig.page.BitBtnStartSerieClick();
    QCOMPARE(rig.report.messages, QStringList{u"FEHLER: Keine Kontaktmatte vorhanden!"_qs});
    // The text from before the click: a start without a mat does not even reach the waiting
    // status.
    QCOMPARE(rig.status(), u"Status"_qs);
    QCOMPARE(rig.page.table().rowCount(), 1);
    // The signal belongs to a series that ran. A listener that waits for it must not count on it
    // after every click on Start.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(rig.graph.clears, 0);
}

void TestSeriesPage::keysReachTheFileCommandsWhileShown()
{
    PageRig rig;
    QStringList opened;
    // Keeps load requests apart from filters, which then lists the two save commands alone. The
    // empty path cancels the load.
    rig.page.chooseOpenFileName = [&](const QString& filter) {
        opened << filter;
        return QString();
    };
    // The page as one tab of several: its keys work only while it is shown.
    QTabWidget tabs;
    tabs.addTab(new QWidget, u"Andere Seite"_qs);
    tabs.addTab(&rig.page, u"Serienmessung"_qs);
    tabs.show();
    tabs.activateWindow();
    // Key events reach shortcuts through the active window, so the test waits until the window has
    // become active.
    QVERIFY(QTest::qWaitForWindowActive(&tabs));
    // The other tab is in front, so neither the file command nor the menu key may have any effect.
    QTest::keyClick(&tabs, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&tabs, Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(rig.filters.isEmpty());
    QVERIFY(!rig.child<QMenu>("PopupMenuSerie")->isVisible());

    tabs.setCurrentWidget(&rig.page);
    QTest::keyClick(&tabs, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&tabs, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(&tabs, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(rig.filters,
             QStringList({u"ASCII-Werte (*.txt)"_qs, u"CSV-Trennzeichen getrennt (*.csv)"_qs}));
    QCOMPARE(opened, QStringList{u"ASCII-Werte (*.txt)"_qs});
    // The keys are shown in the table's menu.
    auto* menu = rig.child<QMenu>("PopupMenuSerie");
    QCOMPARE(menu->actions().at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));

    // Shift+F10 opens the table's menu from the keyboard.
    QTest::keyClick(&tabs, Qt::Key_F10, Qt::ShiftModifier);
    // The menu opens through the event loop, so its visibility is waited for and not checked at
    // once.
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(rig.child<StringGridView>("StringGridSerie")->hasFocus() || menu->hasFocus());
    menu->close();

    // The page is a member of the rig and not on the heap, yet the tabs became its owner. Without
    // taking it out and clearing its parent, the tabs, destroyed first, would delete it. removeTab
    // alone does not clear the parent.
    tabs.removeTab(1);
    rig.page.setParent(nullptr);
}

void TestSeriesPage::dialogsOpenInTheFolderUsedLast()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString oldDir = QDir::currentPath();
    // The first dialog is expected to open in the working folder, so the test moves that to an
    // empty place of its own and returns to the old one at the end.
    QVERIFY(QDir::setCurrent(work.path()));
    // Read back rather than taken from the temporary folder, because the system may give the same
    // folder in another spelling, for example with links resolved.
    const QString working = QDir::currentPath();
    QVERIFY(QDir(working).mkdir(u"serien"_qs));
    const QString folder = working + u"/serien"_qs;
    // The folder is remembered outside the page, so one from an earlier test has to be cleared
    // first.
    DialogFolder::forget();

    PageRig rig;
    // Back to the page's real dialogs; answerFileDialog has to be called ahead of each command
    // that opens one.
    rig.page.chooseSaveFileName = rig.defaultSave;
    rig.page.chooseOpenFileName = rig.defaultOpen;
    QStringList folders;
    // First in the working folder; the values are saved elsewhere.
    answerFileDialog(folders, folder + u"/serie"_qs);
    rig.page.MenuItemSaveClick();
    QVERIFY(QFile::exists(folder + u"/serie.txt"_qs));
    // The CSV and the load dialog open where the values went.
    answerFileDialog(folders, QString());
    rig.page.MenuItemSaveCSVClick();
    answerFileDialog(folders, QString());
    rig.page.MenuItemLoadClick();
    // The save opened in the working folder, and both later dialogs opened where it went.
    // Cancelling the CSV dialog in between did not change the remembered folder.
    QCOMPARE(folders, QStringList({working, folder, folder}));
    QCOMPARE(DialogFolder::current(), folder);

    // Otherwise the remembered folder would point into a temporary one that is removed when this
    // test ends.
    DialogFolder::forget();
    QDir::setCurrent(oldDir);
}

// The page is a widget, so these tests need a full QApplication, unlike those of the measurement
// itself.
QTEST_MAIN(TestSeriesPage)
#include "test_seriespage.moc"
