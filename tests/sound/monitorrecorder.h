#pragma once

#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// Records a PulseAudio source (a null sink's monitor) with parec as 16-bit
// mono PCM at 48 kHz, and ties each sample to the monotonic clock: every
// block read is stamped when it arrives, and a sample's moment is the
// earliest that any block's arrival allows (delivery only ever adds delay).
class MonitorRecorder
{
public:
    static constexpr int SampleRate = 48000;

    ~MonitorRecorder();
    // Starts parec on `source`; false with the reason when it does not run.
    bool start(const QString& source, QString* error);
    void stop();

    qint64 sampleCount() const;
    // The monotonic clock (ns) at which sample `index` was played into the sink.
    qint64 timeOfSample(qint64 index) const;
    // The moments where sound begins: a sample above `threshold` after at
    // least `quietMs` of samples below it.
    QList<qint64> onsetsNs(int threshold = 1500, int quietMs = 40) const;

private:
    struct Arrival
    {
        qint64 atNs;
        qint64 samplesSoFar;
    };

    QThread* m_reader = nullptr;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<qint16> m_samples;
    std::vector<Arrival> m_arrivals;
    QString m_error;
};
