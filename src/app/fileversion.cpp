#include "fileversion.h"

#include <QStringList>

#ifndef PLENVIK_FILE_VERSION
#define PLENVIK_FILE_VERSION ""
#endif

QString FileVersionText(const QString& fileName)
{
    Q_UNUSED(fileName);
    return FileVersionTextFrom(QStringLiteral(PLENVIK_FILE_VERSION));
}

QString FileVersionTextFrom(const QString& buildVersion)
{
    const QString noBuild = QStringLiteral("No Build");
    const QStringList parts = buildVersion.trimmed().split(QLatin1Char('.'));
    if (buildVersion.trimmed().isEmpty() || parts.size() > 4)
        return noBuild;
    QStringList numbers;
    for (const QString& part : parts) {
        // Digits only: no signs, blanks or empty parts.
        if (part.isEmpty() || !std::all_of(part.begin(), part.end(), [](QChar c) {
                // isDigit() also accepts digits of other scripts; the bound leaves only ASCII
                // ones.
                return c.isDigit() && c.unicode() < 128;
            }))
            return noBuild;
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return noBuild;
        // Writing the parsed value drops leading zeros: "007" becomes "7".
        numbers << QString::number(value);
    }
    while (numbers.size() < 4)
        numbers << QStringLiteral("0");
    return numbers.join(QLatin1Char('.'));
}
