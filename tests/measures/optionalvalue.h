#pragma once

// Comparing a measure that may have no value with the value worked by hand.

#include <QMetaType>
#include <QString>

#include <cmath>
#include <optional>

Q_DECLARE_METATYPE(std::optional<double>)

inline QString describe(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'g', 10) : QStringLiteral("no value");
}

// Both without a value, or both with one within `tolerance` of each other.
inline bool sameValue(const std::optional<double>& actual, const std::optional<double>& expected,
                      double tolerance)
{
    if (!actual || !expected)
        return !actual && !expected;
    return std::fabs(*actual - *expected) <= tolerance;
}

#define COMPARE_VALUE(actual, expected, tolerance)                                                 \
    QVERIFY2(sameValue((actual), (expected), (tolerance)),                                         \
             qPrintable(                                                                           \
                 QStringLiteral("got %1, expected %2").arg(describe(actual), describe(expected))))
