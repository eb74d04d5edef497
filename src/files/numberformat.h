#pragma once

#include <QString>

// Numbers as the pages, the table and the files show them: fixed-point with
// the decimal separator of the user's locale (QLocale()) and no thousands
// separator.
QString formatFixed(long double value, int decimals);

// Reads a number written with the locale's decimal separator; also accepts
// the other common separator, so a file saved under German settings loads
// under English ones and the reverse. Returns false for anything else.
bool parseLocaleNumber(const QString& text, long double& value);

// A whole number with its digits grouped in threes by a blank, as rates are
// shown ("10 000 Hz"): unambiguous whatever the locale's separators.
QString formatGrouped(qint64 value);
