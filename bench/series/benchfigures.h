#pragma once

#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

// Figures the series benchmarks print.

// The p-quantile (0 < p <= 1) by the nearest-rank rule; 0 without values.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, size_t(std::ceil(p * double(values.size())) - 1));
    return values[index];
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg says.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}
