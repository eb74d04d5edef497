#pragma once

class QThread;

// Threads the program stopped waiting for because a server stopped
// answering in the middle of a call: they end by themselves once the call
// returns. Counted so that the end of the program need not tear down the
// libraries such a thread may still be using (see main), and so that tests
// can wait for them.
namespace LeftBehindThreads {
// Counts `thread` until it has finished; nothing for one that has already.
void add(QThread* thread);
// How many of them still run.
int running();
} // namespace LeftBehindThreads
