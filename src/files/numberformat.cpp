#include "numberformat.h"

#include <QLocale>

QString formatFixed(long double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(value), 'f', decimals);
}

bool parseLocaleNumber(const QString& text, long double& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double parsed = locale.toDouble(trimmed, &ok);
    if (!ok) {
        // The other separator: only a plain number with a single '.' or ','.
        QString swapped = trimmed;
        const QChar own = locale.decimalPoint().front();
        const QChar other = own == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        if (swapped.count(other) == 1 && !swapped.contains(own)) {
            swapped.replace(other, own);
            parsed = locale.toDouble(swapped, &ok);
        }
    }
    if (ok)
        value = parsed;
    return ok;
}
