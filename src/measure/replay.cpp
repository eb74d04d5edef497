#include "replay.h"

#include "appsettings.h"
#include "eventwait.h"
#include "mat.h"
#include "seriesmeasurement.h"
#include "seriesstore.h"
#include "stopwatch.h"
#include "stringgrid.h"
#include "userreport.h"

#include <functional>
#include <limits>

namespace {

// A mat whose record is known in full from the beginning: every change is
// there at the first read, and nothing more will come.
class ReplayedMat : public Mat
{
public:
    explicit ReplayedMat(const MatRecord& record) : m_given(record) {}
    bool MatFound() const override { return true; }
    void OpenMatDevice() override {}
    bool ReadContact() override { return m_record.initialPressed; }
    bool lastReadFailed() const override { return false; }
    void rearmReadReports() override {}
    void beginRecord() override
    {
        m_record = m_given;
        m_record.overflowed = false;
        m_record.seenUntilNs = std::numeric_limits<qint64>::max() / 4;
    }
    void endRecord() override {}
    const MatRecord& record() const override { return m_record; }

private:
    const MatRecord& m_given;
    MatRecord m_record;
};

// Time stands still at the record's start: the loops compute only from the
// changes' stamps.
class StillCounter : public TickCounter
{
public:
    explicit StillCounter(qint64 at) : m_at(at) {}
    qint64 frequency() const override { return 1'000'000'000; }
    qint64 counter() const override { return m_at; }

private:
    qint64 m_at;
};

// Each pass of the loop calls `onPass`: everything was read in the first.
class ReplayWait : public EventWait
{
public:
    void WaitMs(qint32) override {}
    void ProcessMessages() override {}
    void WaitForEvents(qint32) override
    {
        if (onPass)
            onPass();
    }
    std::function<void()> onPass;
};

struct SilentObserver : SeriesObserver
{
    void panelStateChanged(MatPanelState) override {}
    void setStatus(Status) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void refillCharts() override {}
};

struct SilentReport : UserReport
{
    void error(const QString&) override {}
    void message(const QString&) override {}
};

} // namespace

std::optional<SingleJumpResults> ReplaySingleJump(const MatRecord& record, JumpKind kind,
                                                  qint32 prellMs)
{
    ReplayedMat mat(record);
    StillCounter counter(record.startNs);
    Stopwatch stopwatch(counter);
    ReplayWait wait;
    AppSettings settings;
    settings.PrellSerie = prellMs;
    SilentObserver observer;
    SingleJumpMeasurement measurement(mat, stopwatch, wait, settings, observer);
    measurement.setKind(kind);
    wait.onPass = [&] { measurement.requestStop(); };
    if (!measurement.run())
        return std::nullopt;
    return measurement.results();
}

bool ReplaySeries(const MatRecord& record, qint32 prellMs, qint32 zeitSerieS, SeriesStore& store)
{
    ReplayedMat mat(record);
    StillCounter counter(record.startNs);
    Stopwatch stopwatch(counter);
    ReplayWait wait;
    AppSettings settings;
    settings.PrellSerie = prellMs;
    settings.ZeitSerie = zeitSerieS;
    StringGrid table;
    SilentObserver observer;
    SilentReport report;
    SeriesMeasurement measurement(mat, stopwatch, wait, settings, store, table, observer, report);
    return measurement.Start();
}
