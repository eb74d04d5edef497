/*
 * Turns what the measuring pages show into calls on a ToneSchedule, posted to the sound output.
 * The pages' signals arrive in the slots here; each takes the time at once and posts a small
 * function carrying it. Single jumps and contact times ask soundOn at each event, while a series
 * asks once when it starts waiting and keeps the answer in m_seriesSounding. The last state of
 * each page is remembered, so that only a change to OnMat counts as a landing. Problems of the
 * output come back through showProblem to the status bar.
 */
#include "soundcontroller.h"

#include "appsettings.h"
#include "contacttimepage.h"
#include "seriespage.h"
#include "singlejumppage.h"
#include "soundoutput.h"
#include "stopwatch.h"

#include <QLabel>
#include <QStatusBar>

namespace {

// The clock the mat's changes are stamped on, which the tones are planned on.
qint64 nowNs()
{
    // A series' firstContactNs goes into the same schedule as these readings, so both have to stay
    // on one clock.
    return MonotonicCounter().counter();
}

} // namespace

SoundController::SoundController(SingleJumpPage& single, ContactTimePage& contact,
                                 SeriesPage& series, const AppSettings& settings,
                                 QStatusBar* statusBar, QObject* parent)
    : QObject(parent), m_series(series), m_settings(settings), m_output(new SoundOutput(this))
{
    if (statusBar) {
        m_statusPanel = new QLabel(statusBar);
        m_statusPanel->setObjectName(QStringLiteral("StatusPanelKlang"));
        m_statusPanel->setFrameShape(QFrame::StyledPanel);
        m_statusPanel->setFrameShadow(QFrame::Sunken);
        statusBar->addPermanentWidget(m_statusPanel);
        m_statusPanel->hide();
    }
    // Connected before prepare() below, so that a problem reported while the output opens is not
    // lost.
    connect(m_output, &SoundOutput::problemChanged, this, &SoundController::showProblem);
    connect(&single, &SingleJumpPage::matStateShown, this, &SoundController::singleJumpState);
    connect(&single, &SingleJumpPage::measurementFinished, this, [this] {
        // Back to Idle, because a measurement can end with the athlete on the mat: with OnMat left
        // here, the next landing would look like a repeat and stay silent.
        m_singleState = MatPanelState::Idle;
        if (soundOn())
            m_output->post([at = nowNs()](ToneSchedule& s) { s.measurementEnded(at); });
    });
    connect(&contact, &ContactTimePage::matStateShown, this, &SoundController::contactState);
    connect(&contact, &ContactTimePage::measurementFinished, this, [this] {
        m_contactState = MatPanelState::Idle;
        if (soundOn())
            m_output->post([at = nowNs()](ToneSchedule& s) { s.measurementEnded(at); });
    });
    connect(&series, &SeriesPage::matStateShown, this, &SoundController::seriesState);
    connect(&series, &SeriesPage::seriesStatusShown, this, &SoundController::seriesStatus);
    // The output is opened ahead, so that the first tone need not wait for it.
    if (m_settings.Klang.enabled) {
        m_output->setVolume(m_settings.Klang.volume);
        m_output->prepare();
    }
}

SoundController::~SoundController() = default;

// More than a query: it notes that a tone was wanted, refreshes the status bar, and hands volume
// and landing click to the output. Callers post their event after it, so the click setting is
// posted ahead of the landing it applies to.
bool SoundController::soundOn()
{
    const SoundSettings& sound = m_settings.Klang;
    m_toneWanted = sound.enabled;
    updateStatusPanel();
    if (!sound.enabled)
        return false;
    m_output->setVolume(sound.volume);
    m_output->post([click = sound.landingClick](ToneSchedule& s) { s.setLandingClick(click); });
    return true;
}

// The state is stored even when tones are off. OnMat shown twice in a row gives one landing, since
// the second call finds OnMat in `before`. soundOn comes last in each condition, so that its side
// effects happen only at events that sound.
void SoundController::singleJumpState(MatPanelState state)
{
    const MatPanelState before = std::exchange(m_singleState, state);
    if (state == MatPanelState::Armed && soundOn())
        m_output->post([at = nowNs()](ToneSchedule& s) { s.singleJumpStarted(at); });
    else if (state == MatPanelState::OnMat && before != MatPanelState::OnMat && soundOn())
        m_output->post([at = nowNs()](ToneSchedule& s) { s.landed(at); });
}

void SoundController::contactState(MatPanelState state)
{
    const MatPanelState before = std::exchange(m_contactState, state);
    if (state == MatPanelState::Armed && soundOn())
        m_output->post([at = nowNs()](ToneSchedule& s) { s.contactStarted(at); });
    else if (state == MatPanelState::OnMat && before != MatPanelState::OnMat && soundOn())
        m_output->post([at = nowNs()](ToneSchedule& s) { s.landed(at); });
}

void SoundController::seriesState(MatPanelState state)
{
    // The first contact shows OnMat twice, around the status "Started".
    const MatPanelState before = std::exchange(m_seriesState, state);
    // Asks m_seriesSounding and not soundOn, so switching tones off during a series does not cut
    // its landings.
    if (m_seriesSounding && state == MatPanelState::OnMat && before != MatPanelState::OnMat)
        m_output->post([at = nowNs()](ToneSchedule& s) { s.landed(at); });
}

void SoundController::seriesStatus(SeriesObserver::Status status)
{
    switch (status) {
    case SeriesObserver::Status::Waiting:
        // A series switched on while silent stays silent to its end, and the
        // other way round: its tones belong together.
        m_seriesSounding = soundOn();
        // The capture copies the series' length now; a later change of the setting does not reach
        // the posted function.
        if (m_seriesSounding)
            m_output->post([at = nowNs(), seconds = m_settings.ZeitSerie](ToneSchedule& s) {
                s.seriesStarted(at, seconds);
            });
        break;
    case SeriesObserver::Status::Started:
        // The measured time of the contact, not the time this status arrives, which is later.
        if (m_seriesSounding)
            m_output->post([at = m_series.measurement().firstContactNs()](ToneSchedule& s) {
                s.seriesFirstContact(at);
            });
        break;
    case SeriesObserver::Status::Ended:
    case SeriesObserver::Status::ReadFailed:
        if (m_seriesSounding)
            m_output->post([at = nowNs()](ToneSchedule& s) { s.seriesEnded(at); });
        // Cleared only after the end was posted, which still needs the flag.
        m_seriesSounding = false;
        m_seriesState = MatPanelState::Idle;
        break;
    case SeriesObserver::Status::Reset:
        break;
    }
}

void SoundController::showProblem(const QString& text)
{
    m_problem = text;
    updateStatusPanel();
}

// Example: the output fails at the start with tones on. m_toneWanted is still false, so the panel
// stays hidden; the first armed jump sets it through soundOn and the panel appears. Without a
// status bar there is no panel, and the reason is kept in m_problem alone.
void SoundController::updateStatusPanel()
{
    if (!m_statusPanel)
        return;
    // Not at the program's start: only once a tone was wanted and stays silent.
    const QString problem = m_toneWanted && m_settings.Klang.enabled ? m_problem : QString();
    // Short in the status bar, which the mat, the athlete and the simulation
    // warning fill already; the whole reason in the tooltip.
    const QString shown = problem.isEmpty() ? QString() : tr("Töne aus");
    m_statusPanel->setText(shown);
    m_statusPanel->setAccessibleName(shown);
    m_statusPanel->setToolTip(problem);
    m_statusPanel->setAccessibleDescription(problem);
    m_statusPanel->setVisible(!shown.isEmpty());
}
