#pragma once

#include "seriesreport.h"

#include <QCoreApplication>

#include <functional>
#include <optional>

class MeasurementKeeper;
class QPrinter;
class SeriesPage;
class UserReport;
struct SeriesStore;

// "Bericht als PDF…" and "Bericht drucken…": the report of the series shown.
class ReportCommands
{
    Q_DECLARE_TR_FUNCTIONS(TFormMain)
public:
    ReportCommands(SeriesStore& store, SeriesPage& series, MeasurementKeeper& keeper,
                   UserReport& report);

    // Asks for the file (`chooseFileName`, `askReplace` as in TFormMain) and
    // writes the PDF; a failure is reported.
    void writePdf(const std::function<QString(const QString&)>& chooseFileName,
                  const std::function<bool(const QString&)>& askReplace);
    void print(const std::function<bool(QPrinter&)>& choosePrinter);

    // The latest timing check of the mat's adapter, named in the report.
    std::function<std::optional<SeriesReportInput::TimingCheck>()> timingCheck;
    // The setting "Messunsicherheit höchstens" (µs): less sure values are
    // marked in the report's table.
    std::function<qint32()> uncertaintyLimitUs;

private:
    // The report of the current series, or nothing (after a message) when
    // there is no series.
    std::optional<SeriesReport> currentSeriesReport();

    SeriesStore& m_store;
    SeriesPage& m_series;
    MeasurementKeeper& m_keeper;
    UserReport& m_report;
};
