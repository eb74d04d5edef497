/*
 * Reduces measurement summaries to the figures of one local day. The day's tries are first
 * filtered by CountsForFigures, then split by jump kind and passed to the drop jump, height and
 * series measures. The series takes its own path: LatestSeriesOn picks it from the summaries,
 * ReadDayFigures loads its full record, and DayFiguresOf checks that record again before using it.
 */
#include "dayfigures.h"

#include "dropjumpprofile.h"
#include "kindscompared.h"
#include "legstiffness.h"

#include <algorithm>

namespace {

// Start times are kept in UTC, so the day can differ: 23:30 UTC is already the next day at UTC+2.
// Grouping and selection both go through this conversion and therefore agree.
QDate LocalDay(const MeasurementSummary& summary)
{
    return summary.startedUtc.toLocalTime().date();
}

bool IsSingleJump(const MeasurementSummary& summary, JumpKind kind)
{
    return summary.kind == MeasurementKind::SingleJump && summary.jumpKind == kind;
}

// The heights of the day's counting single jumps of `kind`.
QList<HeightTry> HeightsOf(const QList<MeasurementSummary>& counting, JumpKind kind)
{
    // Every try is passed with true because the caller's list holds counting tries only; an
    // unfiltered list would let invalid ones in.
    QList<HeightTry> tries;
    for (const MeasurementSummary& summary : counting)
        if (IsSingleJump(summary, kind))
            tries << HeightTry{summary.bestHeight, true};
    return tries;
}

} // namespace

bool CountsForFigures(const MeasurementSummary& summary, qint32 limitUs)
{
    return !summary.invalid && !IsDoubtfulTry(summary, limitUs);
}

QList<QDate> MeasurementDays(const QList<MeasurementSummary>& summaries)
{
    QList<QDate> days;
    for (const MeasurementSummary& summary : summaries)
        days << LocalDay(summary);
    // std::unique drops only neighbouring duplicates, so equal days must be sorted together first.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

std::optional<QUuid> LatestSeriesOn(const QList<MeasurementSummary>& summaries, const QDate& day)
{
    // Keeps the best candidate so far. The comparison is strict, so of two series with the same
    // start the one earlier in the list stays. The doubtful limit plays no part here.
    std::optional<MeasurementSummary> latest;
    for (const MeasurementSummary& summary : summaries)
        if (summary.kind == MeasurementKind::Series && !summary.invalid &&
            LocalDay(summary) == day && (!latest || summary.startedUtc > latest->startedUtc))
            latest = summary;
    if (!latest)
        return std::nullopt;
    return latest->id;
}

JumpSeries JumpSeriesOf(const MeasurementRecord& series)
{
    JumpSeries jumps;
    double summed = 0;
    for (const JumpRecord& jump : series.jumps) {
        jumps.jumps << JumpTimes{jump.contactTime, jump.flightTime};
        summed += jump.contactTime + jump.flightTime;
    }
    // Two jumps of 0.2 s contact and 0.5 s flight plus a last contact of 0.2 s give 1.6 s. A set
    // time of 15 s would win, one of 1 s would not.
    jumps.seconds = std::max(summed + series.contactTime, double(series.zeitSerie));
    return jumps;
}

DayFigures DayFiguresOf(const QList<MeasurementSummary>& summaries, const QDate& day,
                        qint32 limitUs, const std::optional<MeasurementRecord>& series)
{
    DayFigures figures;
    figures.day = day;
    // Filtered once, so that all single jump figures below rest on the same tries.
    QList<MeasurementSummary> counting;
    for (const MeasurementSummary& summary : summaries)
        if (LocalDay(summary) == day && CountsForFigures(summary, limitUs))
            counting << summary;

    QList<DropJumpTry> drops;
    for (const MeasurementSummary& summary : counting)
        if (IsSingleJump(summary, JumpKind::Drop))
            drops << DropJumpTry{double(summary.fallHeightCm), summary.meanContactTime,
                                 summary.flightTime, true};
    const DropJumpProfile profile = DropJumpProfileOf(drops);
    figures.optimalFallHeightCm = profile.optimalFallHeightCm;
    // Converts seconds to milliseconds and metres to centimetres: 0.18 s becomes 180, 0.32 m
    // becomes 32. Without an optimum the comparison is false for each level, so no row is marked.
    for (const DropJumpLevel& level : profile.levels)
        figures.dropJumps << DropJumpRow{level.fallHeightCm, level.bestRsi, level.contact * 1000.0,
                                         level.heightMetres * 100.0,
                                         profile.optimalFallHeightCm == level.fallHeightCm};

    const QList<HeightTry> squat = HeightsOf(counting, JumpKind::Squat);
    const QList<HeightTry> counterMovement = HeightsOf(counting, JumpKind::Countermovement);
    const QList<HeightTry> withArms = HeightsOf(counting, JumpKind::CountermovementArmSwing);
    // The order of arguments matters: the countermovement heights come first, the squat heights
    // second.
    figures.eccentricUtilisationRatio = EccentricUtilisationRatio(counterMovement, squat);
    // Tests whether a share exists, not its size, so a share of 0 still yields 0 percent; 0.12
    // yields 12.
    if (const std::optional<double> share = ArmSwingShare(withArms, counterMovement))
        figures.armSwingPercent = 100.0 * *share;

    // Only a valid series of this day counts, whatever the caller passed.
    if (series && series->kind == MeasurementKind::Series && !series->invalid &&
        series->startedUtc.toLocalTime().date() == day) {
        const JumpSeries jumps = JumpSeriesOf(*series);
        figures.seriesStartedUtc = series->startedUtc;
        figures.seriesJumps = int(jumps.jumps.size());
        figures.seriesSeconds = jumps.seconds;
        figures.seriesPower = RepeatedJumpPower(jumps);
        figures.seriesWindows = PowerPerWindow(jumps);
        // Works on the windows stored just above, so they have to be computed first.
        figures.fatigueIndexPercent = FatigueIndex(figures.seriesWindows);
        figures.legStiffness = MeanLegStiffness(jumps); // none: no body mass
    }
    return figures;
}

// Separates two cases: a day without a series still gets its figures and the source is not asked,
// while a series that is listed but cannot be loaded makes the whole result empty.
std::optional<DayFigures> ReadDayFigures(HistorySource& source,
                                         const QList<MeasurementSummary>& summaries,
                                         const QDate& day, qint32 limitUs)
{
    std::optional<MeasurementRecord> series;
    if (const std::optional<QUuid> id = LatestSeriesOn(summaries, day)) {
        series = source.measurement(*id);
        if (!series)
            return std::nullopt;
    }
    return DayFiguresOf(summaries, day, limitUs, series);
}
