/*
 * Carries a timing check through on the calling thread: it finds and opens the mat, polls a
 * TimingCheckRun until it stops running, closes the mat and only then looks at the outcome. A
 * finished run yields two files, one from its matches and one from its figures. The certificate
 * behind the second comes from TimingCheckController, so a check from the window and one from here
 * are filled in alike. The small helpers turn nanoseconds into text.
 */
#include "timingcheckcommand.h"

#include "atomicfile.h"
#include "timingcheckcontroller.h"
#include "userreport.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Gives the free functions here a tr() of their own, with TimingCheckCommand as the translation
// context.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(TimingCheckCommand)
};

QString seconds(qint64 ns)
{
    // QString::number ignores the locale and writes a decimal point, so a value cannot split a
    // comma-separated row. Six decimals keep microseconds: 1'234'567'890 ns becomes "1.234568".
    return QString::number(double(ns) / 1e9, 'f', 6);
}

QString milliseconds(qint64 ns)
{
    return QString::number(double(ns) / 1e6, 'f', 3);
}

QByteArray lines(const QStringList& rows)
{
    // The last row ends in a line break too, because join() puts breaks only between rows.
    return (rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void waitMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

void TerminalReport::error(const QString& text)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

void TerminalReport::message(const QString& text)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
}

QString timingSummaryPath(const QString& file)
{
    const QString suffix = QStringLiteral(".csv");
    // The suffix is matched in any case but written in lower case: "Lab.CSV" gives
    // "Lab-zusammenfassung.csv".
    const QString stem =
        file.endsWith(suffix, Qt::CaseInsensitive) ? file.chopped(suffix.size()) : file;
    return stem + QStringLiteral("-zusammenfassung.csv");
}

QByteArray timingRowsCsv(const TimingAnalysis& analysis)
{
    // Texts of a file: German and never translated.
    QStringList rows{QStringLiteral("Nr,Zustand,Befehl [s],Gesehen [s],Verzögerung [ms]")};
    // Times count from the first command: commands at 5.00 s and 5.25 s are written as 0.000000
    // and 0.250000. Without matches there is no front() to read, so the origin is 0 and only the
    // heading is written.
    const qint64 origin = analysis.matches.empty() ? 0 : analysis.matches.front().commandedNs;
    int number = 0;
    for (const TimingMatch& match : analysis.matches) {
        const bool seen = match.seenNs.has_value();
        // A change that was not seen keeps its five fields with the last two empty, as in
        // "3,1,0.500000,,". Its delay is left blank rather than written as 0, which would read as
        // a measured value.
        rows << QStringLiteral("%1,%2,%3,%4,%5")
                    .arg(++number)
                    .arg(match.pressed ? 1 : 0)
                    .arg(seconds(match.commandedNs - origin),
                         seen ? seconds(*match.seenNs - origin) : QString(),
                         seen ? milliseconds(match.delayNs) : QString());
    }
    return lines(rows);
}

QByteArray timingSummaryCsv(const TimingCertificate& c, const TimingFigures& figures)
{
    QStringList rows{QStringLiteral("Kennzahl,Wert")};
    auto row = [&rows](const char* name, const QString& value) {
        // Serial numbers and chip names hold no comma or quote; quoted anyway.
        QString cell = value;
        // A quote inside a quoted cell is doubled, so A"B is written as "A""B".
        cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        rows << QString::fromUtf8(name) + QStringLiteral(",\"") + cell + QLatin1Char('"');
    };
    row("Geprüft (UTC)", c.checkedUtc.toUTC().toString(Qt::ISODateWithMs));
    row("Adapter (Seriennummer)", c.adapterSerial);
    row("Chip", c.chipType);
    row("Lesart",
        c.inAdapter ? QStringLiteral("im Adapter getaktet") : QStringLiteral("Modemstatus"));
    row("Abtastrate [Hz]", QString::number(c.rateHz));
    row("Auflösung [ms]", milliseconds(c.resolutionNs));
    row("Befohlene Änderungen", QString::number(c.commanded));
    // This count comes from the figures, as certificateOf() does not copy it into the certificate.
    row("Gesehen", QString::number(figures.seen));
    row("Nicht gesehen", QString::number(c.missed));
    row("Zusätzlich gesehen", QString::number(c.extra));
    row("Verzögerung Median [ms]", milliseconds(c.medianDelayNs));
    row("Streuung 99 % [ms]", milliseconds(c.p99SpreadNs));
    row("Streuung größte [ms]", milliseconds(c.maxSpreadNs));
    row("Programmversion", c.programVersion);
    return lines(rows);
}

int RunTimingCheckCommand(FtBackend& backend, const TimingCheckCommand& command, UserReport& report)
{
    MatAccess mat(backend, report);
    // The loops below sleep between polls; with a thread of its own, sampling goes on meanwhile.
    mat.sampleOnOwnThread();
    mat.setSampling(command.sampling);
    mat.ScanUsbDevices();
    if (!mat.MatFound()) {
        report.error(
            QCoreApplication::translate("TFormMain", "FEHLER: Keine Kontaktmatte vorhanden!"));
        return 1;
    }
    mat.OpenMatDevice();
    if (mat.matState() != MatState::Ready)
        return 1; // the open said why
    if (!mat.samplingNote().isEmpty())
        report.message(mat.samplingNote());
    // Times from the adapter's clock are sound once its fit spans two seconds.
    AdapterClockFigures clock;
    // The wait is counted in nominal steps of 50 ms, so the default of 3 s allows at most 60
    // sleeps. It ends at once when adapterClock() returns false, and the check starts after the
    // limit even if the fit has not settled.
    for (qint64 waited = 0; mat.adapterClock(clock) && !clock.settled && waited < command.settleNs;
         waited += 50'000'000)
        waitMs(50);

    // The wires are bridged before the run starts and released after the loop, whatever state
    // ended it.
    if (command.bridgeWires)
        command.bridgeWires(true);
    TimingCheckRun run(mat, command.run);
    run.start();
    int shownTenth = 0;
    while (run.poll() == TimingCheckRun::State::Running) {
        // Integer division yields full tenths: 37 of 120 commands give 370 / 120 = 3. A message
        // appears only when this number grows, not at each poll, and max() prevents a division by
        // zero when nothing is planned.
        const int tenth = run.commandsMade() * 10 / std::max(1, run.commandsPlanned());
        if (tenth > shownTenth) {
            shownTenth = tenth;
            report.message(Texts::tr("%1 von %2 Änderungen geschaltet")
                               .arg(run.commandsMade())
                               .arg(run.commandsPlanned()));
        }
        waitMs(5);
    }
    if (command.bridgeWires)
        command.bridgeWires(false);
    // Reading, serial number and chip are taken while the mat is open, because the certificate is
    // made after it has been closed. The rate is 0 when the adapter does not do the sampling.
    const TimingCheckReading reading{mat.sampledInAdapter(),
                                     mat.sampledInAdapter() ? command.sampling.rateHz : 0};
    const QString serial = mat.matSerial();
    const QString chip = mat.matChipType();
    // RTS is raised again as the sampling thread ends.
    mat.CloseMatDevice();

    // Judged after the close, so a failed run also leaves the mat closed, and it returns before
    // any file is touched.
    switch (run.state()) {
    case TimingCheckRun::State::Finished:
        break;
    case TimingCheckRun::State::NoChange:
        report.error(Texts::tr("In der ersten Sekunde hat die Matte keine Änderung gemeldet: Es "
                               "steht niemand auf der Matte, oder ihre beiden Drähte sind nicht "
                               "verbunden. Es wurde nichts geschrieben."));
        return 1;
    default:
        report.error(Texts::tr("Prüfung nicht möglich: %1").arg(run.failure()));
        return 1;
    }

    const TimingFigures& figures = run.analysis().figures;
    const TimingCertificate certificate =
        TimingCheckController::certificateOf(figures, reading, serial, chip);
    QString error;
    // The figures are written only once the rows have been; if this second write fails, the rows
    // file stays and the status is 1.
    if (!WriteFileAtomically(command.file, timingRowsCsv(run.analysis()), &error) ||
        !WriteFileAtomically(timingSummaryPath(command.file),
                             timingSummaryCsv(certificate, figures), &error)) {
        report.error(error);
        return 1;
    }
    report.message(Texts::tr("Geprüft: %1 von %2 Änderungen gesehen, Verzögerung (Median) %3 ms, "
                             "Streuung (99 %) ±%4 ms, größte ±%5 ms.")
                       .arg(figures.seen)
                       .arg(figures.commanded)
                       .arg(milliseconds(figures.medianDelayNs), milliseconds(figures.p99SpreadNs),
                            milliseconds(figures.maxSpreadNs)));
    return 0;
}
