#include "seriesreport.h"

#include "numberformat.h"
#include "onelinetext.h"
#include "seriesstatistics.h"

#include <QLocale>

#include <algorithm>

namespace {

QString jumpsText(int count)
{
    return count == 1 ? QStringLiteral("1 Sprung")
                      : QString::number(count) + QStringLiteral(" Sprünge");
}

QStringList figureRow(const QString& caption, long double contact, long double flight,
                      long double height)
{
    return {caption, formatFixed(contact, 3), formatFixed(flight, 3), formatFixed(height, 3)};
}

} // namespace

bool hasReportableSeries(const SeriesStore& store)
{
    return store.SeriesCount >= 1;
}

SeriesReport buildSeriesReport(const SeriesStore& store, const StringGrid& table,
                               const SeriesReportInput& input)
{
    SeriesReport report;
    const int jumps = std::clamp<int>(store.SeriesCount, 0, SeriesCapacity);
    report.title = QStringLiteral("Plenvik – Bericht der Serienmessung");
    auto dateTime = [](const QDateTime& at) {
        return at.toString(QStringLiteral("dd.MM.yyyy, HH:mm")) + QStringLiteral(" Uhr");
    };
    report.facts.append({QStringLiteral("Erstellt am"), dateTime(input.createdAt)});
    if (input.measuredAt)
        report.facts.append({QStringLiteral("Gemessen am"), dateTime(*input.measuredAt)});
    // One line: a name with line breaks would overprint the lines below it.
    const QString athlete = OneLineText(input.athlete);
    if (!athlete.isEmpty())
        report.facts.append({QStringLiteral("Athlet"), athlete});
    if (input.debounceMs)
        report.facts.append({QStringLiteral("Prellzeit"),
                             QString::number(*input.debounceMs) + QStringLiteral(" ms")});
    if (input.seriesSeconds)
        report.facts.append({QStringLiteral("Serienzeit"),
                             QString::number(*input.seriesSeconds) + QStringLiteral(" s")});
    report.facts.append({QStringLiteral("Sprünge"), QString::number(jumps)});

    if (jumps >= StatisticsMinJumps) {
        SeriesStatistics s;
        ComputeSeriesStatistics(store, s);
        report.statisticsHeader = {QString(), QStringLiteral("Kontaktzeit [s]"),
                                   QStringLiteral("Flugzeit [s]"), QStringLiteral("Höhe [cm]")};
        const QString count = QString::number(jumps);
        report.statisticsRows = {
            {QStringLiteral("Anzahl"), count, count, count},
            figureRow(QStringLiteral("Minimum"), s.Contact.Minimum, s.Flight.Minimum,
                      s.Height.Minimum),
            figureRow(QStringLiteral("Maximum"), s.Contact.Maximum, s.Flight.Maximum,
                      s.Height.Maximum),
            figureRow(QStringLiteral("Mittelwert"), s.Contact.Mean, s.Flight.Mean, s.Height.Mean),
            figureRow(QStringLiteral("Standardabw."), s.Contact.StdDev, s.Flight.StdDev,
                      s.Height.StdDev),
            figureRow(QStringLiteral("Spannweite"), s.Contact.Range, s.Flight.Range,
                      s.Height.Range),
        };
    } else {
        report.statisticsNote = QStringLiteral("Keine Kennwerte: Sie werden erst ab %1 Sprüngen "
                                               "berechnet, die Serie hat %2.")
                                    .arg(QString::number(StatisticsMinJumps), jumpsText(jumps));
    }

    // As on screen; the units are named above the table.
    report.tableHeader = {QStringLiteral("Nr."), QStringLiteral("Kontaktzeit"),
                          QStringLiteral("Flugzeit"), QStringLiteral("Höhe")};
    for (int row = 1; row < table.rowCount(); ++row)
        report.tableRows.append(table.row(row));

    for (int i = 1; i <= jumps; ++i) {
        report.contactPoints.append(QPointF(i, double(store.SeriesContact[i])));
        report.flightPoints.append(QPointF(i, double(store.SeriesFlight[i])));
    }
    if (input.timingCheck) {
        // German date and decimal comma, as the line is read on paper.
        const QLocale german(QLocale::German, QLocale::Germany);
        report.timingCheckLine =
            QStringLiteral("Zeitmessung geprüft am %1: ±%2 ms")
                .arg(input.timingCheck->checkedOn.toString(QStringLiteral("dd.MM.yyyy")),
                     german.toString(double(input.timingCheck->p99SpreadNs) / 1e6, 'f', 2));
    }
    return report;
}

QList<ReportPageRows> paginateRows(int rows, int firstPageRows, int pageRows)
{
    pageRows = std::max(1, pageRows);
    QList<ReportPageRows> pages;
    int next = 0;
    int room = std::max(0, firstPageRows);
    do {
        const int count = std::min(room, std::max(0, rows - next));
        pages.append({next, count});
        next += count;
        room = pageRows;
    } while (next < rows);
    return pages;
}
