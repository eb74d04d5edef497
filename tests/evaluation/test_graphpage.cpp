/*
 * Drives a real GraphPage through its menu actions, check box clicks and mouse moves, and checks
 * the result in the chart's series, axes and labels and in grabbed pictures. The fixture owns the
 * settings, the jump store and the statistics that the page works on, so a test changes them
 * directly and then triggers a view, a show or a move to make the page read them. Every test gets
 * a new, shown page from init, and cleanup takes it down and resets the global locale. Helpers
 * find the page's objects by name and turn data points into pixels.
 */
#include "graphchartview.h"
#include "graphpage.h"

#include "settingsfile.h"
#include "simulatedtime.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace {

// Tells views() which array of the store a filled series is compared with. The enum is unscoped so
// that its values go into the QList<int> column without a cast.
enum Quantity
{
    Contact,
    Flight,
    Height
};

// The tests use these by index: 0, 1 and 6 are the bars of contact, flight and height, 2, 3 and 4
// their lines. Index 5 is filled by none of the views tested here and must stay empty. The order
// is that of the chart's own list, except that the mean lines stand before index 6.
const QString DataSeries[7] = {
    QStringLiteral("ChartSerieBarSeriesKStat"),  QStringLiteral("ChartSerieBarSeriesFStat"),
    QStringLiteral("ChartSerieLineSeriesKStat"), QStringLiteral("ChartSerieLineSeriesFStat"),
    QStringLiteral("ChartSerieLineSeriesHStat"), QStringLiteral("ChartSerieBarSeriesKombiStat"),
    QStringLiteral("ChartSerieBarSeriesHStat"),
};
// Contact, flight, height: the same order as the positions array in views().
const QString MeanLines[3] = {QStringLiteral("ChartStatistikMeanK"),
                              QStringLiteral("ChartStatistikMeanF"),
                              QStringLiteral("ChartStatistikMeanH")};

// Jump i: contact 0.2 + i/500 s, flight 0.4 + i/500 s, height 20 + i cm.
void fill(SeriesStore& store, int jumps)
{
    // Empties the store first, so that a shorter series leaves no values of a longer one behind,
    // as when a test fills it twice.
    store.ClearSeries();
    // Jumps count from 1 and slot 0 stays unused. Jump 12 gets contact 0.224 s, flight 0.424 s and
    // height 32 cm.
    for (int i = 1; i <= jumps; ++i) {
        store.SeriesContact[i] = 0.2L + i / 500.0L;
        store.SeriesFlight[i] = 0.4L + i / 500.0L;
        store.SeriesHeight[i] = 20.0L + i;
    }
    // The page goes by this count and not by what the arrays hold: noData() lowers nothing else
    // and the page then reports that there is no data.
    store.SeriesCount = jumps;
}

} // namespace

// Holds one page with the data it shows. Tests share no state through the members, since init()
// sets all of them anew, but the default locale is global to the program and has to be put back by
// cleanup().
class TestGraphPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void chartAtStart();
    void germanAxisNumbers();
    void views_data();
    void views();
    void barsStandAtTheirJumps_data();
    void barsStandAtTheirJumps();
    void meanLinesAtZeroBeforeAnyStatistics();
    void linesNeverWidenTheRange();
    void noData_data();
    void noData();
    void switchesByClicks();
    void applySwitchesRunsNoHandler();
    void showHandler();
    void showHandlerBelowTenJumpsDoesNothing();
    void clearAndFillFromTheSeries();
    void cursor_data();
    void cursor();
    void cursorOutsideTheJumps();
    void newSeriesAfterAnotherViewIsContactFlight_data();
    void newSeriesAfterAnotherViewIsContactFlight();
    void cursorDrawnWhereItReads();
    void pictureShowsWhatTheChartDraws();

private:
    // Never returns null: an unknown name ends the whole test program, so callers use the result
    // unchecked.
    QAbstractSeries* series(const QString& name) const;
    // Null if the name belongs to a bar series, so callers must pass the name of a line.
    QLineSeries* line(const QString& name) const
    {
        return qobject_cast<QLineSeries*>(series(name));
    }
    QList<QPointF> plotted(const QString& name) const;
    QAction* action(const char* name) const;
    // Null if the chart has no axis on that side. The callers use the result unchecked.
    QValueAxis* axis(Qt::Alignment side) const;
    QLabel* label(const char* name) const;
    void clickItem(int row);
    void moveTo(double x, double y);
    void useCursorSeries();

    // The page works on these four objects and does not keep copies: tests change them after it is
    // built and see the effect, and clicks on the page show up here. They must outlive it, which
    // the order of declaration ensures, as members are destroyed from the last to the first.
    AppSettings m_settings;
    SeriesStore m_store;
    SeriesStatistics m_statistics;
    RecordingReport m_report;
    std::unique_ptr<GraphPage> m_page;
};

void TestGraphPage::init()
{
    // At this point no page exists, as cleanup() has removed the last one, so the data can be
    // replaced without a page looking on.
    m_settings = {};
    m_store = {};
    m_statistics = {};
    m_report = {};
    m_page = std::make_unique<GraphPage>(m_settings, m_store, m_statistics, m_report);
    // A fixed size gives the tests that compare pixels the same geometry in each run.
    m_page->resize(800, 640);
    // The chart is prepared before the switches are put into the check list, and both happen
    // before the page is shown.
    m_page->prepareAtStart();
    m_page->applySwitches();
    m_page->show();
    // Clicks, mouse moves and grabs need a window that is laid out and on the screen. If this
    // fails, the test function itself is not run.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestGraphPage::cleanup()
{
    // The page goes before its data is reset in the next init().
    m_page.reset();
    // Some tests set a German default. Left in place, it would turn an expected 0.75 of a later
    // test into 0,75. cleanup() also runs after a failed test, so this cannot be skipped.
    QLocale::setDefault(QLocale::c());
}

QAbstractSeries* TestGraphPage::series(const QString& name) const
{
    for (QAbstractSeries* s : m_page->chart()->series()) {
        if (s->objectName() == name)
            return s;
    }
    // qFatal does not return, which is why no return statement follows.
    qFatal("no series %s", qPrintable(name));
}

// Line points as they are; bars as (jump, value), value i - 1 of the set being jump i.
QList<QPointF> TestGraphPage::plotted(const QString& name) const
{
    QAbstractSeries* s = series(name);
    // The cast gives null for a bar series, which is how the two kinds are told apart.
    if (auto* l = qobject_cast<QLineSeries*>(s))
        return l->points();
    // What is not a line is taken for a bar series. The first set is read and any further one
    // would go unnoticed.
    const QBarSet* set = static_cast<QBarSeries*>(s)->barSets().constFirst();
    QList<QPointF> bars;
    for (int i = 0; i < set->count(); ++i)
        bars << QPointF(i + 1, set->at(i));
    return bars;
}

QAction* TestGraphPage::action(const char* name) const
{
    // The search goes through all levels below the page, so it does not matter which widget or
    // menu owns the action.
    auto* a = m_page->findChild<QAction*>(QLatin1String(name));
    Q_ASSERT(a);
    return a;
}

QValueAxis* TestGraphPage::axis(Qt::Alignment side) const
{
    // The chart hands out axes by orientation, which does not tell left from right, as both are
    // vertical. The alignment decides in the loop below.
    const auto axes =
        m_page->chart()->axes(side == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical);
    for (QAbstractAxis* a : axes) {
        if (a->alignment() == side)
            return static_cast<QValueAxis*>(a);
    }
    return nullptr;
}

QLabel* TestGraphPage::label(const char* name) const
{
    auto* l = m_page->findChild<QLabel*>(QLatin1String(name));
    Q_ASSERT(l);
    return l;
}

// A real click on the check box of item `row`.
void TestGraphPage::clickItem(int row)
{
    // The rows are 0 for the Y grid, 1 for the X grid, 2 for the means and 3 for the cursor. Y
    // comes before X, which is easy to mix up when a test is added.
    auto* list = m_page->findChild<QListWidget*>(QStringLiteral("CheckListBoxShowGraph"));
    const QRect rect = list->visualItemRect(list->item(row));
    // Asks the style where it draws the check box within the item. The option must announce a
    // check box and a text, as the list's own drawing does, or the style returns another rectangle
    // and the click lands beside the box, where it would not toggle anything.
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = rect;
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = list->item(row)->text();
    const QRect box =
        list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    // Item rectangles are in coordinates of the viewport, so the click must go there and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

// A real mouse move to the pixel of data point (x, y).
void TestGraphPage::moveTo(double x, double y)
{
    QChart* chart = m_page->chart();
    // Three steps lead from data to a pixel: chart item, scene, viewport. The contact line merely
    // stands for the pair of axes to convert with, so it serves for the bar views too, where it is
    // empty. The pixel is rounded to whole numbers, so the page may read a slightly different data
    // point than (x, y).
    const QPointF item = chart->mapToPosition(QPointF(x, y), line(DataSeries[2]));
    const QPoint pixel = m_page->chartView()->mapFromScene(chart->mapToScene(item));
    QTest::mouseMove(m_page->chartView()->viewport(), pixel);
}

// The state before any jump is drawn: everything the page ever shows is already in the chart,
// partly hidden or empty.
void TestGraphPage::chartAtStart()
{
    QChart* chart = m_page->chart();
    QCOMPARE(chart->title(), QStringLiteral("Kontaktzeit/Flugzeit"));
    QCOMPARE(m_page->CurrentGraphView(), qint32(LinieKoFl));

    // The chart's list order; the cursor lines come last, above everything.
    QStringList names;
    // Later series in this list are painted over earlier ones, so the order is part of the look.
    for (QAbstractSeries* s : chart->series())
        names << s->objectName();
    QCOMPARE(names, (QStringList{DataSeries[0], DataSeries[1], DataSeries[2], DataSeries[3],
                                 DataSeries[4], DataSeries[5], MeanLines[0], MeanLines[1],
                                 MeanLines[2], DataSeries[6], QStringLiteral("ChartGrafikLineCX"),
                                 QStringLiteral("ChartGrafikLineCY")}));
    // Mean and cursor lines exist from the start but are hidden until their switch is on.
    for (const QString& name :
         {MeanLines[0], MeanLines[1], MeanLines[2], QStringLiteral("ChartGrafikLineCX"),
          QStringLiteral("ChartGrafikLineCY")})
        QVERIFY2(!series(name)->isVisible(), qPrintable(name));

    QCOMPARE(line(DataSeries[2])->color(), QColor(0xFF, 0x00, 0x00));
    QCOMPARE(line(DataSeries[3])->color(), QColor(0x00, 0x80, 0xFF));
    QCOMPARE(line(DataSeries[4])->color(), QColor(0x00, 0xFF, 0x00));
    QCOMPARE(line(DataSeries[4])->pen().width(), 3);
    QVERIFY(line(DataSeries[4])->pointsVisible());
    // The colour of bars belongs to the bar set, not to the series, so it is read one level deeper
    // than for a line.
    QCOMPARE(static_cast<QBarSeries*>(series(DataSeries[0]))->barSets().constFirst()->color(),
             QColor(0xFF, 0x00, 0x00));
    QCOMPARE(static_cast<QBarSeries*>(series(DataSeries[1]))->barSets().constFirst()->color(),
             QColor(0x00, 0x80, 0xFF));
    QCOMPARE(static_cast<QBarSeries*>(series(DataSeries[5]))->barSets().constFirst()->color(),
             QColor(0xFF, 0x00, 0x00));
    QCOMPARE(static_cast<QBarSeries*>(series(DataSeries[6]))->barSets().constFirst()->color(),
             QColor(0x00, 0xFF, 0x00));
    // Each mean line has a darker shade of its quantity's colour, to be told from the data it
    // crosses.
    QCOMPARE(line(MeanLines[0])->pen().color(), QColor(0x80, 0x00, 0x00));
    QCOMPARE(line(MeanLines[1])->pen().color(), QColor(0x00, 0x00, 0xA0));
    QCOMPARE(line(MeanLines[2])->pen().color(), QColor(0x00, 0x80, 0x40));
    QCOMPARE(line(MeanLines[2])->pen().style(), Qt::DotLine);
    QCOMPARE(line(QStringLiteral("ChartGrafikLineCX"))->pen().color(), QColor(Qt::black));

    QCOMPARE(axis(Qt::AlignBottom)->titleText(), QStringLiteral("Sprung"));
    QCOMPARE(axis(Qt::AlignLeft)->titleText(), QStringLiteral("Zeit [s]"));
    QCOMPARE(axis(Qt::AlignRight)->titleText(), QStringLiteral("Höhe [m]"));
    // The right axis is in the chart, titled but hidden.
    QVERIFY(!axis(Qt::AlignRight)->isVisible());
    QVERIFY(!axis(Qt::AlignBottom)->isGridLineVisible());
    QVERIFY(!axis(Qt::AlignLeft)->isGridLineVisible());

    // Until the cursor has read a first jump, the labels show their own object names.
    QCOMPARE(label("LblKurve")->text(), QStringLiteral("LblKurve"));
    QCOMPARE(label("LblX")->text(), QStringLiteral("LblX"));
    QCOMPARE(label("LblY")->text(), QStringLiteral("LblY"));

    auto* menu = m_page->findChild<QMenu*>(QStringLiteral("PopupMenuSerieGrafik"));
    QVERIFY(menu);
    // Name and text are joined into one string, so a single comparison covers both and the order
    // of the entries.
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->objectName() + QLatin1Char('=') + a->text();
    QCOMPARE(entries, (QStringList{QStringLiteral("MenuItemBarKZeit=Bar - Kontaktzeit"),
                                   QStringLiteral("MenuItemBarFZeit=Bar - Flugzeit"),
                                   QStringLiteral("MenuItemBarHoehe=Bar - Höhe"),
                                   QStringLiteral("MenuItemLinieKoFl=Linie - Kontaktzeit/Flugzeit"),
                                   QStringLiteral("MenuItemLinieKoHo=Linie - Kontaktzeit/Höhe")}));

    // This order is what the row numbers passed to clickItem() rely on.
    auto* list = m_page->findChild<QListWidget*>(QStringLiteral("CheckListBoxShowGraph"));
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    QCOMPARE(
        items,
        (QStringList{QStringLiteral("Y-Gitter anzeigen"), QStringLiteral("X-Gitter anzeigen"),
                     QStringLiteral("Mittelwerte anzeigen"), QStringLiteral("Cursor anzeigen")}));
    // Two columns: the third item stands right of the first.
    QVERIFY(list->visualItemRect(list->item(2)).left() >
            list->visualItemRect(list->item(0)).right());
    QCOMPARE(list->visualItemRect(list->item(2)).top(), list->visualItemRect(list->item(0)).top());
}

void TestGraphPage::germanAxisNumbers()
{
    // The locale has to be set before the page is built. The page from init() was made under
    // another default, so a second one replaces it; it is not shown, as the chart's locale is all
    // that is read.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_page = std::make_unique<GraphPage>(m_settings, m_store, m_statistics, m_report);
    QVERIFY(m_page->chart()->localizeNumbers());
    // What the axis marks are written with: "0,25" and "1000", not "1.000".
    QCOMPARE(m_page->chart()->locale().toString(0.25, 'f', 2), QStringLiteral("0,25"));
    // A plain German locale groups thousands, so this fails if the chart is given one without the
    // grouping switched off.
    QCOMPARE(m_page->chart()->locale().toString(1000.0, 'f', 0), QStringLiteral("1000"));
}

void TestGraphPage::views_data()
{
    // The columns "filled" and "quantities" run in parallel: entry n of the second names the data
    // expected in series n of the first. Every data series not listed in "filled" must be empty,
    // and every mean line not listed in "activeMeans" hidden.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("means");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("view");
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<QList<int>>("quantities");
    QTest::addColumn<QStringList>("activeMeans");

    const QStringList noMeans;
    QTest::newRow("Linie KoFl") << QStringLiteral("MenuItemLinieKoFl") << true
                                << QStringLiteral("Kontaktzeit/Flugzeit") << int(LinieKoFl)
                                << QStringList{DataSeries[2], DataSeries[3]}
                                << QList<int>{Contact, Flight}
                                << QStringList{MeanLines[0], MeanLines[1]};
    QTest::newRow("Linie KoHo") << QStringLiteral("MenuItemLinieKoHo") << true
                                << QStringLiteral("Kontaktzeit/Höhe") << int(LinieKoHo)
                                << QStringList{DataSeries[2], DataSeries[4]}
                                << QList<int>{Contact, Height}
                                << QStringList{MeanLines[0], MeanLines[2]};
    QTest::newRow("Bar Höhe") << QStringLiteral("MenuItemBarHoehe") << true
                              << QStringLiteral("Höhe") << int(BarHoehe)
                              << QStringList{DataSeries[6]} << QList<int>{Height}
                              << QStringList{MeanLines[2]};
    QTest::newRow("Bar Flugzeit") << QStringLiteral("MenuItemBarFZeit") << true
                                  << QStringLiteral("Flugzeit") << int(BarFZeit)
                                  << QStringList{DataSeries[1]} << QList<int>{Flight}
                                  << QStringList{MeanLines[1]};
    QTest::newRow("Bar Kontaktzeit")
        << QStringLiteral("MenuItemBarKZeit") << true << QStringLiteral("Kontaktzeit")
        << int(BarKZeit) << QStringList{DataSeries[0]} << QList<int>{Contact}
        << QStringList{MeanLines[0]};
    // The same views with the switch off: the data is the same, but no mean line may show.
    QTest::newRow("Bar Höhe, no means")
        << QStringLiteral("MenuItemBarHoehe") << false << QStringLiteral("Höhe") << int(BarHoehe)
        << QStringList{DataSeries[6]} << QList<int>{Height} << noMeans;
    QTest::newRow("Linie KoHo, no means")
        << QStringLiteral("MenuItemLinieKoHo") << false << QStringLiteral("Kontaktzeit/Höhe")
        << int(LinieKoHo) << QStringList{DataSeries[2], DataSeries[4]}
        << QList<int>{Contact, Height} << noMeans;
}

void TestGraphPage::views()
{
    QFETCH(QString, action);
    QFETCH(bool, means);
    QFETCH(QString, title);
    QFETCH(int, view);
    QFETCH(QStringList, filled);
    QFETCH(QList<int>, quantities);
    QFETCH(QStringList, activeMeans);

    fill(m_store, 12);
    // Means of some earlier evaluation: the views take them as they are.
    m_statistics.Contact.Mean = 0.2125L;
    // The three means are made up and differ from the real ones of the series, the height's being
    // 26.5 and not 26.25. A view that worked out the statistics itself would therefore show.
    m_statistics.Flight.Mean = 0.4375L;
    m_statistics.Height.Mean = 26.25L;
    m_settings.SerieZeigeMW = means;
    // Start from another view with every mean line active.
    m_settings.SerieZeigeMW = true;
    // Two views are drawn beforehand so that the chart holds data and a mean line of another view,
    // which the view under test has to clear away.
    m_page->MenuItemLinieKoFlClick();
    m_page->MenuItemBarHoeheClick();
    // The row's value is set after the preparation. For the rows without means the height's mean
    // line is visible at this point and the view must hide it again.
    m_settings.SerieZeigeMW = means;

    m_page->findChild<QAction*>(action)->trigger();

    QCOMPARE(m_page->chart()->title(), title);
    QCOMPARE(m_page->CurrentGraphView(), qint32(view));
    for (const QString& name : DataSeries) {
        // An index of -1 means that this view leaves the series empty.
        const int index = filled.indexOf(name);
        const QList<QPointF> points = plotted(name);
        if (index < 0) {
            QVERIFY2(points.isEmpty(), qPrintable(name));
            continue;
        }
        QCOMPARE(points.size(), 12);
        // The store's arrays start at jump 1, the plotted points at index 0, hence i - 1 in the
        // comparison. The x value must be the jump number itself.
        const auto& values = quantities[index] == Contact  ? m_store.SeriesContact
                             : quantities[index] == Flight ? m_store.SeriesFlight
                                                           : m_store.SeriesHeight;
        for (int i = 1; i <= 12; ++i)
            QCOMPARE(points[i - 1], QPointF(i, double(values[i])));
    }

    const double positions[3] = {0.2125, 0.4375, 26.25};
    const QValueAxis* x = axis(Qt::AlignBottom);
    // The shape is checked for hidden lines too: two points at one height, from the left to the
    // right end of the axis. The height itself is compared for visible lines only.
    for (int m = 0; m < 3; ++m) {
        QLineSeries* mean = line(MeanLines[m]);
        QCOMPARE(mean->isVisible(), activeMeans.contains(MeanLines[m]));
        if (mean->isVisible())
            QCOMPARE(mean->at(0).y(), positions[m]);
        QCOMPARE(mean->count(), 2);
        QCOMPARE(mean->at(0).x(), x->min());
        QCOMPARE(mean->at(1).x(), x->max());
        QCOMPARE(mean->at(1).y(), mean->at(0).y());
    }

    // Every jump inside the plot, and the data inside the value range.
    QVERIFY(x->min() < 1 && x->max() > 12);
    const QValueAxis* y = axis(Qt::AlignLeft);
    // The limits count as inside, since a value may lie exactly on the end of the axis.
    for (const QString& name : filled) {
        for (const QPointF& p : plotted(name))
            QVERIFY(p.y() >= y->min() && p.y() <= y->max());
    }
    QVERIFY(m_report.messages.isEmpty());
}

void TestGraphPage::barsStandAtTheirJumps_data()
{
    // The colour is that of the bar set as chartAtStart() checks it. It is how a pixel is
    // recognised as part of a bar.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("bars");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("Kontaktzeit") << QStringLiteral("MenuItemBarKZeit") << DataSeries[0]
                                 << QColor(0xFF, 0x00, 0x00);
    QTest::newRow("Flugzeit") << QStringLiteral("MenuItemBarFZeit") << DataSeries[1]
                              << QColor(0x00, 0x80, 0xFF);
    QTest::newRow("Höhe") << QStringLiteral("MenuItemBarHoehe") << DataSeries[6]
                          << QColor(0x00, 0xFF, 0x00);
}

// The drawn picture: each bar covers its jump number, 80 % of a jump wide,
// from 0 up to its value.
void TestGraphPage::barsStandAtTheirJumps()
{
    QFETCH(QString, action);
    QFETCH(QString, bars);
    QFETCH(QColor, colour);
    fill(m_store, 12);
    // Every other bar at half height, so that a bar one jump off shows.
    for (int i = 2; i <= 12; i += 2) {
        // The height of jump 2 drops from 22 to 11 while jump 3 keeps 23, so neighbours differ
        // clearly.
        m_store.SeriesContact[i] /= 2;
        m_store.SeriesFlight[i] /= 2;
        m_store.SeriesHeight[i] /= 2;
    }
    // The view takes its values from the store when it is triggered, so the halving has to come
    // first.
    m_page->findChild<QAction*>(action)->trigger();
    // Lets pending layout and axis updates through before the picture is grabbed, since the pixels
    // below are computed from the final axes.
    QCoreApplication::processEvents();
    const QImage image = m_page->chartView()->grab().toImage();
    const QList<QPointF> points = plotted(bars);
    QCOMPARE(points.size(), 12);
    // True if the pixel at the data point has exactly the bar's colour. Pixels at an edge may be
    // mixed, so the points tested keep away from the edges.
    const auto drawn = [&](double x, double y) {
        const QPointF item = m_page->chart()->mapToPosition(QPointF(x, y), line(DataSeries[2]));
        return image.pixelColor(
                   m_page->chartView()->mapFromScene(m_page->chart()->mapToScene(item))) == colour;
    };
    for (const QPointF& bar : points) {
        const double jump = bar.x(), top = bar.y();
        // A bar reaches 0.4 to each side of its jump, so 0.3 is inside. The points at 5 % of the
        // height show that it starts at 0.
        for (const double dx : {-0.3, 0.0, 0.3}) {
            QVERIFY2(drawn(jump + dx, top * 0.5), qPrintable(QString::number(jump + dx)));
            QVERIFY(drawn(jump + dx, top * 0.05));
        }
        // The gap between bars runs from 0.4 to 0.6 beside the jump; 0.47 lies in it on both
        // sides.
        QVERIFY2(!drawn(jump - 0.47, top * 0.5), qPrintable(QString::number(jump)));
        QVERIFY(!drawn(jump + 0.47, top * 0.5));
        // Halfway between the bar's top and the end of the axis nothing may be drawn, which a bar
        // that is too tall would break.
        QVERIFY(!drawn(jump, top + (axis(Qt::AlignLeft)->max() - top) * 0.5));
    }
}

void TestGraphPage::meanLinesAtZeroBeforeAnyStatistics()
{
    // Five jumps are fewer than the page needs to evaluate a series on being shown, but enough to
    // draw a view.
    fill(m_store, 5);
    m_settings.SerieZeigeMW = true;
    action("MenuItemLinieKoHo")->trigger();
    QVERIFY(line(MeanLines[0])->isVisible());
    QVERIFY(!line(MeanLines[1])->isVisible());
    QVERIFY(line(MeanLines[2])->isVisible());
    // Triggering a view does not work out statistics, so the lines stand at the 0 of the untouched
    // means.
    QCOMPARE(line(MeanLines[0])->at(0).y(), 0.0);
    QCOMPARE(line(MeanLines[2])->at(0).y(), 0.0);
    QCOMPARE(plotted(DataSeries[2]).size(), 5);
    QCOMPARE(plotted(DataSeries[4]).size(), 5);
}

void TestGraphPage::linesNeverWidenTheRange()
{
    fill(m_store, 12);
    m_settings.SerieZeigeMW = true;
    // Far above the heights of 21 to 32 cm, so an axis that took the mean line into account would
    // reach to 1000.
    m_statistics.Height.Mean = 1000;
    action("MenuItemBarHoehe")->trigger();
    QVERIFY(line(MeanLines[2])->isVisible());
    QCOMPARE(line(MeanLines[2])->at(0).y(), 1000.0);
    QVERIFY(axis(Qt::AlignLeft)->max() < 100);
    QCOMPARE(axis(Qt::AlignLeft)->min(), 0.0); // bars stand on 0
    // The vertical cursor line spans exactly the value range.
    const QLineSeries* cy = line(QStringLiteral("ChartGrafikLineCY"));
    QCOMPARE(cy->at(0).y(), axis(Qt::AlignLeft)->min());
    QCOMPARE(cy->at(1).y(), axis(Qt::AlignLeft)->max());
}

void TestGraphPage::noData_data()
{
    QTest::addColumn<int>("count");
    // A count below 0 has to be handled like an empty series.
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
}

void TestGraphPage::noData()
{
    QFETCH(int, count);
    fill(m_store, 12);
    // A view is drawn while there is data, so that there is something for the refused view to
    // leave alone.
    action("MenuItemBarKZeit")->trigger();
    m_store.SeriesCount = count;

    action("MenuItemLinieKoHo")->trigger();
    // The request is turned down before anything changes: title, current view and bars stay those
    // of the contact time.
    QCOMPARE(m_report.messages, QStringList{QStringLiteral("Keine Daten vorhanden ...")});
    QCOMPARE(m_page->chart()->title(), QStringLiteral("Kontaktzeit"));
    QCOMPARE(m_page->CurrentGraphView(), qint32(BarKZeit));
    QCOMPARE(plotted(DataSeries[0]).size(), 12);
    QVERIFY(plotted(DataSeries[2]).isEmpty());

    // Ticking "Mittelwerte anzeigen" asks for the current view again.
    clickItem(2);
    // The setting is taken over although the redraw it asks for is refused with a second message,
    // so no mean line appears.
    QVERIFY(m_settings.SerieZeigeMW);
    QCOMPARE(m_report.messages.size(), 2);
    QVERIFY(!line(MeanLines[0])->isVisible());
    QCOMPARE(plotted(DataSeries[0]).size(), 12);
}

void TestGraphPage::switchesByClicks()
{
    fill(m_store, 12);
    QVERIFY(!axis(Qt::AlignBottom)->isGridLineVisible());

    // The X grid consists of the lines belonging to the bottom axis, the Y grid of those belonging
    // to the left one. Each click must change its own axis and leave the other as it is.
    clickItem(1);
    QVERIFY(m_settings.SerieZeigeXGitter);
    QVERIFY(axis(Qt::AlignBottom)->isGridLineVisible());
    QVERIFY(!axis(Qt::AlignLeft)->isGridLineVisible());
    clickItem(1);
    QVERIFY(!m_settings.SerieZeigeXGitter);
    QVERIFY(!axis(Qt::AlignBottom)->isGridLineVisible());

    clickItem(0);
    QVERIFY(m_settings.SerieZeigeYGitter);
    QVERIFY(axis(Qt::AlignLeft)->isGridLineVisible());
    QVERIFY(!axis(Qt::AlignBottom)->isGridLineVisible());

    // Means: the current view is drawn again with its mean lines.
    clickItem(2);
    QVERIFY(m_settings.SerieZeigeMW);
    QVERIFY(line(MeanLines[0])->isVisible());
    QVERIFY(line(MeanLines[1])->isVisible());
    // No view was triggered before in this test. The contact/flight view is the current one from
    // the start, so the tick draws it with its 12 points.
    QCOMPARE(plotted(DataSeries[2]).size(), 12);
    clickItem(2);
    QVERIFY(!m_settings.SerieZeigeMW);
    QVERIFY(!line(MeanLines[0])->isVisible());

    // Cursor: only the switch; the lines follow at the next mouse move.
    clickItem(3);
    QVERIFY(m_settings.SerieZeigeCursor);
    // Right after the tick the mouse has not moved, so there is no jump to point at.
    QVERIFY(!line(QStringLiteral("ChartGrafikLineCX"))->isVisible());
    moveTo(4, 0.3);
    QVERIFY(line(QStringLiteral("ChartGrafikLineCX"))->isVisible());
    QVERIFY(line(QStringLiteral("ChartGrafikLineCY"))->isVisible());
    QVERIFY(m_report.messages.isEmpty());

    // The switches reach the settings file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Plenvik.INI"));
    QString error;
    QVERIFY2(WriteSettings(m_settings, &error, file), qPrintable(error));
    AppSettings read;
    // Set to the opposite of what was saved, so that the false below must come from the file and
    // cannot be a value that was never read.
    read.SerieZeigeXGitter = true;
    QVERIFY2(ReadSettings(read, &error, file), qPrintable(error));
    QCOMPARE(read.SerieZeigeYGitter, true);
    QCOMPARE(read.SerieZeigeXGitter, false);
    QCOMPARE(read.SerieZeigeMW, false);
    QCOMPARE(read.SerieZeigeCursor, true);
}

void TestGraphPage::applySwitchesRunsNoHandler()
{
    // With no jumps, a redraw from "Mittelwerte anzeigen" would report a message.
    m_settings.SerieZeigeYGitter = m_settings.SerieZeigeXGitter = true;
    m_settings.SerieZeigeMW = m_settings.SerieZeigeCursor = true;
    // Puts the settings into the check boxes without running what a click would run: no redraw and
    // so no message, and no grid switched on. The grids follow when the page is shown or a box is
    // clicked.
    m_page->applySwitches();

    auto* list = m_page->findChild<QListWidget*>(QStringLiteral("CheckListBoxShowGraph"));
    for (int row = 0; row < 4; ++row)
        QCOMPARE(list->item(row)->checkState(), Qt::Checked);
    QVERIFY(m_report.messages.isEmpty());
    QVERIFY(!axis(Qt::AlignBottom)->isGridLineVisible());
    QVERIFY(!axis(Qt::AlignLeft)->isGridLineVisible());

    // The way back: unticking by the program must reach row 1 alone and must not write anything
    // into the settings.
    m_settings.SerieZeigeXGitter = false;
    m_page->applySwitches();
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    QVERIFY(!m_settings.SerieZeigeXGitter);

    // A click afterwards is handled again.
    clickItem(1);
    // The box was unticked, so one click turns the setting on. This fails if the page stays deaf
    // to changes after applySwitches().
    QVERIFY(m_settings.SerieZeigeXGitter);
    QVERIFY(axis(Qt::AlignBottom)->isGridLineVisible());
}

void TestGraphPage::showHandler()
{
    fill(m_store, 12);
    m_settings.SerieZeigeMW = true;
    // Draws the view with means while the statistics are still empty, so that the line's later
    // jump from 0 to 26.5 can only come from showing the page.
    action("MenuItemBarHoehe")->trigger();
    QCOMPARE(line(MeanLines[2])->at(0).y(), 0.0); // no statistics yet

    // Showing the page evaluates the series and moves the mean line.
    m_settings.SerieZeigeXGitter = true;
    m_page->TabSheetGrafikShow();
    // The heights run evenly from 21 to 32, so their mean is (21 + 32) / 2 = 26.5.
    QCOMPARE(m_statistics.Height.Mean, 26.5L);
    QCOMPARE(line(MeanLines[2])->at(0).y(), 26.5);
    QVERIFY(axis(Qt::AlignBottom)->isGridLineVisible());
    QVERIFY(!axis(Qt::AlignLeft)->isGridLineVisible());
    QVERIFY(!line(QStringLiteral("ChartGrafikLineCX"))->isVisible());

    // A switch that is off leaves its grid as it is.
    m_settings.SerieZeigeXGitter = false;
    m_settings.SerieZeigeCursor = true;
    m_page->TabSheetGrafikShow();
    // Showing the page turns a grid on if its switch is on, but never off: the X grid from the
    // call before is still there.
    QVERIFY(axis(Qt::AlignBottom)->isGridLineVisible());
    QVERIFY(line(QStringLiteral("ChartGrafikLineCX"))->isVisible());
    QVERIFY(line(QStringLiteral("ChartGrafikLineCY"))->isVisible());

    // Without means the chart keeps what the series end put into it: contact and
    // flight lines, under their own title and as the current view.
    m_settings.SerieZeigeMW = false;
    // The store is replaced and the chart cleared and filled point by point, while the view drawn
    // last was the height bars.
    fill(m_store, 14);
    m_page->ClearChartGrafik();
    for (int i = 1; i <= 14; ++i)
        m_page->addContactFlightPoint(i, double(m_store.SeriesContact[i]),
                                      double(m_store.SeriesFlight[i]));
    m_page->TabSheetGrafikShow();
    // The series is evaluated even with the means switched off: 21 to 34 gives 27.5.
    QCOMPARE(m_statistics.Height.Mean, 27.5L);
    QCOMPARE(m_page->chart()->title(), QStringLiteral("Kontaktzeit/Flugzeit"));
    QCOMPARE(m_page->CurrentGraphView(), qint32(LinieKoFl));
    QCOMPARE(plotted(DataSeries[2]).size(), 14);
    QCOMPARE(plotted(DataSeries[3]).size(), 14);
    // A redraw of the former view would have filled the height bars again.
    QVERIFY(plotted(DataSeries[6]).isEmpty());
    // Clearing put the line at 0, and without the means switch nothing moves it to the new mean.
    QCOMPARE(line(MeanLines[2])->at(0).y(), 0.0);
}

void TestGraphPage::showHandlerBelowTenJumpsDoesNothing()
{
    // Nine is the largest number of jumps that is still too few.
    fill(m_store, 9);
    // With every switch on, each thing the handler could do would be visible. The checks below go
    // through statistics, grids, cursor, means, data and messages.
    m_settings.SerieZeigeMW = m_settings.SerieZeigeXGitter = m_settings.SerieZeigeYGitter = true;
    m_settings.SerieZeigeCursor = true;
    m_page->TabSheetGrafikShow();
    QCOMPARE(m_statistics == SeriesStatistics{}, true);
    QVERIFY(!axis(Qt::AlignBottom)->isGridLineVisible());
    QVERIFY(!axis(Qt::AlignLeft)->isGridLineVisible());
    QVERIFY(!line(QStringLiteral("ChartGrafikLineCX"))->isVisible());
    QVERIFY(!line(MeanLines[0])->isVisible());
    QVERIFY(plotted(DataSeries[2]).isEmpty());
    QVERIFY(m_report.messages.isEmpty());
}

void TestGraphPage::clearAndFillFromTheSeries()
{
    fill(m_store, 12);
    m_settings.SerieZeigeMW = m_settings.SerieZeigeCursor = true;
    m_statistics.Contact.Mean = 0.21L;
    m_statistics.Flight.Mean = 0.41L;
    action("MenuItemLinieKoFl")->trigger();
    // Moves onto the flight point of jump 3, so that the cursor lines stand somewhere other than 0
    // before the chart is cleared.
    moveTo(3, double(m_store.SeriesFlight[3]));
    QCOMPARE(label("LblX")->text(), QStringLiteral("3"));
    QCOMPARE(line(QStringLiteral("ChartGrafikLineCY"))->at(0).x(), 3.0);

    // Clearing empties the data series and takes mean and cursor lines back to 0, but does not
    // hide them.
    m_page->ClearChartGrafik();
    for (const QString& name : DataSeries)
        QVERIFY2(plotted(name).isEmpty(), qPrintable(name));
    for (const QString& name : {MeanLines[0], MeanLines[1], QStringLiteral("ChartGrafikLineCX")})
        QCOMPARE(line(name)->at(0).y(), 0.0);
    QCOMPARE(line(QStringLiteral("ChartGrafikLineCY"))->at(0).x(), 0.0);
    // Whether a line is active stays as it was.
    QVERIFY(line(MeanLines[0])->isVisible());
    QVERIFY(line(MeanLines[1])->isVisible());
    QVERIFY(!line(MeanLines[2])->isVisible());
    QVERIFY(line(QStringLiteral("ChartGrafikLineCX"))->isVisible());

    m_page->addContactFlightPoint(1, 0.25, 0.5);
    m_page->addContactFlightPoint(2, 0.3, 0.45);
    QCoreApplication::processEvents(); // the points reach the lines in one go
    // Both lines receive their points in the order they were added. Until the event loop has run
    // they may still be missing.
    QCOMPARE(plotted(DataSeries[2]), (QList<QPointF>{{1, 0.25}, {2, 0.3}}));
    QCOMPARE(plotted(DataSeries[3]), (QList<QPointF>{{1, 0.5}, {2, 0.45}}));
    QVERIFY(plotted(DataSeries[4]).isEmpty());
    // The axes follow the points.
    QVERIFY(axis(Qt::AlignBottom)->max() > 2 && axis(Qt::AlignBottom)->min() < 1);
    // The value range must take in the lowest contact, 0.25, and the highest flight, 0.5.
    QVERIFY(axis(Qt::AlignLeft)->min() <= 0.25 && axis(Qt::AlignLeft)->max() >= 0.5);
}

// Jumps 1..12 with every value inside 0.05..0.95, so that the value axis
// runs from 0 to 1; with the plot area fixed at 40 pixels per jump and 400
// pixels for the value range, the pixels of x = 6.5 and y = 0.5 convert back
// exactly. Jump 6: contact 0.25, flight and height 0.75; jump 3: contact 0.2345678.
void TestGraphPage::useCursorSeries()
{
    fill(m_store, 12);
    // Heights equal to the flight times bring the contact/height view onto the same axis from 0 to
    // 1. With 20 cm and more it would have a quite different range.
    for (int i = 1; i <= 12; ++i)
        m_store.SeriesHeight[i] = m_store.SeriesFlight[i];
    // The lowest and, in the next line, the highest value of the series, which fix the range of
    // the value axis.
    m_store.SeriesContact[1] = 0.05L;
    m_store.SeriesFlight[2] = m_store.SeriesHeight[2] = 0.95L;
    m_store.SeriesContact[3] = 0.2345678L;
    // Contact and flight of jump 6 lie at equal distance from 0.5, which gives the cursor a tie to
    // decide.
    m_store.SeriesContact[6] = 0.25L;
    m_store.SeriesFlight[6] = m_store.SeriesHeight[6] = 0.75L;
    // 480 pixels over a width of 12 jumps make 40 per jump. The value 0.5 lies at 40 + 200 = 240,
    // a whole pixel, so rounding to pixels does not shift it.
    m_page->chart()->setPlotArea(QRectF(80, 40, 480, 400));
}

void TestGraphPage::cursor_data()
{
    // Each row gives a view, the point moved to and what the labels must then read. An x halfway
    // between jumps goes to the even one: 6.5 to 6, 7.5 to 8, 2.5 to 2.
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("german");
    QTest::addColumn<QString>("kurve");
    QTest::addColumn<int>("jump");
    QTest::addColumn<QString>("text");

    const QString k = QStringLiteral("Kontaktzeit"), f = QStringLiteral("Flugzeit"),
                  h = QStringLiteral("Höhe");
    QTest::newRow("KoFl tie goes to the flight, 6.5 to 6")
        << QStringLiteral("MenuItemLinieKoFl") << 6.5 << 0.5 << false << f << 6
        << QStringLiteral("0.75");
    // At 0.49 the contact of 0.25 is 0.24 away and the flight of 0.75 is 0.26 away, so the contact
    // wins by a hair.
    QTest::newRow("KoFl nearer the contact") << QStringLiteral("MenuItemLinieKoFl") << 6.0 << 0.49
                                             << false << k << 6 << QStringLiteral("0.25");
    QTest::newRow("KoFl 7.5 to 8") << QStringLiteral("MenuItemLinieKoFl") << 7.5 << 0.5 << false
                                   << f << 8 << QStringLiteral("0.416");
    QTest::newRow("KoHo tie goes to the height")
        << QStringLiteral("MenuItemLinieKoHo") << 6.5 << 0.5 << false << h << 6
        << QStringLiteral("0.75");
    // The value is shown with all its digits and not rounded as on the athlete's display.
    QTest::newRow("all digits") << QStringLiteral("MenuItemLinieKoFl") << 3.0 << 0.25 << false << k
                                << 3 << QStringLiteral("0.2345678");
    QTest::newRow("all digits, German") << QStringLiteral("MenuItemLinieKoFl") << 3.0 << 0.25
                                        << true << k << 3 << QStringLiteral("0,2345678");
    QTest::newRow("Bar Kontaktzeit, 2.5 to 2") << QStringLiteral("MenuItemBarKZeit") << 2.5 << 0.1
                                               << false << k << 2 << QStringLiteral("0.204");
    // A bar view has a single curve, so the height of the mouse does not matter: y = 0 still reads
    // the flight time, 0.4 + 12 / 500 = 0.424.
    QTest::newRow("Bar Flugzeit") << QStringLiteral("MenuItemBarFZeit") << 11.7 << 0.0 << false << f
                                  << 12 << QStringLiteral("0.424");
    QTest::newRow("Bar Höhe") << QStringLiteral("MenuItemBarHoehe") << 5.2 << 0.7 << true << h << 5
                              << QStringLiteral("0,41");
}

void TestGraphPage::cursor()
{
    QFETCH(QString, action);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, german);
    QFETCH(QString, kurve);
    QFETCH(int, jump);
    QFETCH(QString, text);
    // The page exists already, so the rows in German also show that the label follows the locale
    // in force at the time of the move.
    if (german)
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // The values must be in the store before the view is triggered, as the view draws what it
    // finds there.
    useCursorSeries();
    m_settings.SerieZeigeCursor = true;
    m_page->findChild<QAction*>(action)->trigger();
    QCoreApplication::processEvents();
    // The bar views are left out because their range may differ: the contact times alone end at
    // 0.25.
    if (action.startsWith(QLatin1String("MenuItemLinie"))) {
        QCOMPARE(axis(Qt::AlignLeft)->min(), 0.0);
        QCOMPARE(axis(Qt::AlignLeft)->max(), 1.0);
    }
    // The pixel converts back to exactly the data point.
    QChart* chart = m_page->chart();
    const QPointF item = chart->mapToPosition(QPointF(x, y), line(DataSeries[2]));
    // Checks the test's own ground: if the rounded pixel did not lead back to x exactly, a row at
    // 6.5 would no longer test a tie.
    QCOMPARE(chart->mapToValue(item.toPoint(), line(DataSeries[2])).x(), x);

    moveTo(x, y);
    QCOMPARE(label("LblKurve")->text(), kurve);
    QCOMPARE(label("LblX")->text(), QString::number(jump));
    QCOMPARE(label("LblY")->text(), text);
    const QLineSeries* cx = line(QStringLiteral("ChartGrafikLineCX"));
    const QLineSeries* cy = line(QStringLiteral("ChartGrafikLineCY"));
    QVERIFY(cx->isVisible() && cy->isVisible());
    // The cross-hair snaps to the jump and its value and does not follow the mouse: at 6.5 the
    // vertical line stands at 6.
    QCOMPARE(cy->at(0).x(), double(jump));
    QCOMPARE(cy->at(1).x(), double(jump));
    // The label's text is read back in the current locale, so line and label are shown to agree,
    // with a decimal comma as well.
    QCOMPARE(cx->at(0).y(), QLocale().toDouble(text));
    QCOMPARE(cx->at(0).x(), axis(Qt::AlignBottom)->min());
    QCOMPARE(cx->at(1).x(), axis(Qt::AlignBottom)->max());

    // The switch decides at every move whether the lines are drawn.
    m_settings.SerieZeigeCursor = false;
    // A quarter to the right still rounds to the same jump. The lines go, but the label must go on
    // showing that jump.
    moveTo(jump + 0.25, y);
    QVERIFY(!cx->isVisible() && !cy->isVisible());
    QCOMPARE(label("LblX")->text(), QString::number(jump));
}

void TestGraphPage::newSeriesAfterAnotherViewIsContactFlight_data()
{
    // The views other than contact/flight, as that one is the result expected afterwards and would
    // prove nothing.
    QTest::addColumn<QString>("action");
    for (const char* name :
         {"MenuItemBarHoehe", "MenuItemBarFZeit", "MenuItemBarKZeit", "MenuItemLinieKoHo"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A measured or loaded series redraws the chart with its contact and flight
// lines: title, view and cursor follow those lines, not the view drawn before.
void TestGraphPage::newSeriesAfterAnotherViewIsContactFlight()
{
    QFETCH(QString, action);
    useCursorSeries();
    m_settings.SerieZeigeCursor = true;
    m_page->findChild<QAction*>(action)->trigger();
    QCoreApplication::processEvents();
    // Makes sure the test starts from another view; otherwise the checks below would hold without
    // any change.
    QVERIFY(m_page->CurrentGraphView() != LinieKoFl);

    // Clearing first and then adding point by point is the order in which a new series reaches the
    // chart.
    m_page->ClearChartGrafik();
    for (int i = 1; i <= 12; ++i)
        m_page->addContactFlightPoint(i, double(m_store.SeriesContact[i]),
                                      double(m_store.SeriesFlight[i]));
    QCoreApplication::processEvents();
    QCOMPARE(m_page->CurrentGraphView(), qint32(LinieKoFl));
    QCOMPARE(m_page->chart()->title(), QStringLiteral("Kontaktzeit/Flugzeit"));
    QCOMPARE(axis(Qt::AlignLeft)->titleText(), QStringLiteral("Zeit [s]"));
    for (const QString& name :
         {DataSeries[0], DataSeries[1], DataSeries[4], DataSeries[5], DataSeries[6]})
        QVERIFY2(plotted(name).isEmpty(), qPrintable(name));
    m_page->chart()->setPlotArea(QRectF(80, 40, 480, 400));
    // Jump 6 has flight 0.75 and contact 0.25. Reading each of them near its own line shows that
    // the cursor chooses between these two curves again and not among those of the former view.
    moveTo(6.0, 0.74);
    QCOMPARE(label("LblKurve")->text(), QStringLiteral("Flugzeit"));
    QCOMPARE(label("LblY")->text(), QStringLiteral("0.75"));
    moveTo(6.0, 0.26);
    QCOMPARE(label("LblKurve")->text(), QStringLiteral("Kontaktzeit"));
    QCOMPARE(label("LblY")->text(), QStringLiteral("0.25"));
}

void TestGraphPage::cursorOutsideTheJumps()
{
    useCursorSeries();
    m_settings.SerieZeigeCursor = true;
    action("MenuItemLinieKoFl")->trigger();
    QCoreApplication::processEvents();

    // Gives the cursor a known reading at jump 4, which each of the moves below has to leave
    // untouched.
    moveTo(4, double(m_store.SeriesFlight[4]));
    QCOMPARE(label("LblX")->text(), QStringLiteral("4"));
    const QString kurve = label("LblKurve")->text(), y = label("LblY")->text();
    const QPointF cxAt = line(QStringLiteral("ChartGrafikLineCX"))->at(0);

    // Left of jump 1 (0.5 rounds to 0), right of jump 12, and far out in the chart's margins.
    for (const QPointF& p :
         {QPointF(0.5, 0.5), QPointF(12.6, 0.5), QPointF(-1.5, 0.3), QPointF(14, 2)}) {
        // 12.6 rounds to 13, past the last jump. The last two points lie beyond the axes, so the
        // mouse is outside the plot area. In each case labels and cross-hair keep their last
        // reading.
        moveTo(p.x(), p.y());
        QCOMPARE(label("LblKurve")->text(), kurve);
        QCOMPARE(label("LblX")->text(), QStringLiteral("4"));
        QCOMPARE(label("LblY")->text(), y);
        QCOMPARE(line(QStringLiteral("ChartGrafikLineCX"))->at(0), cxAt);
        QCOMPARE(line(QStringLiteral("ChartGrafikLineCY"))->at(0).x(), 4.0);
    }

    // An empty series: the cursor reads nothing at all.
    m_store.SeriesCount = 0;
    // The curves are still drawn, but the count in the store is asked at each move, so the move is
    // ignored and the lines stay visible where they were.
    moveTo(4, 0.5);
    QCOMPARE(label("LblX")->text(), QStringLiteral("4"));
    QVERIFY(line(QStringLiteral("ChartGrafikLineCX"))->isVisible());
}

// The picture after moves: the cross-hair stands where the cursor reads, and
// nothing of it stays behind where it stood before.
void TestGraphPage::cursorDrawnWhereItReads()
{
    useCursorSeries();
    m_settings.SerieZeigeCursor = true;
    action("MenuItemLinieKoFl")->trigger();
    QCoreApplication::processEvents();
    QChart* chart = m_page->chart();
    // The same conversion as in moveTo(), here used to find where to look in the grabbed image.
    const auto pixel = [&](double x, double y) {
        const QPointF item = chart->mapToPosition(QPointF(x, y), line(DataSeries[2]));
        return m_page->chartView()->mapFromScene(chart->mapToScene(item));
    };
    // Darkest pixel around `at`: the 1-pixel black lines are smoothed over
    // two pixels; the plot area is white where no series runs.
    const auto dark = [](const QImage& image, const QPoint& at) {
        int darkest = 255;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy)
                darkest = std::min(darkest, qGray(image.pixel(at + QPoint(dx, dy))));
        }
        // A black line spread evenly over two pixels on white leaves each at a grey of about 128,
        // well under the limit, while an untouched white pixel has 255.
        return darkest < 160;
    };
    // Below every value (all lie in 0.05..0.95) and left of jump 1 no series runs.
    const double below = 0.015, left = 0.6;

    moveTo(3, 0.2345678);
    QCOMPARE(label("LblX")->text(), QStringLiteral("3"));
    QImage image = m_page->chartView()->grab().toImage();
    // The vertical line is looked for under the curves and the horizontal one left of them, where
    // nothing else could darken the picture.
    QVERIFY(dark(image, pixel(3, below)));
    QVERIFY(dark(image, pixel(left, 0.2345678)));
    // The place where the next move puts the line is still light, so the later check there proves
    // that the line has moved.
    QVERIFY(!dark(image, pixel(8, below)));

    moveTo(8, double(m_store.SeriesFlight[8]));
    QCOMPARE(label("LblX")->text(), QStringLiteral("8"));
    QCoreApplication::processEvents();
    image = m_page->chartView()->grab().toImage();
    QVERIFY(dark(image, pixel(8, below)));
    QVERIFY(dark(image, pixel(left, double(m_store.SeriesFlight[8]))));
    // Both parts of the old cross-hair must be gone, which fails if the view repaints just the new
    // place.
    QVERIFY(!dark(image, pixel(3, below)));
    QVERIFY(!dark(image, pixel(left, 0.2345678)));

    // Switched off: the lines go at the next move.
    m_settings.SerieZeigeCursor = false;
    moveTo(5, 0.5);
    image = m_page->chartView()->grab().toImage();
    // Neither the jump moved to nor the one the lines last stood at may show anything.
    QVERIFY(!dark(image, pixel(5, below)));
    QVERIFY(!dark(image, pixel(8, below)));
}

// The view paints from its picture exactly what Qt Charts draws: after a
// new view (the whole picture taken) and after a change of a few pixels,
// which renews only that part of the picture.
void TestGraphPage::pictureShowsWhatTheChartDraws()
{
    fill(m_store, 30);
    // The page hands out its view as the base class. The cast reaches the function that discards
    // the stored picture.
    auto* view = qobject_cast<GraphChartView*>(m_page->chartView());
    QVERIFY(view);
    // grab() paints from the picture when it is up to date; without one,
    // the view draws the chart as Qt Charts does.
    const auto drawnByQt = [view] {
        // Without a stored picture the next grab has to draw the chart afresh, which gives the
        // reference image.
        view->invalidatePicture();
        return view->grab().toImage();
    };
    for (const char* name : {"MenuItemBarHoehe", "MenuItemLinieKoFl"}) {
        action(name)->trigger();
        // The picture is taken while the event loop runs, after the window has painted, so
        // grabbing at once would not test it.
        QTest::qWait(50); // the window paints, the picture is taken
        const QImage fromPicture = view->grab().toImage();
        QTest::qWait(50);
        // The order matters: drawnByQt() discards the picture, so the grab that is to come from it
        // must be made earlier.
        QCOMPARE(fromPicture, drawnByQt());
    }

    // The loop above ended by discarding the picture. This wait lets the view take a new one, so
    // that the change of title meets an existing picture.
    QTest::qWait(50);
    const QImage before = view->grab().toImage();
    m_page->chart()->setTitle(QStringLiteral("Kontaktzeit/Flugzeit (neu)"));
    QTest::qWait(50);
    const QImage fromPicture = view->grab().toImage();
    // Rules out that the old picture is simply painted again; the comparison below then shows that
    // the renewed part fits the rest.
    QVERIFY(fromPicture != before);
    QTest::qWait(50);
    QCOMPARE(fromPicture, drawnByQt());
}

// Widgets, mouse events and grabs need a full QApplication, which this main function creates.
QTEST_MAIN(TestGraphPage)
#include "test_graphpage.moc"
