#pragma once

#include "timingcheckrun.h"

#include <QCoreApplication>
#include <QString>

// How the mat is read while the check runs (the settings' choice after any
// fallback), for the window's texts and the certificate.
struct TimingCheckReading
{
    bool inAdapter = false;
    int rateHz = 0; // sampled in the adapter: the rate set
};

// Everything the window shows, made from the run; the window only puts it
// into its widgets.
struct TimingCheckScreen
{
    QString status;
    int progressPercent = 0;
    bool figuresShown = false;
    QString medianDelay;
    QString p99Spread;
    QString maxSpread;
    QString resolution;
    QString changes; // "198 von 200"
    QString missed;
    QString extra;
    QString reading;
    QString meaning;
    bool canStart = true;
    bool canCancel = false;
};

class TimingCheckTexts
{
    Q_DECLARE_TR_FUNCTIONS(TimingCheckTexts)

public:
    static TimingCheckScreen screen(const TimingCheckRun& run, const TimingCheckReading& reading);
    // What the figures mean for a jump: the height error at a typical flight.
    static QString meaning(const TimingFigures& figures);
    static QString readingText(const TimingCheckReading& reading);
    // "0,12 ms" in the user's locale.
    static QString milliseconds(qint64 ns, int decimals = 2);

    // A typical flight time: 500 ms, about 30,7 cm.
    static constexpr double TypicalFlightS = 0.5;
};
