/*
 * Computes the figures derived from a measurement and creates new, empty records, without touching
 * the database. SummaryOf condenses a record by its kind and takes the least sure value from
 * WorstUncertainty, which IsDoubtfulTry later holds against a limit.
 * HistoryDatabase::takeServerCopy writes these figures into columns that the summary reads return
 * as stored, so a changed formula does not reach rows already written.
 */
#include "historyrecords.h"

#include "uncertainty.h"

#include <QSysInfo>
#include <QTimeZone>

#include <algorithm>

std::optional<double> MeasurementSummary::reactiveStrengthIndex() const
{
    // Also keeps the division from a zero contact time. A mean height of 30 cm with 0.2 s of
    // contact gives 0.3 / 0.2 = 1.5.
    if (meanContactTime <= 0 || jumpCount == 0)
        return std::nullopt;
    return (meanHeight / 100.0) / meanContactTime;
}

MeasurementSummary SummaryOf(const MeasurementRecord& record)
{
    MeasurementSummary summary;
    summary.id = record.id;
    summary.athleteId = record.athleteId;
    summary.kind = record.kind;
    summary.startedUtc = record.startedUtc;
    summary.jumpKind = record.jumpKind;
    summary.fallHeightCm = record.fallHeightCm;
    summary.invalid = record.invalid;
    summary.invalidReason = record.invalidReason;
    summary.contactUncertaintyNs = record.contactUncertaintyNs;
    summary.flightUncertaintyNs = record.flightUncertaintyNs;
    summary.doubtAccepted = record.doubtAccepted;
    summary.worstUncertaintyNs = WorstUncertainty(record);
    switch (record.kind) {
    case MeasurementKind::SingleJump:
        summary.jumpCount = 1;
        summary.bestHeight = summary.meanHeight = record.height;
        summary.meanContactTime = record.contactTime;
        summary.eka = record.eka;
        summary.flightTime = record.flightTime;
        break;
    // The jump count and heights stay 0, so a contact yields no reactive strength index.
    case MeasurementKind::Contact:
        summary.meanContactTime = record.contactTime;
        break;
    case MeasurementKind::Series:
        summary.jumpCount = int(record.jumps.size());
        // Without jumps the means stay 0 instead of becoming 0/0. Jumps of 20 and 30 cm give best
        // 30 and mean 25. The record's own contactTime, the contact after the last jump, is left
        // out of the mean.
        if (!record.jumps.isEmpty()) {
            double heights = 0;
            double contacts = 0;
            for (const JumpRecord& jump : record.jumps) {
                heights += jump.height;
                contacts += jump.contactTime;
                summary.bestHeight = std::max(summary.bestHeight, jump.height);
            }
            summary.meanHeight = heights / double(record.jumps.size());
            summary.meanContactTime = contacts / double(record.jumps.size());
        }
        break;
    }
    return summary;
}

qint64 WorstUncertainty(const MeasurementRecord& record)
{
    // Unknown as soon as one value is: a value loaded from a file says
    // nothing of how sure it is.
    qint64 worst = UnknownUncertainty;
    bool unknown = false;
    // Uncertainties of 4000 and 9000 give 9000, but 4000 and -1 give -1. The maximum alone would
    // return 4000 there and hide the unknown value, hence the separate flag.
    auto take = [&](qint64 uncertainty) {
        unknown = unknown || uncertainty < 0;
        worst = std::max(worst, uncertainty);
    };
    switch (record.kind) {
    case MeasurementKind::SingleJump:
        // A jump without a timed contact is judged by its flight alone; otherwise the missing
        // contact's unknown uncertainty would make the whole try unknown.
        if (record.contactTime > 0)
            take(record.contactUncertaintyNs);
        take(record.flightUncertaintyNs);
        break;
    case MeasurementKind::Contact:
        take(record.contactUncertaintyNs);
        break;
    case MeasurementKind::Series:
        for (const JumpRecord& jump : record.jumps) {
            take(jump.contactUncertaintyNs);
            take(jump.flightUncertaintyNs);
        }
        break;
    }
    return unknown ? UnknownUncertainty : worst;
}

bool IsDoubtfulTry(const MeasurementSummary& summary, qint32 limitUs)
{
    return summary.kind != MeasurementKind::Series && !summary.doubtAccepted &&
           IsDoubtful(summary.worstUncertaintyNs, limitUs);
}

MeasurementRecord NewMeasurementRecord(MeasurementKind kind)
{
    MeasurementRecord record;
    record.id = QUuid::createUuid();
    record.kind = kind;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Milliseconds are what the database keeps.
    record.startedUtc = QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch(), Qt::UTC);
    record.computer = QSysInfo::machineHostName();
    return record;
}

QString MeasurementKindName(MeasurementKind kind)
{
    switch (kind) {
    case MeasurementKind::SingleJump:
        return QStringLiteral("Einzelsprung");
    case MeasurementKind::Contact:
        return QStringLiteral("Kontakt");
    case MeasurementKind::Series:
        return QStringLiteral("Serie");
    }
    // Reached only by a number outside the enum, such as one cast from a stored value.
    return QString();
}
