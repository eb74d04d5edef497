/*
 * Fills the table window of a testing day and tells the single-jump page which try comes next.
 * Both are worked out afresh from the history's local database at each signal that may change
 * them, so no count or table is kept here that could go stale. Signals from the history, the day's
 * list and the page lead to updateTryCount(), and corrections or outside changes also to refill().
 * The window is built at its first use; its requests go straight to the history or come back here
 * to open a try.
 */
#include "testdaycontroller.h"

#include "daycontroller.h"
#include "historycontroller.h"
#include "measurementkeeper.h"
#include "resultstyle.h"
#include "singlejumppage.h"
#include "testdayfiles.h"
#include "testdaywindow.h"
#include "uncertainty.h"
#include "userreport.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLocale>
#include <QSpinBox>

#include <algorithm>

TestDayController::TestDayController(HistoryController& history, DayController& day,
                                     MeasurementKeeper& keeper, SingleJumpPage& single,
                                     QWidget* window)
    : QObject(window), m_history(history), m_day(day), m_single(single), m_window(window)
{
    connect(this, &TestDayController::loadSeries, &keeper, &MeasurementKeeper::loadSeries);
    connect(&day, &DayController::planChanged, this, &TestDayController::updateTryCount);
    connect(&m_single, &SingleJumpPage::jumpKindChanged, &day, [this, &day] {
        day.keepJumpKind(m_single.jumpKind(), m_single.SpinFallhoehe->value());
    });
    // The fall height is set before the kind: a jumpKindChanged that follows from the new kind is
    // answered by keepJumpKind() above, which reads the height from the spin box and would
    // otherwise keep the old one with the restored kind.
    connect(&day, &DayController::jumpKindRestored, this, [this](JumpKind kind, int fallHeightCm) {
        m_single.SpinFallhoehe->setValue(fallHeightCm);
        // findData() gives -1 for a kind the box does not have; the first entry is then taken, as
        // index -1 would leave the box without a choice.
        m_single.ComboSprungart->setCurrentIndex(
            std::max(0, m_single.ComboSprungart->findData(int(kind))));
    });
    connect(&m_history, &HistoryController::athleteChanged, this,
            &TestDayController::updateTryCount);
    connect(&m_history, &HistoryController::measurementCorrected, this, [this] {
        updateTryCount();
        refill();
    });
    // Tries kept or corrected on other laptops of the club, or another
    // server's database.
    for (auto changed :
         {&HistoryController::serverChangesTaken, &HistoryController::databaseSwitched})
        connect(&m_history, changed, this, [this] {
            updateTryCount();
            refill();
        });
    connect(&m_single, &SingleJumpPage::jumpKindChanged, this, &TestDayController::updateTryCount);
    // Connected after the history's own handler: the jump is kept by then.
    connect(&m_single, &SingleJumpPage::measurementFinished, this,
            &TestDayController::updateTryCount);
}

TestDayPlan TestDayController::dayPlan() const
{
    return m_day.plan();
}

std::optional<TestDayTable> TestDayController::tableOf(const QDate& day)
{
    HistoryDatabase& local = m_history.local();
    const std::optional<QList<MeasurementSummary>> measurements = local.summariesOn(day);
    // Read only once the summaries are there, so that after a failed first query lastError() is
    // still about that query when the caller shows it. A day without measurements is an empty
    // list, not a failure, and still gives a table.
    const std::optional<QList<Athlete>> athletes =
        measurements ? local.athletes() : std::optional<QList<Athlete>>();
    if (!measurements || !athletes)
        return std::nullopt;
    const TestDayPlan plan = dayPlan();
    // The start is stored in UTC but days are local: a list set at 23:30 UTC on 4 May belongs, at
    // UTC+2, to the table of 5 May. For other days an empty list is passed, so today's plan does
    // not add its athletes to them.
    const bool dayOfTheList =
        plan.startedUtc.isValid() && plan.startedUtc.toLocalTime().date() == day;
    return BuildTestDayTable(
        TestDayAthletes(*athletes, *measurements, dayOfTheList ? plan.athletes : QList<QUuid>()),
        *measurements, m_history.uncertaintyLimitUs());
}

TestDayWindow* TestDayController::testDayWindow()
{
    // Built and connected once; connecting again at each call would run every request several
    // times. The main window is its parent and deletes it.
    if (!m_testDayWindow) {
        m_testDayWindow = new TestDayWindow(m_window);
        connect(m_testDayWindow, &TestDayWindow::dayChosen, this, &TestDayController::refill);
        connect(m_testDayWindow, &TestDayWindow::openRequested, this, &TestDayController::open);
        // The table is not touched by these requests themselves: it is read again when the history
        // reports measurementCorrected.
        connect(m_testDayWindow, &TestDayWindow::invalidRequested, &m_history,
                &HistoryController::markInvalid);
        connect(m_testDayWindow, &TestDayWindow::reasonRequested, &m_history,
                &HistoryController::giveInvalidReason);
        connect(m_testDayWindow, &TestDayWindow::moveRequested, &m_history,
                &HistoryController::moveToOtherAthlete);
        connect(m_testDayWindow, &TestDayWindow::reevaluateRequested, &m_history,
                &HistoryController::evaluateAgain);
    }
    return m_testDayWindow;
}

void TestDayController::showTestDay()
{
    HistoryDatabase& local = m_history.local();
    if (!local.isOpen() && !local.open(DatabaseTarget::sqlite(m_history.currentFile()))) {
        testDayWindow()->showError(local.lastError());
        return;
    }
    TestDayWindow* window = testDayWindow();
    const std::optional<TestDayTable> table = tableOf(window->day());
    if (!table) {
        window->showError(m_history.local().lastError());
        return;
    }
    window->setTable(*table, window->day());
    if (m_history.athlete())
        window->chooseAthlete(m_history.athlete()->id);
    window->exec();
}

void TestDayController::refill()
{
    // A window that is hidden or not yet built needs nothing, since showTestDay() reads the table
    // anew before showing it.
    if (!m_testDayWindow || !m_testDayWindow->isVisible())
        return;
    const QDate day = m_testDayWindow->day();
    if (const std::optional<TestDayTable> table = tableOf(day))
        m_testDayWindow->setTable(*table, day);
    else
        m_testDayWindow->showError(m_history.local().lastError());
}

// Reached only through the window's openRequested, so m_testDayWindow is set here.
void TestDayController::open(const QUuid& measurement)
{
    HistoryDatabase& local = m_history.local();
    const std::optional<MeasurementRecord> record = local.measurement(measurement);
    if (!record) {
        m_testDayWindow->showError(local.lastError());
        return;
    }
    if (record->kind == MeasurementKind::Series) {
        QString name;
        // An athlete that cannot be read leaves the name empty; the series is opened all the same.
        if (const std::optional<Athlete> athlete = local.athlete(record->athleteId))
            name = athlete->name;
        emit loadSeries(*record, name);
        // The series page is behind this window: closed so the series is seen.
        m_testDayWindow->accept();
        return;
    }
    m_history.showHistoryOf(record->athleteId, record->id);
    refill();
}

void TestDayController::updateTryCount()
{
    const int triesPerKind =
        dayPlan().triesOf(TestDayKindOf(MeasurementKind::SingleJump, m_single.jumpKind()));
    const std::optional<Athlete>& athlete = m_history.athlete();
    if (!athlete || !m_history.local().isOpen()) {
        m_single.setTry(0, 0);
        return;
    }
    // Only today's tries count, so the count starts again at midnight.
    const std::optional<QList<MeasurementSummary>> today =
        m_history.local().summariesOn(QDate::currentDate());
    if (!today) {
        m_single.setTry(0, 0);
        return;
    }
    Discipline chosen;
    chosen.kind = MeasurementKind::SingleJump;
    chosen.jumpKind = m_single.jumpKind();
    // The fall height belongs to the comparison, so that tries from another height are not counted
    // with these.
    chosen.fallHeightCm = m_single.fallHeightCm();
    // An invalid try is made up for, and so is a doubtful one until it is
    // accepted; the newest being doubtful asks for it again.
    int valid = 0;
    const MeasurementSummary* newest = nullptr;
    for (const MeasurementSummary& m : *today) {
        if (m.athleteId != athlete->id || DisciplineOf(m) != chosen)
            continue;
        // Set before validity is looked at, so the last match in the list wins, even an invalid
        // one; an older doubtful try is then not asked for again. This relies on the summaries
        // coming oldest first. The pointer stays good because `today` outlives it.
        newest = &m;
        if (!m.invalid && !m_history.isDoubtfulTry(m))
            ++valid;
    }
    // After a kept try the next athlete is chosen while the page still shows
    // the try made: the count then names whom it is for.
    const QUuid resultsOwner = m_single.GroupBox1->property(ResultsOwnerProperty).toUuid();
    const bool besideOthersResults = !resultsOwner.isNull() && resultsOwner != athlete->id;
    // With three tries planned and one valid, one invalid and one doubtful made, `valid` is 1 and
    // the page gets try 2 of 3.
    m_single.setTry(valid + 1, triesPerKind, besideOthersResults ? athlete->name : QString());
    // Not asked while another athlete's results are on the page, where the request would seem to
    // be about those.
    if (newest && !newest->invalid && m_history.isDoubtfulTry(*newest) && !besideOthersResults)
        m_single.askToRepeat(UncertaintyText(newest->worstUncertaintyNs, QLocale()));
}
