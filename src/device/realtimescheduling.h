#pragma once

#include <functional>

// How the calling thread asks for real-time scheduling, best first: SCHED_FIFO
// where the process may set it itself, else RealtimeKit over the D-Bus system
// bus (as audio programs do), else it stays at normal priority. Every failure
// is quiet: a desktop without RealtimeKit or a container without a system bus
// simply measures at normal priority.
enum class ThreadPriority
{
    Normal,
    Fifo,
    RealtimeKit,
};

struct RealtimeRequest
{
    // Each returns true when the calling thread got that scheduling.
    std::function<bool(int priority)> fifo;
    std::function<bool(int priority)> realtimeKit;

    // The real system calls.
    static RealtimeRequest system();
    ThreadPriority apply(int priority) const;
};

// SCHED_FIFO for the calling thread with pthread_setschedparam.
bool requestFifoScheduling(int priority);
// RealtimeKit1.MakeThreadRealtime for the calling thread over the system bus.
bool requestRealtimeKitScheduling(int priority);
// Name for benches ("SCHED_FIFO", "RealtimeKit", "normal").
const char* threadPriorityName(ThreadPriority priority);
