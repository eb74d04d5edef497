#pragma once

#include "seriesstore.h"
#include "stringgrid.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

// What a series report is made from. The report is a file: its texts are
// German and never translated; numbers carry the locale's decimal separator
// as on screen.
struct SeriesReportInput
{
    QDateTime createdAt;
    // The athlete the series belongs to; empty when not known (then the
    // report has no line for it).
    QString athlete;
    // When and with which settings the series was measured (those of its
    // Start); unknown for a values file, and then the report leaves the
    // lines out.
    std::optional<QDateTime> measuredAt;
    std::optional<qint32> debounceMs;    // PrellSerie
    std::optional<qint32> seriesSeconds; // ZeitSerie
    // The latest timing check of the mat's adapter, if any: its date and
    // the 99th percentile of its spread.
    struct TimingCheck
    {
        QDate checkedOn;
        qint64 p99SpreadNs = 0;
    };
    std::optional<TimingCheck> timingCheck;
    // Values less sure than this (µs) are marked "≈" in the table; none are
    // marked without it (a values file says nothing of how sure it is).
    std::optional<qint32> uncertaintyLimitUs;
};

// One line of the report's head: a caption and its value.
struct ReportFact
{
    QString caption;
    QString value;
    bool operator==(const ReportFact&) const = default;
};

// The content of a series report, ready to be laid out on pages.
struct SeriesReport
{
    QString title;
    QList<ReportFact> facts;
    // The statistics: a header (caption column, then contact, flight,
    // height) and six rows of a caption and three figures. Empty below
    // StatisticsMinJumps jumps; then `statisticsNote` says why.
    QStringList statisticsHeader;
    QList<QStringList> statisticsRows;
    QString statisticsNote;
    // The series table as on screen, every row (the last contact without
    // a flight included), below its header; times in s, heights in cm.
    QStringList tableHeader;
    QList<QStringList> tableRows;
    // The chart's points: (jump, seconds).
    QList<QPointF> contactPoints;
    QList<QPointF> flightPoints;
    // What the "≈" in the table means, below it; empty when nothing is marked.
    QString doubtLine;
    // "Zeitmessung geprüft am 18.12.2026: ±0,12 ms", after everything else;
    // empty without a timing check.
    QString timingCheckLine;
    // The lines after the table, in order.
    QStringList closingLines() const;
};

// True when the store holds at least one jump, so that there is something
// to report.
bool hasReportableSeries(const SeriesStore& store);

// The report of the series in `store` and its table `table`. The statistics
// are computed here from the store; the program's own statistics are not
// touched.
SeriesReport buildSeriesReport(const SeriesStore& store, const StringGrid& table,
                               const SeriesReportInput& input);

// The rows of a table spread over pages: page p holds rows
// [first, first + count). The first page has room for `firstPageRows`
// (possibly none), every later page for `pageRows` (at least 1). A table
// without rows still gets one page.
struct ReportPageRows
{
    int first = 0;
    int count = 0;
    bool operator==(const ReportPageRows&) const = default;
};
QList<ReportPageRows> paginateRows(int rows, int firstPageRows, int pageRows);
