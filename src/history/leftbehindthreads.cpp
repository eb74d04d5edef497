#include "leftbehindthreads.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace {
std::atomic<int> stillRunning{0};
}

void LeftBehindThreads::add(QThread* thread)
{
    ++stillRunning;
    // Counted down once, whether the thread finishes now or ended already.
    auto counted = std::make_shared<std::atomic<bool>>(true);
    auto release = [counted] {
        if (counted->exchange(false))
            --stillRunning;
    };
    // Direct: `finished` comes from the thread itself, as its last act.
    QObject::connect(thread, &QThread::finished, release);
    if (thread->isFinished())
        release();
}

int LeftBehindThreads::running()
{
    return stillRunning.load();
}
