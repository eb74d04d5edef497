#pragma once

#include <QtGlobal>

// What a measuring loop needs of the event loop it runs in: the responsive
// debounce wait and one round of handling pending events per pass.
class EventWait
{
public:
    virtual ~EventWait() = default;
    // Returns once `ms` milliseconds have passed, handling events meanwhile;
    // 0 or less returns at once.
    virtual void WaitMs(qint32 ms) = 0;
    // Handles the events pending now and returns.
    virtual void ProcessMessages() = 0;
    // Handles the events pending now; when there are none, sleeps until one
    // arrives or at most `ms` milliseconds. One pass of a measuring loop.
    virtual void WaitForEvents(qint32 ms) = 0;
};

// The real one: sleeps in the Qt event loop until input or the deadline.
class QtEventWait : public EventWait
{
public:
    void WaitMs(qint32 ms) override;
    void ProcessMessages() override;
    void WaitForEvents(qint32 ms) override;
};
