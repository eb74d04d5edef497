#pragma once

#include "mataccess.h"
#include "timingcertificates.h"
#include "timingcheckrun.h"
#include "userreport.h"

#include <QByteArray>
#include <QString>

#include <functional>

class FtBackend;

// plenvik --check-timing FILE: the timing check without a window, for a lab
// that compares the program's times with its own instruments.
//
// FILE gets one row per commanded change (CSV, comma-separated, decimal
// point): its number, the state commanded (1 pressed: RTS raised, 0 free),
// when it was commanded and when it was seen (seconds since the first
// command; empty when not seen) and the delay in ms. The figures go into a
// second file beside it (timingSummaryPath). Both are written atomically.
struct TimingCheckCommand
{
    QString file;
    MatSamplingChoice sampling;
    TimingCheckRun::Options run;
    // The simulated mat bridges its wires for the check (unset for a real one).
    std::function<void(bool bridged)> bridgeWires;
    // A fit of the adapter's clock is waited for this long at most before the check.
    qint64 settleNs = 3'000'000'000;
};

// Messages on the terminal: errors and progress to standard error.
class TerminalReport : public UserReport
{
public:
    void error(const QString& text) override;
    void message(const QString& text) override;
};

// Exit status: 0 checked and written; 1 no change seen, the check not
// possible (no mat, RTS, a failing read) or the files not written. Progress
// and failures go to `report` (German, on the terminal).
int RunTimingCheckCommand(FtBackend& backend, const TimingCheckCommand& command,
                          UserReport& report);

// The rows file and the figures file of a finished check.
QByteArray timingRowsCsv(const TimingAnalysis& analysis);
QByteArray timingSummaryCsv(const TimingCertificate& certificate, const TimingFigures& figures);
// "result.csv" → "result-zusammenfassung.csv"; without ".csv" the suffix is appended.
QString timingSummaryPath(const QString& file);
