#pragma once

#include "ftbackend.h"
#include "rtsctsloop.h"
#include "stopwatch.h"

#include <QCoreApplication>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

// A recorded or invented course of a jump series: phases on and off the mat.
struct MatScript
{
    // Limits of a script: its file size and its number of phases. With at
    // most 3600 s per phase, no sum of durations can overflow 64 bits.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
    static constexpr qsizetype MaxPhases = 1'000'000;
    struct Phase
    {
        bool pressed = false;
        qint64 startNs = 0; // from the start of the replay
        qint64 durationNs = 0;
    };

    // Appends a phase of `durationNs` (above 0) after the others.
    void add(bool pressed, qint64 durationNs);
    const std::vector<Phase>& phases() const { return m_phases; }
    qint64 totalNs() const { return m_totalNs; }
    bool isEmpty() const { return m_phases.empty(); }

    // Start again with the first phase after the last one; otherwise the mat
    // stays free (nobody on it) after the last phase.
    bool loops = false;

    // The state `ns` nanoseconds after the replay started (free before it).
    bool pressedAt(qint64 ns) const;

    // Reads the text of a script file. Format, one statement per line:
    //   on 0.215     the athlete is on the mat for 0.215 s
    //   off 0,450    off the mat for 0.450 s (decimal point or comma)
    //   loop         only as the last statement: start again from the top
    // Durations are seconds, above 0 and at most 3600, resolved to the
    // nanosecond. Several statements may share a line, separated by ';'.
    // '#' starts a comment; blank lines are ignored. At most MaxPhases
    // phases. On a fault
    // returns false, leaves `script` unchanged and puts a German message with
    // the line number into `errorMessage`.
    static bool parse(const QString& text, MatScript& script, QString* errorMessage);

private:
    std::vector<Phase> m_phases;
    qint64 m_totalNs = 0;
};

// The mat without hardware, for training and demonstrations (--simulate).
// It lists as one adapter with the mat's description, serial "SIMULATION",
// location 00000101 and chip id 0000D1A0, opens by that description, accepts
// RTS and answers modem-status reads with CTS (0x10) while the mat is pressed
// (bit 0 is always set, as real chips do).
//
// Manual mode (the default): the state is whatever setManualPressed set last.
// Script mode (loadScript): the script waits, with the mat free, until
// restartScript starts the replay on the monotonic clock; each further call
// starts it again from the top. Opening the mat does not start it, so a
// measurement can be started first and the script then played into it.
//
// Sampling in the adapter is simulated too: a stream of pin samples at the
// chosen rate on a chip clock that may be set off (setAdapterClockError),
// in packets of 62 samples that arrive on 1 ms USB frames, with the host held
// up now and then if wanted (setHostStalls). Samples that do not fit into
// the queued transfers and the chip's buffer during a stall are lost. The
// stream takes its states from the same mat, at each sample's own moment.
//
// The mat's sampling thread reads it while the window changes it, so its
// state is behind a mutex. The script itself is changed by one thread only.
class SimulatedMatBackend : public FtBackend
{
    Q_DECLARE_TR_FUNCTIONS(SimulatedMatBackend)

public:
    static constexpr char Serial[] = "SIMULATION";
    static constexpr quint32 Location = 0x00000101;
    static constexpr quint32 ChipId = 0x0000D1A0;
    static constexpr FT_HANDLE Handle = 0x51;

    SimulatedMatBackend();
    // Replays scripts on `clock` instead of the system's monotonic clock.
    explicit SimulatedMatBackend(const TickCounter& clock);
    ~SimulatedMatBackend() override;

    void setManualPressed(bool pressed);
    bool manualPressed() const;

    // Switches to script mode with the script in `path`. On a fault returns
    // false with a German message and changes nothing.
    bool loadScript(const QString& path, QString* errorMessage);
    void setScript(const MatScript& script, const QString& name = QString());
    bool scripted() const;
    const MatScript& script() const { return m_script; }
    QString scriptName() const { return m_scriptName; }
    // Starts the replay from the first phase, now.
    void restartScript();
    // Clock reading at which the replay (re)started; 0 before it was started.
    qint64 replayStartCount() const;
    bool replayRunning() const;
    // Seconds since the replay started (0 before).
    double replaySeconds() const;

    // The simulated chip's clock runs this much fast (+) or slow (-), e.g. 0.002.
    void setAdapterClockError(double relative);
    // Every `everyNs` the reading of the stream is held for `durationNs` (0: never).
    void setHostStalls(qint64 everyNs, qint64 durationNs);
    // Samples the stream lost since it started.
    quint64 adapterLostSamples() const;
    // When sample 0 of the stream was taken, and the chip's actual sample period.
    qint64 adapterStreamStartNs() const;
    double adapterSamplePeriodNs() const;

    // The mat's wires bridged, as a person on the mat would close them: CTS
    // follows RTS, for the timing check. RTS raised reads as pressed; while
    // nobody is on the mat and the wires are not bridged, RTS is not seen.
    void setWiresBridged(bool bridged);
    bool wiresBridged() const;

    // What a read would find now.
    bool pressed() const;
    bool isOpen() const;
    bool rtsRaised() const;

    FT_STATUS listDeviceCount(quint32& count) override;
    FT_STATUS listSerialNumber(quint32 index, char (&buffer)[SerialBufferSize]) override;
    FT_STATUS listDescription(quint32 index, char (&buffer)[DescriptionBufferSize]) override;
    FT_STATUS listLocation(quint32 index, quint32& location) override;
    FT_STATUS openByDescription(const char* description, FT_HANDLE& handle) override;
    FT_STATUS setRts(FT_HANDLE handle) override;
    FT_STATUS getModemStatus(FT_HANDLE handle, quint32& modemStatus) override;
    FT_STATUS close(FT_HANDLE handle) override;
    FT_STATUS chipIdLibraryVersion(char* buffer, quint32 size) override;
    FT_STATUS deviceChipId(quint32 index, quint32& chipId) override;
    FT_STATUS startPinSampling(FT_HANDLE handle, const PinSamplingSetup& setup) override;
    FT_STATUS readPinSamples(FT_HANDLE handle, PinSampleBlock& block, int timeoutMs) override;
    FT_STATUS readPins(FT_HANDLE handle, quint8& pins) override;
    FT_STATUS stopPinSampling(FT_HANDLE handle) override;
    FT_STATUS driveRts(FT_HANDLE handle, bool raised) override;
    FT_STATUS writePins(FT_HANDLE handle, quint8 levels) override;
    FT_STATUS chipType(FT_HANDLE handle, QString& type) override;
    QString errorText(FT_STATUS status) const override;

    static constexpr int SamplesPerPacket = 62;

private:
    struct Stream
    {
        bool on = false;
        double periodNs = 100'000;
        qint64 startNs = 0;
        quint64 taken = 0;     // chip samples handed over or lost
        quint64 handedOut = 0; // samples handed to the reader
        quint64 capacity = 0;  // samples the queued transfers and the chip's buffer hold
        quint64 lost = 0;
        qint64 nextStallNs = 0;
    };
    bool pressedAtLocked(qint64 ns) const;
    bool switchClosedAtLocked(qint64 ns) const;
    quint8 pinsAtLocked(qint64 ns) const;
    qint64 nowNs() const;
    void restartScriptLocked();
    bool pressedLocked() const;

    mutable std::mutex m_mutex;
    std::unique_ptr<MonotonicCounter> m_ownClock;
    const TickCounter& m_clock;
    bool m_manualPressed = false;
    bool m_scripted = false;
    MatScript m_script;
    QString m_scriptName;
    bool m_replayStarted = false;
    qint64 m_replayStart = 0;
    bool m_open = false;
    bool m_rts = false;
    // Changes made by hand, so that a sample taken before a change has the old state.
    bool m_manualBefore = false;
    std::vector<std::pair<qint64, bool>> m_manualChanges;
    double m_clockError = 0.002; // a chip clock a little off, as real ones are
    qint64 m_stallEveryNs = 0;
    qint64 m_stallNs = 0;
    Stream m_stream;
    RtsCtsLoop m_loop;
};
