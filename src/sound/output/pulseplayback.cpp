/*
 * Plays 16-bit mono sound through a PulseAudio server, with a time limit on each wait. The object
 * owns one main loop for its whole life, while open() creates a context and a stream on it and
 * close() releases them. No thread runs the loop: runUntil turns it while open() or write() waits,
 * and write() gives it one more pass at the end. interrupt() ends such a wait early.
 */
#include "pulseplayback.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <chrono>

PulsePlayback::PulsePlayback() : m_loop(pa_mainloop_new()) {}

// The context and the stream use the loop, so they must go first.
PulsePlayback::~PulsePlayback()
{
    close();
    pa_mainloop_free(m_loop);
}

// Turns the loop until ready() holds, the connection fails, interrupt() is called or the time is
// up. The checks come before the deadline test, so a condition already met gives Done even with a
// timeout of 0.
template<typename Ready>
PulsePlayback::Result PulsePlayback::runUntil(Ready ready, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (m_interrupted)
            return Result::Interrupted;
        if (failed())
            return Result::Failed;
        if (ready())
            return Result::Done;
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Result::TimedOut;
        // One pass of the loop, sleeping at most until the deadline;
        // interrupt() wakes it.
        if (pa_mainloop_prepare(m_loop, int(std::min<long long>(left.count(), 1'000'000))) < 0 ||
            pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0)
            return m_interrupted ? Result::Interrupted : Result::Failed;
    }
}

// A context or stream that does not exist yet counts as no failure, so open() can wait for the
// context before it has a stream.
bool PulsePlayback::failed() const
{
    if (m_context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        return true;
    return m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
}

PulsePlayback::Result PulsePlayback::open(const char* streamName, uint32_t rate,
                                          uint32_t targetBytes, uint32_t startBytes,
                                          int timeoutMs)
{
    // Drops an earlier connection, so open() may be called again. After a failure the new context
    // stays, which lets lastError() still read the reason.
    close();
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Plenvik");
    if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return Result::Failed;
    Result result = runUntil(
        [this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }, timeoutMs);
    if (result != Result::Done)
        return result;

    pa_sample_spec format{};
    format.format = PA_SAMPLE_S16LE;
    format.rate = rate;
    format.channels = 1;
    pa_buffer_attr buffer{};
    buffer.maxlength = uint32_t(-1);
    // Sizes are in bytes, two per sample: at 48 000 Hz, 4800 bytes last 50 ms. Playback starts
    // once startBytes are queued; a field set to the highest value leaves the choice to the
    // server.
    buffer.tlength = targetBytes;
    buffer.prebuf = startBytes;
    buffer.minreq = startBytes;
    buffer.fragsize = uint32_t(-1);
    m_stream = pa_stream_new(m_context, streamName, &format, nullptr);
    if (!m_stream)
        return Result::Failed;
    // The flags libpulse-simple uses: the latency asked for is kept.
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY |
                                         PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0)
        return Result::Failed;
    return runUntil([this] { return pa_stream_get_state(m_stream) == PA_STREAM_READY; },
                    timeoutMs);
}

// Sends the data in pieces as the server makes room. The timeout applies to each wait and starts
// anew for the next piece, so the whole call can take longer.
PulsePlayback::Result PulsePlayback::write(const void* data, std::size_t bytes, int timeoutMs)
{
    if (!m_stream)
        return Result::Failed;
    const auto* next = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        std::size_t room = 0;
        const Result result = runUntil(
            [&] {
                // The highest value of size_t signals an error here, not free space, and must not
                // be taken as a size.
                room = pa_stream_writable_size(m_stream);
                return room > 0 && room != std::size_t(-1);
            },
            timeoutMs);
        if (result != Result::Done)
            return result;
        // With 1000 bytes to send and room for 400, 400 go out and the loop waits again for the
        // other 600. Without a release function libpulse copies the data, so the caller may reuse
        // its buffer.
        const std::size_t piece = std::min(room, bytes);
        if (pa_stream_write(m_stream, next, piece, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return Result::Failed;
        next += piece;
        bytes -= piece;
    }
    // What was written goes out now, not at the next wait.
    pa_mainloop_iterate(m_loop, 0, nullptr);
    return Result::Done;
}

void PulsePlayback::close()
{
    // Disconnecting only sends; nothing here waits for the server's answer.
    if (m_stream) {
        // The stream goes before the context it belongs to. Clearing both pointers makes a second
        // close() harmless and tells write() that nothing is open.
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

void PulsePlayback::interrupt()
{
    // The flag is set before the wake-up, so the woken loop finds it. No method here clears it, so
    // later waits return Interrupted too.
    m_interrupted = true;
    pa_mainloop_wakeup(m_loop);
}

// Reads the error from the context, so it must be called before close(); without a context the
// text is empty.
QString PulsePlayback::lastError() const
{
    return m_context ? QString::fromUtf8(pa_strerror(pa_context_errno(m_context))) : QString();
}
