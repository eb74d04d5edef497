/*
 * Builds the report of the series in the store and sends it to a PDF file or a printer. Both
 * commands start with currentSeriesReport(), which joins the store, the page's table and the
 * keeper's facts, so the report's content is settled before a dialog opens. A cancelled dialog
 * ends the command without a message.
 */
#include "reportcommands.h"

#include "dialogfolder.h"
#include "measurementkeeper.h"
#include "savepath.h"
#include "seriespage.h"
#include "seriesreportpainter.h"
#include "userreport.h"

#include <QPrinter>

ReportCommands::ReportCommands(SeriesStore& store, SeriesPage& series, MeasurementKeeper& keeper,
                               UserReport& report)
    : m_store(store), m_series(series), m_keeper(keeper), m_report(report)
{
}

std::optional<SeriesReport> ReportCommands::currentSeriesReport()
{
    if (!hasReportableSeries(m_store)) {
        m_report.message(tr("Keine Serie vorhanden: Für einen Bericht zuerst eine Serie messen "
                            "oder Werte laden."));
        return std::nullopt;
    }
    const SeriesFacts& facts = m_keeper.seriesFacts();
    SeriesReportInput input;
    input.createdAt = QDateTime::currentDateTime();
    input.athlete = m_keeper.seriesAthleteName();
    // The keeper's time is UTC, the report's is local; with no known time the field stays unset.
    if (facts.measuredAt)
        input.measuredAt = facts.measuredAt->toLocalTime();
    input.debounceMs = facts.debounceMs;
    input.seriesSeconds = facts.seriesSeconds;
    // Calling an empty std::function would throw, so without this callback the input keeps its
    // default; the same holds for the limit below.
    if (timingCheck)
        input.timingCheck = timingCheck();
    if (uncertaintyLimitUs)
        input.uncertaintyLimitUs = uncertaintyLimitUs();
    return buildSeriesReport(m_store, m_series.table(), input);
}

void ReportCommands::writePdf(const std::function<QString(const QString&)>& chooseFileName,
                              const std::function<bool(const QString&)>& askReplace)
{
    const std::optional<SeriesReport> report = currentSeriesReport();
    if (!report)
        return;
    // A missing callback counts as a cancelled dialog.
    const QString chosen = chooseFileName ? chooseFileName(tr("PDF-Dokument (*.pdf)")) : QString();
    if (chosen.isEmpty())
        return;
    const QString path = confirmedSavePath(chosen, QStringLiteral(".pdf"), askReplace);
    if (path.isEmpty())
        return;
    DialogFolder::remember(path);
    QString error;
    if (!writeSeriesReportPdf(*report, path, &error))
        m_report.error(error);
}

void ReportCommands::print(const std::function<bool(QPrinter&)>& choosePrinter)
{
    const std::optional<SeriesReport> report = currentSeriesReport();
    if (!report)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Layout and names are set before the dialog, so choosePrinter() receives a printer already
    // prepared for this report.
    printer.setPageLayout(seriesReportPageLayout());
    printer.setDocName(report->title);
    printer.setCreator(QStringLiteral("Plenvik"));
    if (!choosePrinter || !choosePrinter(printer))
        return;
    // A result of 0 from paint() is taken as a failed print.
    if (SeriesReportPainter(*report).paint(printer) == 0)
        m_report.error(tr("Der Bericht konnte nicht gedruckt werden."));
}
