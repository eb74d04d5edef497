#include "replay.h"

#include "appsettings.h"
#include "eventwait.h"
#include "mat.h"
#include "seriesmeasurement.h"
#include "seriesstore.h"
#include "stopwatch.h"
#include "stringgrid.h"
#include "userreport.h"

#include <algorithm>
#include <functional>

namespace {

// A mat whose record is known from the beginning up to `seenUntilNs`:
// every change is there at the first read, and nothing more will come.
class ReplayedMat : public Mat
{
public:
    ReplayedMat(const MatRecord& record, qint64 seenUntilNs)
        : m_given(record), m_seenUntilNs(seenUntilNs)
    {
    }
    bool MatFound() const override { return true; }
    void OpenMatDevice() override {}
    bool ReadContact() override { return m_record.initialPressed; }
    bool lastReadFailed() const override { return false; }
    void rearmReadReports() override {}
    void beginRecord() override
    {
        m_record = m_given;
        m_record.overflowed = false;
        m_record.seenUntilNs = m_seenUntilNs;
    }
    void endRecord() override {}
    const MatRecord& record() const override { return m_record; }

private:
    const MatRecord& m_given;
    qint64 m_seenUntilNs;
    MatRecord m_record;
};

// Where a series loop takes its first contact: at the start when the mat
// was pressed then, else at the first press.
qint64 firstContactNs(const MatRecord& record)
{
    if (record.initialPressed)
        return record.startNs;
    for (const MatChange& change : record.changes)
        if (change.pressed)
            return change.tNs;
    return record.startNs;
}

qint64 lastChangeNs(const MatRecord& record)
{
    return record.changes.empty() ? record.startNs : record.changes.back().tNs;
}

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
    // The jump's record ends with the landing that ended it: what came
    // after is unknown, so a change that a longer debounce time would take
    // only later is not taken at all.
    ReplayedMat mat(record, lastChangeNs(record));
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
    // A series was read until its time had passed since its first contact.
    const qint64 seriesEndNs =
        firstContactNs(record) + qint64(std::max(zeitSerieS, 0)) * 1'000'000'000;
    ReplayedMat mat(record, std::max(lastChangeNs(record), seriesEndNs));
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
    // Everything known was read in the first pass; a series stopped early
    // ends with it.
    wait.onPass = [&] { measurement.Stop(); };
    return measurement.Start();
}
