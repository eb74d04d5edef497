#pragma once

#include "toneschedule.h"

#include <QIODevice>

#include <mutex>
#include <vector>

// How a tone sounds: a sine of `frequencyHz` for `durationMs`, or two such
// parts after each other (the end tone falls by a fifth).
struct ToneShape
{
    double frequencyHz = 0;
    int durationMs = 0;
    double secondFrequencyHz = 0; // 0: one part only
    int secondDurationMs = 0;
};
ToneShape shapeOf(Tone tone);

// 16-bit mono samples of a tone at `sampleRate`, scaled by `gain` (0–1). Each
// part rises and falls over a few milliseconds, so it starts and stops
// without a crack.
std::vector<qint16> toneSamples(Tone tone, int sampleRate, double gain);

// An endless stream of 16-bit mono PCM for an audio output to pull: silence,
// with each tone given to play() mixed in from the next sample read. Written
// on one thread, read on the output's.
class ToneStream : public QIODevice
{
    Q_OBJECT
public:
    explicit ToneStream(int sampleRate, QObject* parent = nullptr);

    int sampleRate() const { return m_sampleRate; }
    // Starts `tone` at the next sample read, on top of what still sounds.
    void play(Tone tone, double gain);
    // Samples read so far.
    qint64 samplesRead() const;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    struct Sounding
    {
        std::vector<qint16> samples;
        size_t next = 0;
    };

    const int m_sampleRate;
    mutable std::mutex m_mutex;
    std::vector<Sounding> m_sounding;
    qint64 m_samplesRead = 0;
};
