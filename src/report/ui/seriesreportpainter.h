#pragma once

#include "seriesreport.h"

#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

// A4 portrait with margins every printer can print into.
QPageLayout seriesReportPageLayout();

// Lays a series report out on pages and draws it: the head with title and
// facts, the statistics (or the note why there are none), the series chart
// and the whole table, two blocks of rows side by side, each block under
// its own header row; every page ends with its number.
class SeriesReportPainter
{
public:
    explicit SeriesReportPainter(const SeriesReport& report) : m_report(report) {}

    // Draws every page onto `device`, whose page layout is already set.
    // Returns the number of pages drawn (0 when the painter could not start).
    int paint(QPagedPaintDevice& device) const;

    // How the table's rows fall onto pages on `device`.
    QList<ReportPageRows> tablePages(const QPagedPaintDevice& device) const;

private:
    const SeriesReport& m_report;
};

// Writes the report as a PDF file, atomically: a failure leaves any file at
// `path` as it was. On failure false and a German message.
bool writeSeriesReportPdf(const SeriesReport& report, const QString& path, QString* errorMessage);
