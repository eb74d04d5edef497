#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>

struct pa_context;
struct pa_mainloop;
struct pa_stream;

// One playback stream to the desktop's PulseAudio server, driven on the
// calling thread by a main loop of its own, so that every wait has a
// deadline: a server that stops answering (a stalled or stopped process)
// makes open() or write() fail after that time instead of holding the
// thread for ever. interrupt() ends a wait at once from any other thread.
class PulsePlayback
{
public:
    PulsePlayback();
    ~PulsePlayback();
    PulsePlayback(const PulsePlayback&) = delete;
    PulsePlayback& operator=(const PulsePlayback&) = delete;

    enum class Result
    {
        Done,
        Failed,      // the server refused or went away
        TimedOut,    // the server did not answer in time
        Interrupted, // interrupt() was called
    };

    // 16-bit mono PCM at `rate`; the server holds `targetBytes` ahead and
    // starts playing (again) once `startBytes` are there.
    Result open(const char* streamName, uint32_t rate, uint32_t targetBytes, uint32_t startBytes,
                int timeoutMs);
    bool isOpen() const { return m_stream != nullptr; }
    // Waits for room in the server's buffer as it plays.
    Result write(const void* data, std::size_t bytes, int timeoutMs);
    // Lets the stream and the connection go; never waits for the server.
    void close();

    // From any thread: the wait going on now, and every later one, ends.
    void interrupt();
    // The server's own words for the last failure.
    QString lastError() const;

private:
    // Runs the loop until `ready` returns true, the deadline passes or the
    // server fails.
    template<typename Ready>
    Result runUntil(Ready ready, int timeoutMs);
    bool failed() const;

    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::atomic<bool> m_interrupted{false};
};
