#include "readperiodtext.h"

#include "matsampler.h"
#include "numberformat.h"

#include <QCoreApplication>

QString readPeriodText(const ReadPeriodFigures& figures)
{
    if (figures.reads == 0)
        return readPeriodUnknownText();
    return QCoreApplication::translate("TFormTest", "Abtastung: %1 ms (99 %: %2 ms)")
        .arg(formatFixed(figures.meanNs / 1e6L, 2),
             formatFixed(static_cast<long double>(figures.p99Ns) / 1e6L, 2));
}

QString readPeriodUnknownText()
{
    return QCoreApplication::translate("TFormTest", "Abtastung: –");
}
