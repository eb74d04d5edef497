/*
 * Turns the timing figures of the mat sampling into one translated line, converting nanoseconds to
 * milliseconds for display.
 */
#include "readperiodtext.h"

#include "matsampler.h"
#include "numberformat.h"
#include "pinsampling.h"

#include <cmath>

#include <QCoreApplication>

QString readPeriodText(const ReadPeriodFigures& figures)
{
    // Without reads there is no mean to show, so the dash stands in for the figures.
    if (figures.reads == 0)
        return readPeriodUnknownText();
    // Dividing by 1e6 turns ns into ms: a mean of 130,000 ns shows as 0.13.
    return QCoreApplication::translate("TFormTest", "Abtastung: %1 ms (99 %: %2 ms)")
        .arg(formatFixed(figures.meanNs / 1e6L, 2),
             formatFixed(static_cast<long double>(figures.p99Ns) / 1e6L, 2));
}

QString readPeriodUnknownText()
{
    return QCoreApplication::translate("TFormTest", "Abtastung: –");
}

QString adapterClockText(const AdapterClockFigures& figures)
{
    // A rate of 0 or below counts as not measured: only the nominal rate is shown.
    if (figures.measuredHz <= 0)
        return QCoreApplication::translate("TFormTest", "Abtastung im Adapter: %1 Hz")
            .arg(formatGrouped(figures.nominalHz));
    return QCoreApplication::translate("TFormTest",
                                       "Abtastung im Adapter: %1 Hz (gemessen %2 Hz, ±%3 ms)")
        .arg(formatGrouped(figures.nominalHz),
             formatGrouped(std::llround(figures.measuredHz)),
             formatFixed(static_cast<long double>(figures.uncertaintyNs) / 1e6L, 2));
}
