#pragma once

#include <QMutex>
#include <QString>
#include <QWaitCondition>

// The turns of this program's write transactions on one SQLite file (each
// connection of the file shares one gate). SQLite's own lock lets a waiting
// writer poll, so a pull that starts its next transaction at once could
// keep a measurement out for long; here a pull's transaction gives way to
// any writer that waits, which then goes first.
class WriteGate
{
public:
    // The gate of `file` (its absolute path), made at the first call.
    static WriteGate& ofFile(const QString& file);

    // Waits for the turn, at most `timeoutMs`; false when it did not come.
    // `givesWay`: waits as well while another writer waits.
    bool enter(bool givesWay, int timeoutMs);
    void leave();

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_busy = false;
    int m_waiting = 0; // writers waiting that do not give way
};
