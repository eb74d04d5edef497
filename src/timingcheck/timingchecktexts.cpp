/*
 * Turns the state and figures of a timing check into the German texts and button states its window
 * shows. screen() is the entry point: it fills the parts common to all states, then lets the run's
 * state choose the status text and, once finished, the figures. The numbers pass through
 * milliseconds() and the user's locale. The functions hold no state, so calling them repeatedly
 * during a run is harmless to the run.
 */
#include "timingchecktexts.h"

#include "numberformat.h"

#include <QLocale>

#include <algorithm>

QString TimingCheckTexts::milliseconds(qint64 ns, int decimals)
{
    return tr("%1 ms").arg(QLocale().toString(double(ns) / 1e6, 'f', decimals));
}

QString TimingCheckTexts::readingText(const TimingCheckReading& reading)
{
    // The rate is shown only for sampling in the adapter; the modem status reading has none to
    // state.
    if (reading.inAdapter)
        return tr("Im Adapter getaktet, %1 Hz").arg(formatGrouped(reading.rateHz));
    return tr("Modemstatus");
}

QString TimingCheckTexts::meaning(const TimingFigures& figures)
{
    const QLocale locale;
    // A flight time begins and ends with a change: at worst both ends err,
    // in opposite directions.
    const double spreadS = double(figures.p99SpreadNs) / 1e9;
    // Each arg() fills the lowest-numbered marker left, so the calls must keep the order of the
    // markers. The error is doubled for the two ends: a spread of 0.1 ms makes 0.2 ms over a 500
    // ms flight, and 2 * 30.66 cm * 0.2 / 500 gives about 0.025 cm.
    QString text =
        tr("Eine Flugzeit beginnt und endet mit einer Änderung der Matte. Bei %1 ms Flugzeit "
           "(%2 cm) ändert eine Streuung von ±%3 an beiden Enden die Höhe um höchstens ±%4 cm. "
           "Die Verzögerung ist bei jeder Änderung gleich und fällt aus jeder gemessenen Zeit "
           "heraus.")
            .arg(locale.toString(qRound(TypicalFlightS * 1000)))
            .arg(locale.toString(flightHeightCm(TypicalFlightS), 'f', 1))
            .arg(milliseconds(figures.p99SpreadNs))
            .arg(locale.toString(heightErrorCm(TypicalFlightS, 2 * spreadS), 'f', 3));
    if (figures.missed > 0 || figures.extra > 0)
        text += QLatin1Char(' ') +
                tr("Nicht gesehen: %1, zusätzlich gesehen: %2. Jede fehlende oder zusätzliche "
                   "Änderung verfälscht einen Sprung: Kabel und Stecker prüfen und die Prüfung "
                   "wiederholen.")
                    .arg(figures.missed)
                    .arg(figures.extra);
    return text;
}

TimingCheckScreen TimingCheckTexts::screen(const TimingCheckRun& run,
                                           const TimingCheckReading& reading)
{
    TimingCheckScreen screen;
    screen.reading = readingText(reading);
    // At least 1, so that an empty pattern does not divide by zero.
    const int planned = std::max(1, run.commandsPlanned());
    // Multiplied before the integer division, or the result would stay 0 until the last command:
    // 50 of 200 gives 25.
    screen.progressPercent = std::min(100, run.commandsMade() * 100 / planned);
    screen.canStart = !run.running();
    screen.canCancel = run.running();
    // The states other than Finished leave the figure texts empty, which also blanks the figures
    // of an earlier run when the window takes the screen over.
    switch (run.state()) {
    case TimingCheckRun::State::Ready:
        screen.status = tr("Bereit: jemand steht auf der Matte, oder ihre beiden Drähte sind "
                           "verbunden.");
        break;
    case TimingCheckRun::State::Running:
        screen.status = tr("Prüfung läuft: %1 von %2 Änderungen geschaltet, %3 gesehen.")
                            .arg(run.commandsMade())
                            .arg(run.commandsPlanned())
                            .arg(run.changesSeen());
        break;
    case TimingCheckRun::State::Finished: {
        const TimingFigures& figures = run.analysis().figures;
        // Finished reads as complete even if fewer commands were logged than planned.
        screen.progressPercent = 100;
        screen.status = tr("Prüfung beendet.");
        screen.figuresShown = true;
        screen.medianDelay = milliseconds(figures.medianDelayNs);
        // The spreads are absolute distances from the median delay, hence the sign in front.
        screen.p99Spread = QStringLiteral("±") + milliseconds(figures.p99SpreadNs);
        screen.maxSpread = QStringLiteral("±") + milliseconds(figures.maxSpreadNs);
        screen.resolution = milliseconds(figures.resolutionNs);
        screen.changes = tr("%1 von %2").arg(figures.seen).arg(figures.commanded);
        screen.missed = QString::number(figures.missed);
        screen.extra = QString::number(figures.extra);
        screen.meaning = meaning(figures);
        break;
    }
    case TimingCheckRun::State::NoChange:
        screen.status = tr("In der ersten Sekunde hat die Matte keine Änderung gemeldet: Es steht "
                           "niemand auf der Matte, oder ihre beiden Drähte sind nicht verbunden. "
                           "Die Prüfung wurde beendet.");
        break;
    case TimingCheckRun::State::Cancelled:
        screen.status = tr("Prüfung abgebrochen.");
        break;
    case TimingCheckRun::State::Failed:
        screen.status = tr("Prüfung nicht möglich: %1").arg(run.failure());
        break;
    }
    return screen;
}
