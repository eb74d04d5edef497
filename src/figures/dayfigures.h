#pragma once

#include "historyrecords.h"
#include "historysource.h"
#include "repeatedjumps.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>

// One fall height of the day's drop jumps: its best try by RSI.
struct DropJumpRow
{
    double fallHeightCm = 0;
    double rsi = 0;       // m/s
    double contactMs = 0; // of the best try
    double heightCm = 0;  // of the best try, from its flight time
    bool optimal = false; // the fall height with the highest RSI
};

// The figures of one athlete on one day, computed from the tries that
// count (CountsForFigures). A figure whose inputs are missing has no value.
struct DayFigures
{
    QDate day;
    QList<DropJumpRow> dropJumps; // by rising fall height
    std::optional<double> optimalFallHeightCm;
    std::optional<double> eccentricUtilisationRatio; // h_CMJ / h_SJ
    std::optional<double> armSwingPercent;           // 100 · (h_CMJ+Arme − h_CMJ) / h_CMJ

    // The day's latest valid series; none without one.
    std::optional<QDateTime> seriesStartedUtc;
    int seriesJumps = 0;
    double seriesSeconds = 0;          // the series time T
    std::optional<double> seriesPower; // W/kg
    QList<WindowPower> seriesWindows;  // per 5 s
    std::optional<double> fatigueIndexPercent;
    // Needs the athlete's body mass, which the history does not keep: none.
    std::optional<double> legStiffness; // kN/m
};

// Whether a try takes part in the figures: valid, and not doubtful under the
// limit `limitUs` (IsDoubtfulTry) unless the coach accepted it.
bool CountsForFigures(const MeasurementSummary& summary, qint32 limitUs);

// The local days on which the measurements were started, oldest first, each once.
QList<QDate> MeasurementDays(const QList<MeasurementSummary>& summaries);

// The latest valid series started on the local day `day`; none without one.
std::optional<QUuid> LatestSeriesOn(const QList<MeasurementSummary>& summaries, const QDate& day);

// A kept series as the measures take it: its jumps, and as the series time
// the jumps' summed times with the contact after the last jump, or the set
// series time when that is longer (the athlete stood on the mat at the end).
JumpSeries JumpSeriesOf(const MeasurementRecord& series);

// The figures of the local day `day` from one athlete's `summaries`;
// `series` is the record of LatestSeriesOn (none: no series figures).
DayFigures DayFiguresOf(const QList<MeasurementSummary>& summaries, const QDate& day,
                        qint32 limitUs, const std::optional<MeasurementRecord>& series);

// The same, read from `source`: the athlete's measurements and the day's
// latest series. Nothing when the source cannot be read (its lastError()
// says why).
std::optional<DayFigures> ReadDayFigures(HistorySource& source,
                                         const QList<MeasurementSummary>& summaries,
                                         const QDate& day, qint32 limitUs);
