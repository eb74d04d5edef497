/*
 * Keeps the chosen athlete, the day's plan and the bar that shows them in step. Choices from the
 * box, the keys, a kept try or sitting out go to the HistoryController, whose athleteChanged
 * signal comes back here to redraw the bar, announce the new owner of the results and save the id.
 * refresh() rebuilds both athlete lists from the local database and is called before they are
 * searched. restore() reads plan, athlete and jump kind back while m_restoring stops them from
 * being saved again.
 */
#include "daycontroller.h"

#include "athletebar.h"
#include "daystore.h"
#include "historycontroller.h"
#include "jumpkind.h"
#include "measurementkeeper.h"
#include "testdaydialog.h"
#include "userreport.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace {

const QString AthleteKey = QStringLiteral("athlete");
const QString JumpKindKey = QStringLiteral("jump_kind");
const QString FallHeightKey = QStringLiteral("fall_height_cm");

} // namespace

DayController::DayController(HistoryController& history, UserReport& report, QWidget* window)
    : QObject(window), m_history(history), m_report(report), m_window(window),
      m_bar(new AthleteBar(window)), m_sitOut(new QAction(tr("Athlet &setzt aus"), this))
{
    m_sitOut->setObjectName(QStringLiteral("MItemSetztAus"));
    m_sitOut->setCheckable(true);
    m_sitOut->setToolTip(
        tr("Der gewählte Athlet bekommt heute keine Versuche mehr, bis er wieder mitmacht"));
    // Connected to triggered, not toggled: refresh() sets the check mark from the plan, and
    // setChecked() does not emit triggered, so drawing the state cannot change the plan.
    connect(m_sitOut, &QAction::triggered, this, &DayController::setSittingOut);
    runDialog = [](TestDayDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    connect(m_bar, &AthleteBar::searched, this, &DayController::choose);
    connect(m_bar, &AthleteBar::previousRequested, this, [this] { step(-1); });
    connect(m_bar, &AthleteBar::nextRequested, this, [this] { step(1); });
    // The keys work on every page and leave the page as it is.
    const auto key = [this](const QKeySequence& sequence, const char* name, auto action) {
        auto* shortcut = new QShortcut(sequence, m_window);
        shortcut->setObjectName(QLatin1String(name));
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // Refreshing first lets the box offer the names as they are in the database now.
    key(QKeySequence(Qt::CTRL | Qt::Key_L), "KeyAthletSuche", [this] {
        refresh();
        m_bar->focusSearch();
    });
    key(QKeySequence(Qt::CTRL | Qt::Key_PageDown), "KeyNaechsterAthlet", [this] { step(1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_PageUp), "KeyVorigerAthlet", [this] { step(-1); });
    // The bar and the stored id follow from this signal, so code that changes the athlete has to
    // call setAthlete() and need not save anything itself.
    connect(&m_history, &HistoryController::athleteChanged, this, &DayController::athleteChanged);
    // Names added, changed or gone on other laptops.
    connect(&m_history, &HistoryController::serverChangesTaken, this, &DayController::refresh);
    // Another server's database: its own athlete at hand and testing day.
    connect(&m_history, &HistoryController::databaseSwitched, this, &DayController::restore);
    refresh();
}

// The menu bar's height is measured before the bar goes in, because a corner widget can make it
// taller. What it still grows by is then taken off the bar: with menus of 24 and a height of 28
// afterwards, the excess is 4 and the bar may be 20 high.
void DayController::placeIn(QMenuBar& menuBar, QMenu& athletesMenu)
{
    athletesMenu.addAction(m_sitOut);
    const int menuHeight = menuBar.sizeHint().height();
    m_bar->setMaximumHeight(menuHeight);
    menuBar.setCornerWidget(m_bar, Qt::TopRightCorner);
    if (const int excess = menuBar.sizeHint().height() - menuHeight; excess > 0)
        m_bar->setMaximumHeight(menuHeight - excess);
}

void DayController::followKeptTries(const MeasurementKeeper& keeper)
{
    connect(&keeper, &MeasurementKeeper::kept, this,
            [this](MeasurementKind kind, const std::optional<Athlete>& athlete) {
                // The flag is up just for this call. Slots that run directly on the athlete change
                // inside it can then tell, through choosingNextAfterTry(), a handed-on turn from a
                // choice by the user.
                m_choosingNext = true;
                measurementKept(kind, athlete);
                m_choosingNext = false;
            });
}

void DayController::tryCounted(MeasurementKind kind, const std::optional<Athlete>& athlete)
{
    m_choosingNext = true;
    measurementKept(kind, athlete);
    m_choosingNext = false;
}

// Rebuilds the lists and the bar from the database and the plan. With the database closed or
// unreadable the lists become empty, while the plan and the chosen athlete stay untouched.
void DayController::refresh()
{
    const std::optional<QList<Athlete>> all =
        m_history.local().isOpen() ? m_history.local().athletes() : std::nullopt;
    m_everyone.setAthletes(all.value_or(QList<Athlete>{}));
    QStringList names;
    for (const Athlete& athlete : m_everyone.athletes())
        names << athlete.name;
    m_bar->setNames(names);
    // The day's athletes in its order are at hand; the box finds every one.
    if (m_plan.athletes.isEmpty()) {
        m_roster = m_everyone;
    } else {
        // The outer loop runs over the plan to keep its order of turns. An id with no athlete in
        // the database is left out, so m_roster can be shorter than m_plan.athletes and an index
        // into one must not be used for the other.
        QList<Athlete> day;
        for (const QUuid& id : m_plan.athletes)
            for (const Athlete& athlete : m_everyone.athletes())
                if (athlete.id == id)
                    day << athlete;
        m_roster.setAthletes(day);
    }
    const std::optional<Athlete>& chosen = m_history.athlete();
    const bool ofTheDay = chosen && m_plan.athletes.contains(chosen->id);
    const bool sitsOut = ofTheDay && m_plan.skipped.contains(chosen->id);
    m_bar->showChosen(chosen ? chosen->name : QString(), m_roster.indexOf(chosen),
                      int(m_roster.athletes().size()), sitsOut);
    // Sitting out is part of the day's plan, so the action is disabled without a chosen athlete or
    // with one who is not on the day's list.
    m_sitOut->setEnabled(ofTheDay);
    m_sitOut->setChecked(sitsOut);
}

void DayController::athleteChanged()
{
    refresh();
    const std::optional<Athlete>& chosen = m_history.athlete();
    emit resultsOwnerChanged(chosen ? chosen->name : QString());
    if (!m_restoring)
        save({{AthleteKey, chosen ? chosen->id.toString(QUuid::WithoutBraces) : QString()}});
}

void DayController::save(const QMap<QString, QString>& values)
{
    HistoryDatabase& local = m_history.local();
    if (!local.isOpen())
        return; // said at start: the history is not available
    QString error;
    if (!DayStore::write(local.connection(), values, &error))
        m_report.error(error);
}

// Runs at start and again after a switch of database. If the values cannot be read, the error is
// reported and the present plan stays.
void DayController::restore()
{
    HistoryDatabase& local = m_history.local();
    if (!local.isOpen())
        return;
    QString error;
    const std::optional<QMap<QString, QString>> values = DayStore::read(local.connection(), &error);
    if (!values) {
        m_report.error(error);
        return;
    }
    // The plan has to be in place before the athlete is set, since that change leads to refresh(),
    // which judges the athlete's place and sitting out by m_plan.
    m_plan = TestDayPlan::fromValues(*values);
    const QUuid chosen(values->value(AthleteKey));
    // Covers the athlete and the jump kind: both athleteChanged() and keepJumpKind() look at it
    // and then skip saving what has just been read.
    m_restoring = true;
    if (!chosen.isNull())
        if (const std::optional<Athlete> athlete = local.athlete(chosen))
            m_history.setAthlete(athlete);
    if (values->contains(JumpKindKey))
        emit jumpKindRestored(JumpKindFromNumber(values->value(JumpKindKey).toInt()),
                              values->value(FallHeightKey).toInt());
    m_restoring = false;
    // Needed even after the athlete was set: with no stored athlete, or one no longer in the
    // database, nothing else would have drawn the restored plan.
    refresh();
    emit planChanged();
}

void DayController::keepJumpKind(JumpKind kind, int fallHeightCm)
{
    if (m_restoring)
        return;
    save({{JumpKindKey, QString::number(int(kind))},
          {FallHeightKey, QString::number(fallHeightCm)}});
}

void DayController::choose(const QString& typed)
{
    refresh();
    // Matches against everyone, not just the day's list, so an athlete from outside the day can be
    // chosen by name.
    const std::optional<Athlete> athlete = m_everyone.match(typed);
    if (!athlete) {
        // Never the athlete chosen before under a name that was not found.
        m_report.message(
            tr("Kein Athlet „%1“ gefunden. Der gewählte Athlet bleibt.").arg(typed.trimmed()));
        m_bar->focusSearch();
        return;
    }
    m_history.setAthlete(athlete);
    m_bar->showName(athlete->name);
    emit chosenFromBox();
}

void DayController::step(int direction)
{
    refresh();
    if (const std::optional<Athlete> athlete = m_roster.neighbour(m_history.athlete(), direction))
        m_history.setAthlete(athlete);
    // Shows the name even when there was no neighbour to go to, so the box again names the athlete
    // who is really chosen.
    m_bar->showName(m_history.athlete() ? m_history.athlete()->name : QString());
}

// Edits a copy of the plan, which is taken over on acceptance; an empty runDialog counts as
// cancelled. The start is stored in UTC but compared as a local date: a start at 23:30 UTC belongs
// to the next day where clocks are one hour ahead.
void DayController::editTestDay()
{
    refresh();
    TestDayDialog dialog(m_everyone.athletes(), m_plan, m_window);
    dialog.setWindowModality(Qt::WindowModal);
    if (!runDialog || !runDialog(dialog))
        return;
    TestDayPlan plan = dialog.plan();
    // Tries count from the first day's list set today; nobody sits out a new day.
    if (!m_plan.startedUtc.isValid() ||
        m_plan.startedUtc.toLocalTime().date() != QDate::currentDate()) {
        plan.startedUtc = QDateTime::currentDateTimeUtc();
        plan.skipped.clear();
    }
    m_plan = plan;
    save(m_plan.toValues());
    // Rebuilds m_roster from the new list, which the check for the chosen athlete below relies on.
    refresh();
    emit planChanged();
    // The first athlete of the day is at hand unless one of them is.
    if (!m_roster.athletes().isEmpty() && m_roster.indexOf(m_history.athlete()) < 0)
        m_history.setAthlete(m_roster.athletes().constFirst());
}

// Reads the database afresh at each call. An athlete with no counting try, or whose tries cannot
// be read, has no entry in the result. Of five tries of the kind, with one invalid, one doubtful
// and one from before the start, two count.
QHash<QUuid, int> DayController::triesSinceStart(TestDayKind kind)
{
    QHash<QUuid, int> tries;
    HistoryDatabase& local = m_history.local();
    if (!local.isOpen())
        return tries;
    for (const QUuid& id : m_plan.athletes) {
        const std::optional<QList<MeasurementSummary>> kept = local.summaries(id);
        if (!kept)
            continue;
        // An invalid try is made up for: it does not count; nor does a
        // doubtful one until it is accepted.
        for (const MeasurementSummary& summary : *kept)
            if (!summary.invalid && !m_history.isDoubtfulTry(summary) &&
                TestDayKindOf(summary) == kind &&
                (!m_plan.startedUtc.isValid() || summary.startedUtc >= m_plan.startedUtc))
                ++tries[id];
    }
    return tries;
}

// Starts from the athlete who made the try, not from the one chosen now. The try must already be
// in the database, since its kind, its doubt and the counts are read back from there.
void DayController::measurementKept(MeasurementKind kind, const std::optional<Athlete>& athlete)
{
    if (!m_plan.chooseNextAutomatically || m_plan.athletes.isEmpty() || !athlete)
        return;
    const int current = int(m_plan.athletes.indexOf(athlete->id));
    if (current < 0)
        return; // not one of the day's athletes
    // The kind of the try just kept: the athlete's newest measurement.
    TestDayKind dayKind = TestDayKindOf(kind, JumpKind::Free);
    // The kind passed in does not tell one single jump from another; the stored record does. It is
    // used if the newest one is of the same kind, otherwise the free jump assumed above stands.
    if (const std::optional<QList<MeasurementSummary>> kept =
            m_history.local().summaries(athlete->id);
        kept && !kept->isEmpty() && kept->constLast().kind == kind) {
        // A doubtful try is made again by the same athlete, unless accepted.
        if (m_history.isDoubtfulTry(kept->constLast()))
            return;
        dayKind = TestDayKindOf(kept->constLast());
    }
    const std::optional<int> next =
        NextAthleteOfTheDay(m_plan, dayKind, current, triesSinceStart(dayKind));
    if (!next)
        return;
    // The index returned refers to the plan's list, not to m_roster.
    if (const std::optional<Athlete> nextAthlete =
            m_history.local().athlete(m_plan.athletes[*next]))
        m_history.setAthlete(nextAthlete);
}

void DayController::setSittingOut(bool sitsOut)
{
    // A copy, so the search below still starts from this athlete if a slot of planChanged changes
    // the choice.
    const std::optional<Athlete> chosen = m_history.athlete();
    if (!chosen || !m_plan.athletes.contains(chosen->id)) {
        // The click has already flipped the action's check mark; refresh() sets it back to what
        // the plan says.
        refresh();
        return;
    }
    if (sitsOut == m_plan.skipped.contains(chosen->id))
        return;
    if (sitsOut)
        m_plan.skipped.insert(chosen->id);
    else
        m_plan.skipped.remove(chosen->id);
    save(m_plan.toValues());
    refresh();
    emit planChanged();
    if (!sitsOut)
        return;
    // The next one in the day's order who still takes part.
    const int count = int(m_plan.athletes.size());
    const int current = int(m_plan.athletes.indexOf(chosen->id));
    // Goes once round the list, wrapping at its end, without coming back to the start: with four
    // athletes and current 2 it looks at 3, 0 and 1. Tries are not counted here, unlike after a
    // kept try. If the others all sit out, the choice stays.
    for (int step = 1; step < count; ++step) {
        const QUuid& id = m_plan.athletes[(current + step) % count];
        if (m_plan.skipped.contains(id))
            continue;
        if (const std::optional<Athlete> next = m_history.local().athlete(id)) {
            m_history.setAthlete(next);
            m_bar->showName(next->name);
        }
        return;
    }
}
