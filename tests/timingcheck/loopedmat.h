#pragma once

#include "mat.h"
#include "simulatedtime.h"

#include <deque>

// A mat in simulated time whose RTS reaches CTS as the timing check needs
// it: each commanded change is made at its due moment and seen `delayNs`
// (plus the next of `jitterNs`) later, unless the wire is broken. Faults can
// be put in: a driver that cannot switch, a switch that fails, failing reads.
class LoopedMat : public Mat
{
public:
    explicit LoopedMat(SimulatedTime& time) : m_time(time) {}

    qint64 delayNs = 300'000;
    std::vector<qint64> jitterNs;
    qint64 uncertaintyNs = 100'000;
    bool wired = true;
    bool canDrive = true;
    int failingCommand = -1; // this command's switch fails
    qint64 readsFailFromNs = std::numeric_limits<qint64>::max();

    bool MatFound() const override { return true; }
    void OpenMatDevice() override {}
    bool ReadContact() override;
    bool lastReadFailed() const override { return m_time.nowNs() >= readsFailFromNs; }
    void rearmReadReports() override {}
    void beginRecord() override;
    void endRecord() override { m_recording = false; }
    const MatRecord& record() const override { return m_record; }
    bool playRtsPattern(const std::vector<qint64>& offsetsNs) override;
    void cancelRtsPattern() override { m_cancelled = true; }
    const RtsDriveLog& rtsDriveLog() const override { return m_log; }

    bool recording() const { return m_recording; }
    bool cancelled() const { return m_cancelled; }
    bool rtsRaised() const { return m_raised; }

private:
    SimulatedTime& m_time;
    MatRecord m_record;
    bool m_recording = false;
    RtsDriveLog m_log;
    std::vector<qint64> m_offsets;
    qint64 m_baseNs = 0;
    size_t m_next = 0;
    bool m_playing = false;
    bool m_cancelled = false;
    bool m_raised = true;
    std::deque<MatChange> m_inFlight; // changes on their way to CTS
};
