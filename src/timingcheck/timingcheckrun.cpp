/*
 * Runs one timing check as a small state machine on a borrowed mat. start() opens the record
 * before the RTS pattern begins, poll() reads the mat and tests whether the run is over, and
 * finish() closes the record again. The mat holds the command log and the recorded changes; the
 * run keeps its state, the failure text and the analysis made at the end.
 */
#include "timingcheckrun.h"

#include "mat.h"

TimingCheckRun::TimingCheckRun(Mat& mat) : TimingCheckRun(mat, Options{}) {}

TimingCheckRun::TimingCheckRun(Mat& mat, Options options)
    : m_mat(mat), m_options(std::move(options))
{
}

TimingCheckRun::~TimingCheckRun()
{
    // Never leaves RTS in the pattern's hands, nor the mat held fast.
    if (running())
        cancel();
}

bool TimingCheckRun::start()
{
    if (m_state == State::Running)
        return true;
    // Clears the last run's results first, so a start that fails leaves no old figures behind.
    m_analysis = TimingAnalysis{};
    m_failure.clear();
    m_mat.beginRecord();
    if (!m_mat.playRtsPattern(m_options.offsetsNs)) {
        m_mat.endRecord();
        m_failure = tr("Dieser Adapter kann RTS nicht schalten: Die Prüfung ist nur mit der "
                       "Kontaktmatte am FTDI-Adapter möglich.");
        m_state = State::Failed;
        return false;
    }
    m_state = State::Running;
    return true;
}

int TimingCheckRun::commandsMade() const
{
    return int(m_mat.rtsDriveLog().commands.size());
}

int TimingCheckRun::changesSeen() const
{
    return int(m_mat.record().changes.size());
}

void TimingCheckRun::cancel()
{
    if (!running())
        return;
    finish(State::Cancelled);
}

void TimingCheckRun::finish(State state)
{
    // Finished is reached only after the log reports the pattern's end, so there is nothing left
    // to stop. The other outcomes, NoChange included, can come in mid-pattern.
    if (state != State::Finished)
        m_mat.cancelRtsPattern();
    m_mat.endRecord();
    m_state = state;
}

TimingCheckRun::State TimingCheckRun::poll()
{
    if (!running())
        return m_state;
    m_mat.ReadContact();
    const MatRecord& record = m_mat.record();
    const RtsDriveLog& log = m_mat.rtsDriveLog();
    // The failures are tested before the normal end: a run that lost changes must not be analysed,
    // since the gaps would count as missed commands.
    if (!log.failure.isEmpty()) {
        m_failure = log.failure;
        finish(State::Failed);
    } else if (m_mat.lastReadFailed()) {
        // The mat has said why once already, in its own message.
        m_failure = tr("Die Kontaktmatte lässt sich nicht lesen.");
        finish(State::Failed);
    } else if (record.overflowed) {
        m_failure = tr("Änderungen der Kontaktmatte sind verloren gegangen.");
        finish(State::Failed);
    } else if (!log.commands.empty() && record.changes.empty() &&
               record.seenUntilNs >= log.commands.front().tNs + m_options.noChangeAfterNs) {
        finish(State::NoChange);
    } else if (log.ended &&
               (log.commands.empty() ||
                record.seenUntilNs >= log.commands.back().tNs + m_options.window.lateNs)) {
        // The last command has had its full late window by now, 30 ms by default, so a late answer
        // is not taken for a missed one.
        std::vector<CommandedChange> commanded;
        commanded.reserve(log.commands.size());
        for (const RtsCommand& command : log.commands)
            commanded.push_back(CommandedChange{command.raised, command.tNs});
        m_analysis = analyseTiming(commanded, record.changes, m_options.window);
        finish(State::Finished);
    }
    return m_state;
}
