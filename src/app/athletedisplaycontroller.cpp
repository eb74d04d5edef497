/*
 * Turns what the measuring pages, the series store and the history report into one reading for the
 * athletes' display, and passes the display's keys back to the page shown. A start notes whose try
 * it is, a finished signal builds the reading, and in between a running series is polled by a
 * timer. Readings go through showReading, which keeps the last one even while no window exists.
 * Beside the names in it the controller keeps the athletes' ids, so that a rename, merge or
 * deletion can find and correct the right name.
 */
#include "athletedisplaycontroller.h"

#include "jumpkind.h"

#include <QLabel>

#include "athletedisplaywindow.h"
#include "contacttimepage.h"
#include "historycontroller.h"
#include "historydatabase.h"
#include "historyrecords.h"
#include "seriespage.h"
#include "seriesrecord.h"
#include "seriesstore.h"
#include "singlejumppage.h"
#include "uncertainty.h"

#include <QDate>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

#include <algorithm>

// Holds references to the pages, the store and the history, so these must outlive it; the main
// window, as parent, owns the controller.
AthleteDisplayController::AthleteDisplayController(SingleJumpPage& single, ContactTimePage& contact,
                                                   SeriesPage& series, const SeriesStore& store,
                                                   HistoryController& history, QTabWidget& pages,
                                                   QWidget* mainWindow)
    : QObject(mainWindow), m_single(single), m_contact(contact), m_series(series), m_store(store),
      m_history(history), m_pages(pages), m_mainWindow(mainWindow)
{
    // The display's keys act as the page's own keys do.
    connect(this, &AthleteDisplayController::startRequested, this,
            [this] { pressOnPageShown(QStringLiteral("BitBtnStart")); });
    connect(this, &AthleteDisplayController::stopRequested, this,
            [this] { pressOnPageShown(QStringLiteral("BitBtnStop")); });
    connect(this, &AthleteDisplayController::resetRequested, this,
            [this] { pressOnPageShown(QStringLiteral("BitBtnReset")); });
    stateFile = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                    .filePath(QStringLiteral("anzeige.ini"));
    // The page's progress counts the series' seconds; looked up once, not each frame.
    m_seriesProgress = m_series.findChild<QProgressBar*>(QStringLiteral("ProgressBarSerie"));
    // About one frame: the count and the last jump follow each landing.
    m_seriesTimer.setInterval(16);
    connect(&m_seriesTimer, &QTimer::timeout, this, &AthleteDisplayController::seriesTick);
    connect(&m_single, &SingleJumpPage::measurementFinished, this,
            &AthleteDisplayController::singleJumpFinished);
    connect(&m_contact, &ContactTimePage::measurementFinished, this,
            &AthleteDisplayController::contactFinished);
    connect(&m_series, &SeriesPage::seriesStarted, this, &AthleteDisplayController::seriesStarted);
    connect(&m_series, &SeriesPage::measurementFinished, this,
            &AthleteDisplayController::seriesFinished);
    // Athlete and try are noted at the press, because another athlete may be chosen before the
    // jump ends. The result then still goes to the one who jumped, and the new choice appears as
    // next. Keys on the display end in animateClick, which emits pressed too, so they take this
    // same path.
    connect(m_single.BitBtnStartEinzel, &QPushButton::pressed, this, [this] {
        m_jumpAthlete = m_history.athlete();
        m_jumpTry = m_single.tryText();
    });
    connect(m_contact.BitBtnStartKontakt, &QPushButton::pressed, this,
            [this] { m_contactAthlete = m_history.athlete(); });
    // Three cases, in this order: an athlete gone elsewhere, the same athlete with changed data,
    // and a different choice. Only the last one replaces the reading.
    connect(&m_history, &HistoryController::athleteChanged, this,
            [this](bool sameAthlete, const std::optional<Athlete>& goneElsewhere) {
                if (goneElsewhere) {
                    followGoneAthlete(*goneElsewhere);
                    return;
                }
                if (sameAthlete) {
                    // Renamed: the reading shown stays, the new name where the old one was.
                    const std::optional<Athlete>& chosen = m_history.athlete();
                    // Compared by id, since the name is what has changed. The chosen athlete may
                    // be the one measured or the one announced as next.
                    if (chosen && chosen->id == m_shownAthlete)
                        m_last.athlete = chosen->name;
                    if (chosen && chosen->id == m_shownNext)
                        m_last.nextAthlete = chosen->name;
                    showReading(m_last);
                    return;
                }
                // The active timer serves as the mark of a running series. The new choice is not
                // lost: seriesFinished reads it from the history and names it as next.
                if (m_seriesTimer.isActive())
                    return; // the running series stays its athlete's
                // A fresh reading, so the figures of the previous athlete leave the display
                // together with the name.
                DisplayReading waiting;
                waiting.athlete = athleteName();
                shownFor(m_history.athlete());
                showReading(waiting);
            });
}

// The window has no parent that would delete it, so it is deleted here; if it was never opened,
// deleting a null pointer does nothing.
AthleteDisplayController::~AthleteDisplayController()
{
    delete m_window;
}

void AthleteDisplayController::followGoneAthlete(const Athlete& gone)
{
    // Merged or deleted on another laptop: the reading stays, under the
    // athlete kept (none after a deletion), and so do the tries running.
    const std::optional<Athlete>& kept = m_history.athlete();
    const QUuid keptId = kept ? kept->id : QUuid();
    const QString keptName = kept ? kept->name : QString();
    // Replaces the athlete noted at the start of a jump, contact or series, so a result that
    // arrives later carries the kept name. After a deletion the note becomes empty and the result
    // is shown without a name.
    for (std::optional<Athlete>* measured : {&m_jumpAthlete, &m_contactAthlete, &m_seriesAthlete})
        if (*measured && (*measured)->id == gone.id)
            *measured = kept;
    if (m_shownAthlete == gone.id) {
        m_shownAthlete = keptId;
        m_last.athlete = keptName;
    }
    if (m_shownNext == gone.id) {
        m_shownNext = keptId;
        m_last.nextAthlete = keptName;
    }
    // A merge can make both names the same athlete. If A's jump is shown with B as next and A is
    // merged into B, both ids are now B's, and B must not be announced as following B. This has to
    // come after both ids are replaced.
    if (!m_shownNext.isNull() && m_shownNext == m_shownAthlete) {
        m_shownNext = QUuid();
        m_last.nextAthlete.clear();
    }
    showReading(m_last);
}

// Creates the window at the first call and reuses it afterwards. A new window gets the last
// reading at once, so results from before it was opened are visible.
void AthleteDisplayController::open()
{
    if (!m_window) {
        // A window of its own (no parent), so it can go to another screen
        // and be put full screen there.
        m_window = new AthleteDisplayWindow(stateFile);
        connect(m_window, &AthleteDisplayWindow::startRequested, this,
                &AthleteDisplayController::startRequested);
        connect(m_window, &AthleteDisplayWindow::stopRequested, this,
                &AthleteDisplayController::stopRequested);
        connect(m_window, &AthleteDisplayWindow::resetRequested, this,
                &AthleteDisplayController::resetRequested);
        // While nothing has been measured, the kept reading may lack a name, as the constructor
        // does not ask the history for one; the current choice is filled in here.
        if (m_last.mode == DisplayReading::Mode::Waiting)
            m_last.athlete = athleteName();
        m_window->setReading(m_last);
    }
    m_window->open();
}

// Clicks the first enabled button on the current page whose object name begins with the prefix.
// The search needs only the prefix because the names end differently per page, as in
// BitBtnStartEinzel and BitBtnStartKontakt. If the matching button is disabled, the key does
// nothing.
void AthleteDisplayController::pressOnPageShown(const QString& prefix)
{
    QWidget* page = m_pages.currentWidget();
    if (page != &m_single && page != &m_contact && page != &m_series)
        return; // graph and statistics measure nothing
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        if (button->objectName().startsWith(prefix) && button->isEnabled()) {
            button->animateClick();
            return;
        }
    }
}

// Takes the reading by value, so callers may pass m_last itself. The copy is kept without a window
// as well: open() shows it later, and seriesTick() continues its jump count from it.
void AthleteDisplayController::showReading(DisplayReading reading)
{
    m_last = reading;
    if (m_window)
        m_window->setReading(reading);
}

QString AthleteDisplayController::athleteName() const
{
    const std::optional<Athlete>& athlete = m_history.athlete();
    return athlete ? athlete->name : QString();
}

// Records by id whom the reading names, following the same rule as nextAthleteAfter: the next id
// stays null when nobody is chosen or the chosen athlete is the one measured. Call it with the
// athlete whose name goes into the reading, or later renames and merges will change the wrong
// name.
void AthleteDisplayController::shownFor(const std::optional<Athlete>& athlete)
{
    m_shownAthlete = athlete ? athlete->id : QUuid();
    const std::optional<Athlete>& chosen = m_history.athlete();
    m_shownNext = chosen && chosen->id != m_shownAthlete ? chosen->id : QUuid();
}

// Empty when nobody is chosen or the choice has not moved on since the start. With no athlete
// noted for the measurement, whoever is chosen now counts as next.
QString AthleteDisplayController::nextAthleteAfter(const std::optional<Athlete>& measured) const
{
    const std::optional<Athlete>& chosen = m_history.athlete();
    if (!chosen || (measured && measured->id == chosen->id))
        return QString();
    return chosen->name;
}

// Highest jump of today in the local database for this athlete and the kind now set on the page.
// Without an athlete, an open database, a successful read or a matching try the result is empty,
// which differs from a best of 0.
std::optional<double>
AthleteDisplayController::bestSingleJumpToday(const std::optional<Athlete>& athlete)
{
    if (!athlete || !m_history.local().isOpen())
        return std::nullopt;
    const std::optional<QList<MeasurementSummary>> kept = m_history.local().summaries(athlete->id);
    if (!kept)
        return std::nullopt;
    std::optional<double> best;
    // Today is the local date, so the stored UTC start is converted before comparing. Two hours
    // ahead of UTC, a jump at 00:30 still has yesterday's date in UTC.
    const QDate today = QDate::currentDate();
    const JumpKind kind = m_single.jumpKind();
    for (const MeasurementSummary& each : *kept) {
        // A try marked invalid or doubtful is no best; the best is of the
        // kind jumped.
        if (each.kind == MeasurementKind::SingleJump && !each.invalid &&
            !IsDoubtfulTry(each, m_history.uncertaintyLimitUs()) && each.jumpKind == kind &&
            each.startedUtc.toLocalTime().date() == today)
            best = std::max(best.value_or(0.0), each.bestHeight);
    }
    return best;
}

// Gives the uncertainty as text only when it is doubtful under the history's limit; an empty
// string means there is nothing to warn about.
QString AthleteDisplayController::doubtOf(qint64 uncertaintyNs) const
{
    return IsDoubtful(uncertaintyNs, m_history.uncertaintyLimitUs())
               ? UncertaintyText(uncertaintyNs, QLocale())
               : QString();
}

void AthleteDisplayController::singleJumpFinished()
{
    const SingleJumpResults& results = m_single.measurement().results();
    if (results.contactTime == 0 && results.flightTime == 0)
        return; // stopped before anything was timed
    DisplayReading reading;
    reading.mode = DisplayReading::Mode::SingleJump;
    reading.athlete = m_jumpAthlete ? m_jumpAthlete->name : QString();
    reading.nextAthlete = nextAthleteAfter(m_jumpAthlete);
    reading.height = double(results.height);
    reading.flightTime = double(results.flightTime);
    reading.contactTime = double(results.contactTime);
    const JumpKind kind = m_single.jumpKind();
    // A free jump leaves the kind empty. Only a drop jump names its fall height, for example "aus
    // 40 cm" after the kind's text.
    if (kind != JumpKind::Free)
        reading.kind = kind == JumpKind::Drop
                           ? tr("%1 aus %2 cm").arg(JumpKindText(kind)).arg(m_single.fallHeightCm())
                           : JumpKindText(kind);
    reading.tryText = m_jumpTry;
    reading.bestToday = bestSingleJumpToday(m_jumpAthlete);
    // The larger of the two uncertainties decides. Without a timed contact, -1 takes its place, so
    // the maximum is the flight's own value whenever that is not negative.
    reading.doubt = doubtOf(std::max(results.contactTime > 0 ? results.contactUncertaintyNs : -1,
                                     results.flightUncertaintyNs));
    shownFor(m_jumpAthlete);
    showReading(reading);
}

void AthleteDisplayController::contactFinished()
{
    const long double contact = m_contact.measurement().contactTime();
    // A contact time of exactly 0 means nothing was timed, so the reading shown before stays.
    if (contact == 0)
        return;
    DisplayReading reading;
    reading.mode = DisplayReading::Mode::Contact;
    reading.athlete = m_contactAthlete ? m_contactAthlete->name : QString();
    reading.nextAthlete = nextAthleteAfter(m_contactAthlete);
    reading.contactTime = double(contact);
    reading.doubt = doubtOf(m_contact.measurement().contactUncertaintyNs());
    shownFor(m_contactAthlete);
    showReading(reading);
}

void AthleteDisplayController::seriesStarted()
{
    m_seriesAthlete = m_history.athlete();
    // The store still holds the previous series until the measurement
    // clears it: the first frame reads nothing of it.
    DisplayReading reading;
    reading.mode = DisplayReading::Mode::SeriesRunning;
    reading.athlete = athleteName();
    // Nothing has elapsed yet, so the full length of the progress bar is what remains. The pointer
    // is null if the page has no such bar.
    if (const QProgressBar* progress = m_seriesProgress)
        reading.remainingSeconds = progress->maximum();
    shownFor(m_seriesAthlete);
    showReading(reading);
    // Started after the first reading is in place, since the tick takes its starting count from
    // m_last.
    m_seriesTimer.start();
}

void AthleteDisplayController::seriesTick()
{
    DisplayReading reading;
    reading.mode = DisplayReading::Mode::SeriesRunning;
    reading.athlete = m_seriesAthlete ? m_seriesAthlete->name : QString();
    if (const QProgressBar* progress = m_seriesProgress)
        reading.remainingSeconds = progress->maximum() - progress->value();
    // While the series runs the store's count is not yet set: a jump is
    // complete once its flight is (the store is cleared at the start).
    int jumps = m_last.mode == DisplayReading::Mode::SeriesRunning ? m_last.jumps : 0;
    // Entries count from 1, so jump number jumps + 1 is the next to look for, and the capacity is
    // tested before the array is read. If the last frame showed 5 and entry 6 has a flight while 7
    // is still 0, the count becomes 6. Several landings between two frames are caught up in one
    // go.
    while (jumps < SeriesCapacity && m_store.SeriesFlight[jumps + 1] > 0)
        ++jumps;
    reading.jumps = jumps;
    if (reading.jumps > 0) {
        reading.lastHeight = double(m_store.SeriesHeight[reading.jumps]);
        reading.lastContactTime = double(m_store.SeriesContact[reading.jumps]);
        reading.doubt = doubtOf(std::max(m_store.SeriesContactUncertainty[reading.jumps],
                                         m_store.SeriesFlightUncertainty[reading.jumps]));
    }
    // Ticks come about every 16 ms but the seconds and jumps change far less often, so an equal
    // frame is not sent to the window again.
    if (m_window && reading.remainingSeconds == m_last.remainingSeconds &&
        reading.jumps == m_last.jumps && m_last.mode == reading.mode &&
        reading.doubt == m_last.doubt)
        return; // nothing new since the last frame
    showReading(reading);
}

void AthleteDisplayController::seriesFinished()
{
    // Stopped first: a later tick would put the running view back over the result, and an active
    // timer would keep a newly chosen athlete off the display.
    m_seriesTimer.stop();
    DisplayReading reading;
    reading.mode = DisplayReading::Mode::SeriesDone;
    reading.athlete = m_seriesAthlete ? m_seriesAthlete->name : QString();
    reading.nextAthlete = nextAthleteAfter(m_seriesAthlete);
    // The same figures as the history shows for this series.
    MeasurementRecord record;
    // This record is only a carrier for SummaryOf and is not stored here; kind and jumps are all
    // that is filled in.
    record.kind = MeasurementKind::Series;
    record.jumps = JumpsFromStore(m_store);
    const MeasurementSummary summary = SummaryOf(record);
    reading.jumps = summary.jumpCount;
    reading.meanHeight = summary.meanHeight;
    reading.reactiveStrengthIndex = summary.reactiveStrengthIndex();
    shownFor(m_seriesAthlete);
    showReading(reading);
}
