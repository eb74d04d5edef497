/*
 * Judges and formats uncertainties given in nanoseconds.
 */
#include "uncertainty.h"

#include <QLocale>

double HeightUncertaintyCm(double flightSeconds, qint64 flightUncertaintyNs)
{
    if (flightUncertaintyNs < 0 || flightSeconds <= 0)
        return -1;
    const double height = flightSeconds * flightSeconds * 981.0 / 8.0;
    // For 0.5 s the height is 30.66 cm; 0.5 ms of doubt gives 2 · 30.66 · 0.0005 / 0.5 = 0.06 cm.
    return 2.0 * height * (double(flightUncertaintyNs) / 1e9) / flightSeconds;
}

bool IsDoubtful(qint64 uncertaintyNs, qint32 limitUs)
{
    // Microseconds times 1000 are nanoseconds, widened first to avoid overflow.
    return uncertaintyNs >= 0 && uncertaintyNs > qint64(limitUs) * 1000;
}

QString UncertaintyText(qint64 uncertaintyNs, const QLocale& locale)
{
    const double milliseconds = double(uncertaintyNs) / 1e6;
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("±%1 ms").arg(
        plain.toString(milliseconds, 'f', milliseconds < 10 ? 2 : 1));
}

QString DoubtMark()
{
    return QStringLiteral("≈");
}
