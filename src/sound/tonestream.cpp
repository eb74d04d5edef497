/*
 * Renders tones as 16-bit sine samples and mixes them into a stream that never runs out. play()
 * renders the whole tone before taking the lock, then queues it with a read position of its own.
 * readData() adds the queued tones into one block, moves their positions on and drops those played
 * out. The mutex covers the queue and the sample counter, so play() and a read may come from
 * different threads.
 */
#include "tonestream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

ToneShape shapeOf(Tone tone)
{
    switch (tone) {
    case Tone::Ready:
        return {880.0, 150, 0, 0};
    case Tone::Countdown:
        return {1000.0, 120, 0, 0};
    case Tone::End:
        return {1320.0, 250, 880.0, 350};
    case Tone::Click:
        return {2000.0, 15, 0, 0};
    }
    // A value outside the enum gets a zero shape, from which toneSamples() makes no samples.
    return {};
}

namespace {

// Rise and fall of each part: short enough for a sharp onset.
constexpr double EdgeMs = 4.0;

void appendPart(std::vector<qint16>& out, double frequencyHz, int durationMs, int sampleRate,
                double gain)
{
    const int count = int(std::lround(double(durationMs) * sampleRate / 1000.0));
    // 192 samples at 48000 Hz; the minimum of 1 keeps the divisions by `edge` defined at very low
    // rates.
    const int edge = std::max(1, int(std::lround(EdgeMs * sampleRate / 1000.0)));
    const double amplitude = 32767.0 * std::clamp(gain, 0.0, 1.0);
    for (int i = 0; i < count; ++i) {
        double envelope = 1.0;
        const int fromEnd = count - 1 - i;
        // In a part longer than one edge the first and last samples are 0, so two parts meet at
        // silence although each starts its sine afresh.
        if (i < edge)
            envelope = 0.5 - 0.5 * std::cos(std::numbers::pi * i / edge);
        else if (fromEnd < edge)
            envelope = 0.5 - 0.5 * std::cos(std::numbers::pi * fromEnd / edge);
        const double phase = 2.0 * std::numbers::pi * frequencyHz * i / sampleRate;
        out.push_back(qint16(std::lround(amplitude * envelope * std::sin(phase))));
    }
}

} // namespace

std::vector<qint16> toneSamples(Tone tone, int sampleRate, double gain)
{
    const ToneShape shape = shapeOf(tone);
    std::vector<qint16> samples;
    appendPart(samples, shape.frequencyHz, shape.durationMs, sampleRate, gain);
    if (shape.secondFrequencyHz > 0)
        appendPart(samples, shape.secondFrequencyHz, shape.secondDurationMs, sampleRate, gain);
    return samples;
}

ToneStream::ToneStream(int sampleRate, QObject* parent)
    : QIODevice(parent), m_sampleRate(sampleRate)
{
}

void ToneStream::play(Tone tone, double gain)
{
    Sounding sounding{toneSamples(tone, m_sampleRate, gain), 0};
    const std::lock_guard lock(m_mutex);
    m_sounding.push_back(std::move(sounding));
}

qint64 ToneStream::samplesRead() const
{
    const std::lock_guard lock(m_mutex);
    return m_samplesRead;
}

qint64 ToneStream::bytesAvailable() const
{
    // Endless: silence is always there.
    return std::numeric_limits<int>::max() + QIODevice::bytesAvailable();
}

qint64 ToneStream::readData(char* data, qint64 maxSize)
{
    const qint64 count = maxSize / qint64(sizeof(qint16));
    // Summed as int so that overlapping tones cannot wrap: 30000 + 10000 stays 40000 here and is
    // clamped to 32767 below.
    std::vector<int> mix(size_t(count), 0);
    {
        const std::lock_guard lock(m_mutex);
        for (Sounding& sounding : m_sounding) {
            // A tone ending inside the block leaves the rest silent. A 720-sample click read 240
            // samples at a time spans three blocks and is then erased.
            const size_t take = std::min(size_t(count), sounding.samples.size() - sounding.next);
            for (size_t i = 0; i < take; ++i)
                mix[i] += sounding.samples[sounding.next + i];
            sounding.next += take;
        }
        std::erase_if(m_sounding,
                      [](const Sounding& each) { return each.next >= each.samples.size(); });
        m_samplesRead += count;
    }
    for (qint64 i = 0; i < count; ++i) {
        const qint16 sample = qint16(std::clamp(mix[size_t(i)], -32768, 32767));
        std::memcpy(data + i * qint64(sizeof(qint16)), &sample, sizeof(qint16));
    }
    return count * qint64(sizeof(qint16));
}

qint64 ToneStream::writeData(const char* data, qint64 maxSize)
{
    Q_UNUSED(data);
    Q_UNUSED(maxSize);
    return -1;
}
