#include "eventwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <thread>

void QtEventWait::WaitMs(qint32 ms)
{
    if (ms <= 0)
        return;
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const QDeadlineTimer deadline(std::chrono::milliseconds(ms), Qt::PreciseTimer);
    // The timer only wakes the sleeping event dispatcher at the deadline; the
    // waits in between sleep until input arrives. (The timed processEvents
    // overload would spin instead of sleeping.)
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    while (!deadline.hasExpired()) {
        if (!wake.isActive())
            wake.start(std::max<qint64>(0, deadline.remainingTime()));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void QtEventWait::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void QtEventWait::WaitForEvents(qint32 ms)
{
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(ms, 0)));
        return;
    }
    // Wakes the dispatcher at the latest after `ms` (it sleeps until input otherwise).
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    wake.start(std::max(ms, 0));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}
