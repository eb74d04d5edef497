#pragma once

#include <QObject>

#include <chrono>
#include <deque>

class QTimer;

// Turns the press and release events of the key that stands on the
// simulated mat into steps on and off it. Holding a key makes the window
// system repeat it as a release followed by a press with the same time
// stamp, and under load that pair is not always marked as a repeat (the
// press arrives too late for the toolkit to see it). Every change is
// therefore passed on after a fixed delay, within which a release is taken
// back when the press of the same moment follows. Presses wait as long as
// releases, so the times between changes stay as the user made them.
class KeyHold : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultDelay{120};

    explicit KeyHold(std::chrono::milliseconds delay = DefaultDelay, QObject* parent = nullptr);

    // A key event: `timestamp` as the window system stamped it.
    void press(quint64 timestamp, bool autoRepeat);
    void release(quint64 timestamp, bool autoRepeat);
    // Drops what is still waiting and steps off at once (the window lost
    // the keyboard, so the real release may never come).
    void letGo();

    // The state passed on so far.
    bool held() const { return m_held; }
    // Nothing is waiting to be passed on.
    bool settled() const { return m_pending.empty(); }

signals:
    void changed(bool held);

private:
    struct Pending
    {
        bool held;
        quint64 timestamp;
        std::chrono::steady_clock::time_point due;
    };
    void enqueue(bool held, quint64 timestamp);
    void passOnDue();
    void scheduleNext();

    std::chrono::milliseconds m_delay;
    QTimer* m_timer;
    std::deque<Pending> m_pending;
    bool m_held = false;   // passed on
    bool m_target = false; // after everything pending
};
