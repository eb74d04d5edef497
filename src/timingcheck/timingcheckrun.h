#pragma once

#include "timinganalysis.h"
#include "timingpattern.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

class Mat;

// One run of the timing check on the mat: RTS driven in the pattern by the
// thread that reads the mat, the mat's changes recorded as a measurement
// records them (same path, same clock), and at the end each commanded change
// matched to the change seen. Time is the mat's own: how far it has been
// read (MatRecord::seenUntilNs), so the run needs no clock of its own.
//
// Driven by poll(), which the window's timer (or the command line's loop)
// calls every few milliseconds; nothing here waits.
class TimingCheckRun
{
    Q_DECLARE_TR_FUNCTIONS(TimingCheckRun)

public:
    enum class State
    {
        Ready,
        Running,
        Finished,  // the figures are there
        NoChange,  // nothing seen in the first second: nobody on the mat, wires not bridged
        Cancelled, // "Abbrechen"
        Failed,    // RTS could not be driven, or the mat could not be read
    };
    struct Options
    {
        std::vector<qint64> offsetsNs = TimingPattern::offsetsNs();
        qint64 noChangeAfterNs = 1'000'000'000;
        TimingWindow window;
    };

    explicit TimingCheckRun(Mat& mat);
    TimingCheckRun(Mat& mat, Options options);
    ~TimingCheckRun();
    TimingCheckRun(const TimingCheckRun&) = delete;
    TimingCheckRun& operator=(const TimingCheckRun&) = delete;

    // Begins the record and the pattern. False (state Failed) when the mat
    // cannot drive RTS.
    bool start();
    // Takes in what the mat has read since and ends the run when it is over.
    State poll();
    // Stops the pattern (RTS is raised again by the thread that drives it).
    void cancel();

    State state() const { return m_state; }
    bool running() const { return m_state == State::Running; }
    int commandsPlanned() const { return int(m_options.offsetsNs.size()); }
    int commandsMade() const;
    // Changes the mat has reported since the start.
    int changesSeen() const;
    // Once Finished.
    const TimingAnalysis& analysis() const { return m_analysis; }
    // What went wrong (Failed), in German.
    const QString& failure() const { return m_failure; }

private:
    void finish(State state);

    Mat& m_mat;
    Options m_options;
    State m_state = State::Ready;
    TimingAnalysis m_analysis;
    QString m_failure;
};
