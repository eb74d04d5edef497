#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

// The tones the program plays for the athlete.
enum class Tone
{
    Ready,     // a measurement waits for the athlete
    Countdown, // each of the last three seconds of a series
    End,       // a series or a single jump has ended
    Click,     // a landing on the mat (only when asked for)
};

struct ScheduledTone
{
    Tone tone = Tone::Ready;
    qint64 atNs = 0; // on the monotonic clock the mat's changes are stamped on

    bool operator==(const ScheduledTone&) const = default;
};

// Which tone sounds when, from what the measuring pages report. Times are
// nanoseconds on the monotonic clock. A tone that is already due comes out
// of takeDue() at once; the countdown and the end of a timed series are
// planned ahead from its first contact, so they sound on time even when the
// window is busy.
class ToneSchedule
{
public:
    // A click at each landing (off unless set).
    void setLandingClick(bool on) { m_click = on; }

    // A single jump or a contact measurement waits for the athlete.
    void singleJumpStarted(qint64 nowNs);
    void contactStarted(qint64 nowNs);
    // A series waits for its first contact. Until it comes, its time counts
    // from now, and it lasts `seconds`.
    void seriesStarted(qint64 nowNs, int seconds);
    // The series' first contact, stamped at `stampNs`: its time counts from here.
    void seriesFirstContact(qint64 stampNs);
    // The athlete has landed on the mat (a contact began). The second landing
    // of a single jump ends it.
    void landed(qint64 stampNs);
    // The series has ended (time up, Stop, or a failing read).
    void seriesEnded(qint64 nowNs);
    // A single jump or contact measurement has ended without its landing
    // (Stop, a failing read); nothing more sounds for it.
    void measurementEnded(qint64 nowNs);

    // The tones due at `nowNs`, in time order; they leave the plan.
    QList<ScheduledTone> takeDue(qint64 nowNs);
    // When the next planned tone is due; none when nothing is planned.
    std::optional<qint64> nextDueNs() const;
    // A measurement runs (from its start to its end).
    bool active() const { return m_kind != Kind::None; }

private:
    enum class Kind
    {
        None,
        SingleJump,
        Contact,
        Series,
    };

    void add(Tone tone, qint64 atNs);
    void planSeriesEnd(qint64 fromNs);
    void dropPlanned(Tone tone);

    Kind m_kind = Kind::None;
    bool m_click = false;
    int m_landings = 0;
    int m_seriesSeconds = 0;
    bool m_endSounded = false;
    QList<ScheduledTone> m_plan; // in time order
};
