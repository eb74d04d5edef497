#pragma once

// Only one measuring loop runs at a time in the whole program. The loops
// share the mat and the stopwatch, and a Start clicked on another page while
// a loop runs would nest a second loop inside the first one's event handling
// (and the contact-time loop would restart the stopwatch under it).
class LoopGuard
{
public:
    LoopGuard() : m_acquired(!s_active)
    {
        if (m_acquired)
            s_active = true;
    }
    ~LoopGuard()
    {
        if (m_acquired)
            s_active = false;
    }
    LoopGuard(const LoopGuard&) = delete;
    LoopGuard& operator=(const LoopGuard&) = delete;

    // False when another loop was running already: the caller does nothing.
    bool acquired() const { return m_acquired; }
    static bool anyLoopRunning() { return s_active; }

private:
    static inline bool s_active = false;
    bool m_acquired;
};
