#pragma once

#include "toneschedule.h"

#include <QObject>

#include <functional>
#include <memory>

// Plays the tone schedule through the desktop's PulseAudio server
// (PipeWire's pipewire-pulse is one). The schedule and the output run on a
// thread of their own that writes the sound in 5 ms blocks, so a tone is on
// time while the window's thread is busy (a measuring loop, a chart being
// redrawn, the history being written).
//
// Without a sound server, or when the output fails, nothing sounds and
// problemChanged() says why; the next measurement's start tries again. A
// server that stops answering counts as failed after a few seconds, and
// closing never waits for the server.
class SoundOutput : public QObject
{
    Q_OBJECT
public:
    explicit SoundOutput(QObject* parent = nullptr);
    ~SoundOutput() override;

    // Runs `event` on the schedule on the sound thread, then plays what is due.
    void post(std::function<void(ToneSchedule&)> event);
    // Loudness 0–100 (percent, on a perceived scale).
    void setVolume(int percent);
    // Opens the output now, so that the next tone need not wait for it.
    void prepare();
    // The output is closed after this long without a running measurement.
    void setIdleCloseMs(int ms);

signals:
    // Why nothing sounds, or an empty text once it works again.
    void problemChanged(const QString& text);
    // A tone went to the output at `atNs` (monotonic clock) for the moment `dueNs`.
    void tonePlayed(Tone tone, qint64 dueNs, qint64 atNs);

private:
    class Player;
    std::shared_ptr<Player> m_player;
};
