/*
 * Formats and reads numbers by the user's locale, except for formatGrouped, whose blanks do not
 * depend on it.
 */
#include "numberformat.h"

#include <QLocale>

QString formatFixed(long double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(value), 'f', decimals);
}

QString formatGrouped(qint64 value)
{
    // Inserting from the right keeps the positions further left valid: "1234567" becomes "1234
    // 567", then "1 234 567". The sign is added last so that it is not counted as a digit.
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

bool parseLocaleNumber(const QString& text, long double& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    QLocale locale;
    // Under German settings "1.234" is thus not taken as 1234; it fails here and is read below as
    // 1.234.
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
    // On failure the caller's value stays as it was.
    if (ok)
        value = parsed;
    return ok;
}
