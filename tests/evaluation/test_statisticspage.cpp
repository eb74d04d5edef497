/*
 * Shows a StatisticsPage for series of various lengths and reads back its label texts, bars,
 * deviation lines and axes. The usual path is to fill m_store, call TabSheetStatistikShow and look
 * the widgets up by object names built from a row name and the letter K, F or H for contact,
 * flight or height. The store and the statistics are handed to the page once, when it is built, so
 * later changes to the store reach it through that same object. init builds a new page for each
 * test and cleanup removes it and resets the default locale.
 */
#include "statisticspage.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QTest>
#include <QValueAxis>

#include <memory>

namespace {

// Parts of the labels' object names, used for lookup. Initial holds the texts those labels show
// before any figures; both, and the expected texts in the tests, are matched by index, so their
// order must stay the same.
const char* const Rows[6] = {"Anzahl", "Minimum", "Maximum", "Mittelwert", "StdAbw", "Spannweite"};
const QString Initial[6] = {QStringLiteral("Anzahl"),  QStringLiteral("Minimum"),
                            QStringLiteral("Maximum"), QStringLiteral("Mittelwert"),
                            QStringLiteral("StdAbw"),  QStringLiteral("Spannweite")};

// Jump i: contact 0.2 + i/500 s, flight 0.4 + i/500 s, height 20 + i cm.
void fill(SeriesStore& store, int jumps)
{
    store.ClearSeries();
    for (int i = 1; i <= jumps; ++i) {
        // Equal steps make the means easy to follow: ten jumps average 0.2 + 5.5 / 500 = 0.211 s
        // of contact and 25.5 cm of height.
        store.SeriesContact[i] = 0.2L + i / 500.0L;
        store.SeriesFlight[i] = 0.4L + i / 500.0L;
        store.SeriesHeight[i] = 20.0L + i;
    }
    store.SeriesCount = jumps;
}

} // namespace

class TestStatisticsPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tooFewJumpsChangeNothing_data();
    void tooFewJumpsChangeNothing();
    void showsAllFiguresAndCharts();
    void shorterSeriesShowsTheStartingPage();
    void showingTwiceGivesTheSamePicture();
    void equalValuesAndBarsAboveTheScale();
    void germanSeparator();

private:
    QLabel* label(const char* row, char quantity) const;
    QChart* chart(char quantity) const;
    QBarSet* bar(char quantity) const;
    QLineSeries* line(char quantity, const char* end) const;

    SeriesStore m_store;
    SeriesStatistics m_statistics;
    // Declared last and so destroyed first, while the store and statistics it was built on still
    // exist.
    std::unique_ptr<StatisticsPage> m_page;
};

// QTest runs this before every test and every data row, and skips the test itself if the check at
// the end fails.
void TestStatisticsPage::init()
{
    m_store = {};
    m_statistics = {};
    m_page = std::make_unique<StatisticsPage>(m_store, m_statistics);
    // A fixed size keeps the pictures grabbed within a test comparable.
    m_page->resize(640, 380);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestStatisticsPage::cleanup()
{
    m_page.reset();
    // The default locale belongs to the whole process; without this, tests after germanSeparator
    // would get a comma where they expect a point.
    QLocale::setDefault(QLocale::c());
}

QLabel* TestStatisticsPage::label(const char* row, char quantity) const
{
    // For "Mittelwert" and 'K' the name is LblMittelwertK.
    auto* l = m_page->findChild<QLabel*>(
        QStringLiteral("Lbl%1%2").arg(QLatin1String(row)).arg(QLatin1Char(quantity)));
    Q_ASSERT(l);
    return l;
}

QChart* TestStatisticsPage::chart(char quantity) const
{
    auto* view = m_page->findChild<QChartView*>(
        QStringLiteral("ChartStatistik%1").arg(QLatin1Char(quantity)));
    Q_ASSERT(view);
    return view->chart();
}

QBarSet* TestStatisticsPage::bar(char quantity) const
{
    // Series are found by name and then cast without a type check, so the name must belong to a
    // bar series that already holds a set, even when that set has no values.
    for (QAbstractSeries* s : chart(quantity)->series()) {
        if (s->objectName() ==
            QStringLiteral("ChartStatistikBarSeries%1").arg(QLatin1Char(quantity)))
            return static_cast<QBarSeries*>(s)->barSets().constFirst();
    }
    return nullptr;
}

QLineSeries* TestStatisticsPage::line(char quantity, const char* end) const
{
    // The first arg fills both places marked %1, so 'K' and "Min" give ChartStatistikKLineKSDMin.
    const QString name = QStringLiteral("ChartStatistik%1Line%1SD%2")
                             .arg(QLatin1Char(quantity))
                             .arg(QLatin1String(end));
    for (QAbstractSeries* s : chart(quantity)->series()) {
        if (s->objectName() == name)
            return static_cast<QLineSeries*>(s);
    }
    return nullptr;
}

void TestStatisticsPage::tooFewJumpsChangeNothing_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("9") << 9;
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
}

void TestStatisticsPage::tooFewJumpsChangeNothing()
{
    QFETCH(int, count);
    fill(m_store, 9);
    // Overrides the count after the fill: even with nine real jumps in the arrays, nothing may be
    // shown.
    m_store.SeriesCount = count;
    m_page->TabSheetStatistikShow();
    for (char q : {'K', 'F', 'H'}) {
        for (int r = 0; r < 6; ++r)
            QCOMPARE(label(Rows[r], q)->text(), Initial[r]);
        // An empty set, not a bar of height zero.
        QCOMPARE(bar(q)->count(), 0);
        QCOMPARE(line(q, "Min")->at(0).y(), 0.0);
        QCOMPARE(line(q, "Max")->at(0).y(), 0.0);
    }
    QCOMPARE(m_statistics == SeriesStatistics{}, true);
}

void TestStatisticsPage::showsAllFiguresAndCharts()
{
    fill(m_store, 10);
    m_page->TabSheetStatistikShow();

    // Contact 0.202..0.220: mean 0.211, population std dev 0.0057446.
    const QString contact[6] = {QStringLiteral("10"),    QStringLiteral("0.202"),
                                QStringLiteral("0.220"), QStringLiteral("0.211"),
                                QStringLiteral("0.006"), QStringLiteral("0.018")};
    const QString height[6] = {QStringLiteral("10"),     QStringLiteral("21.000"),
                               QStringLiteral("30.000"), QStringLiteral("25.500"),
                               QStringLiteral("2.872"),  QStringLiteral("9.000")};
    for (int r = 0; r < 6; ++r) {
        QCOMPARE(label(Rows[r], 'K')->text(), contact[r]);
        QCOMPARE(label(Rows[r], 'H')->text(), height[r]);
        QCOMPARE(label(Rows[r], 'K')->palette().color(QPalette::WindowText),
                 QColor(0x00, 0x80, 0xFF));
    }
    QCOMPARE(label("Anzahl", 'F')->text(), QStringLiteral("10"));
    QCOMPARE(label("Mittelwert", 'F')->text(), QStringLiteral("0.411"));

    // Charts get unrounded figures, unlike the labels with three decimals. Jumps lie 1/500 s
    // apart, so the time deviations are the height deviation 2.87228 divided by 500.
    const struct
    {
        char q;
        double mean;
        double sd;
        double max;
        QColor colour;
        Qt::Alignment side;
    } charts[] = {
        {'K', 0.211, 0.0057445626465380286, 0.5, QColor(0xFF, 0, 0), Qt::AlignLeft},
        {'F', 0.411, 0.0057445626465380286, 0.5, QColor(0x00, 0x80, 0xFF), Qt::AlignRight},
        {'H', 25.5, 2.8722813232690143, 40, QColor(0x00, 0xFF, 0x00), Qt::AlignRight},
    };
    for (const auto& c : charts) {
        QCOMPARE(bar(c.q)->count(), 1);
        QCOMPARE(bar(c.q)->at(0), c.mean);
        QCOMPARE(bar(c.q)->color(), c.colour);
        QCOMPARE(line(c.q, "Min")->at(0).y(), c.mean - c.sd);
        QCOMPARE(line(c.q, "Max")->at(1).y(), c.mean + c.sd);
        const auto axes = chart(c.q)->axes(Qt::Vertical);
        QCOMPARE(axes.size(), 1);
        auto* axis = static_cast<QValueAxis*>(axes.first());
        QCOMPARE(axis->alignment(), c.side);
        QCOMPARE(axis->min(), 0.0);
        QCOMPARE(axis->max(), c.max);
        // Hidden, but its range still sets where the lines begin and end.
        QCOMPARE(chart(c.q)->axes(Qt::Horizontal).first()->isVisible(), false);
        // The lines span the plot and lie above the bar.
        const auto* xAxis = static_cast<QValueAxis*>(chart(c.q)->axes(Qt::Horizontal).first());
        QCOMPARE(line(c.q, "Max")->at(0).x(), xAxis->min());
        QCOMPARE(line(c.q, "Max")->at(1).x(), xAxis->max());
        // indexOf gives -1 for a series not in the chart, which fails here as well.
        QVERIFY(chart(c.q)->series().indexOf(line(c.q, "Min")) > 0);
    }
}

// Below 10 jumps the page looks as at program start: no figures or bars of
// an older series shown as if they were this one's.
void TestStatisticsPage::shorterSeriesShowsTheStartingPage()
{
    // Lets pending layout and paint events finish, so the reference picture shows the settled
    // page.
    QCoreApplication::processEvents();
    const QImage start = m_page->grab().toImage();
    fill(m_store, 12);
    m_page->TabSheetStatistikShow();
    QCOMPARE(label("Mittelwert", 'H')->text(), QStringLiteral("26.500"));

    // ComputeSeriesStatistics leaves its result alone below ten jumps, so old figures alone cannot
    // tell the page that the new series is too short; the count has to.
    fill(m_store, 6);
    m_page->TabSheetStatistikShow();
    QCoreApplication::processEvents();
    for (char q : {'K', 'F', 'H'}) {
        for (int r = 0; r < 6; ++r)
            QCOMPARE(label(Rows[r], q)->text(), Initial[r]);
        QCOMPARE(bar(q)->count(), 0);
        QCOMPARE(line(q, "Min")->at(0).y(), 0.0);
        QCOMPARE(line(q, "Max")->at(1).y(), 0.0);
    }
    // The whole picture is compared, which also catches leftovers the checks above miss, such as a
    // text colour or a widened scale.
    QCOMPARE(m_page->grab().toImage(), start);

    // A long series afterwards shows its figures again.
    fill(m_store, 12);
    m_page->TabSheetStatistikShow();
    QCOMPARE(label("Anzahl", 'K')->text(), QStringLiteral("12"));
    QCOMPARE(bar('H')->at(0), 26.5);
}

void TestStatisticsPage::showingTwiceGivesTheSamePicture()
{
    // Heights 21 to 50 put the upper line at 35.5 + 8.66 = 44.16, past the 40 that suffices for
    // ten jumps, so a widened scale must repeat unchanged too.
    fill(m_store, 30);
    m_page->TabSheetStatistikShow();
    QCoreApplication::processEvents();
    const QImage first = m_page->grab().toImage();
    m_page->TabSheetStatistikShow();
    QCoreApplication::processEvents();
    for (char q : {'K', 'F', 'H'})
        QCOMPARE(bar(q)->count(), 1);
    QCOMPARE(m_page->grab().toImage(), first);
}

void TestStatisticsPage::equalValuesAndBarsAboveTheScale()
{
    fill(m_store, 10);
    for (int i = 1; i <= 10; ++i) {
        m_store.SeriesContact[i] = 0.25L;
        // Odd jumps get 0.7 and even ones 0.6, five of each.
        m_store.SeriesFlight[i] = 0.6L + (i % 2) * 0.1L; // above the 0.5 s top
    }
    m_page->TabSheetStatistikShow();
    QCOMPARE(label("Minimum", 'K')->text(), QStringLiteral("0.250"));
    QCOMPARE(label("Maximum", 'K')->text(), QStringLiteral("0.250"));
    QCOMPARE(label("Mittelwert", 'K')->text(), QStringLiteral("0.250"));
    QCOMPARE(label("StdAbw", 'K')->text(), QStringLiteral("0.000"));
    QCOMPARE(label("Spannweite", 'K')->text(), QStringLiteral("0.000"));
    // With no deviation both lines meet the top of the bar.
    QCOMPARE(line('K', "Min")->at(0).y(), bar('K')->at(0));
    QCOMPARE(line('K', "Max")->at(0).y(), bar('K')->at(0));
    // A bar above 0.5 s widens the scale to hold it and its upper line
    // (mean 0,65 s, deviation 0,05 s); the contact chart keeps 0 to 0.5 s.
    auto* axis = static_cast<QValueAxis*>(chart('F')->axes(Qt::Vertical).first());
    QVERIFY(bar('F')->at(0) > 0.5);
    // Mean plus deviation lands on the 0.7 mark itself; rounding must not push the scale on to
    // 0.8.
    QCOMPARE(axis->max(), 0.7);
    QCOMPARE(axis->tickCount(), 8);
    QVERIFY(line('F', "Max")->at(0).y() <= axis->max());
    QCOMPARE(static_cast<QValueAxis*>(chart('K')->axes(Qt::Vertical).first())->max(), 0.5);
}

void TestStatisticsPage::germanSeparator()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The page from init was built under the earlier default locale, so a new one is needed to
    // pick up the German one.
    m_page = std::make_unique<StatisticsPage>(m_store, m_statistics);
    fill(m_store, 1000);
    m_page->TabSheetStatistikShow();
    // German grouping would write 1.000; counts and figures are expected without a group
    // separator.
    QCOMPARE(label("Anzahl", 'K')->text(), QStringLiteral("1000"));
    QCOMPARE(label("Maximum", 'H')->text(), QStringLiteral("1020,000"));
    QCOMPARE(label("Mittelwert", 'H')->text(), QStringLiteral("520,500"));
    QCOMPARE(label("Minimum", 'F')->text(), QStringLiteral("0,402"));
    for (char q : {'K', 'F', 'H'}) {
        // The axis labels follow the chart's locale only with this switched on. The two
        // conversions below check that locale's decimal comma and missing group separator.
        QVERIFY(chart(q)->localizeNumbers());
        QCOMPARE(chart(q)->locale().toString(10.5, 'f', 1), QStringLiteral("10,5"));
        QCOMPARE(chart(q)->locale().toString(1000.0, 'f', 0), QStringLiteral("1000"));
    }
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestStatisticsPage)
#include "test_statisticspage.moc"
