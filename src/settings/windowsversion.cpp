/*
 * Makes two-line texts that name an operating system and its version. WindowsVersionText works
 * purely from the numbers passed in, while OperatingSystemVersionText asks Qt about the running
 * system. Both put CR LF between the lines, so a caller showing the text has to deal with that.
 */
#include "windowsversion.h"

#include <QSysInfo>

#include <utility>

QString WindowsVersionText(quint32 major, quint32 minor, quint32 build, const QString& servicePack,
                           bool callSucceeded)
{
    if (!callSucceeded)
        return QString();

    struct Row
    {
        quint32 major;
        int minor; // -1: any minor version above 0
        const char* name;
    };
    // Applied in this order; each row that matches replaces the name so far.
    static constexpr Row kNames[] = {
        {3, 0, "Windows NT 3.5"},      {4, 0, "Windows NT 4"},
        {4, -1, "Windows 95/98/ME"},   {5, 4, "Windows Server 2003 R2"},
        {5, 3, "Windows Home Server"}, {5, 2, "Windows Server 2003"},
        {5, 1, "Windows XP (2002)"},   {5, 0, "Windows 2000"},
        {6, 0, "Windows Vista"},       {6, 1, "Windows 7"},
    };
    const char* name = "Unknown Windows version";
    // Version 4.10 misses the row for 4.0 but matches the one with -1 and becomes "Windows
    // 95/98/ME"; 6.2 matches no row and keeps the unknown name.
    for (const Row& row : kNames) {
        const bool minorMatches = row.minor < 0 ? minor > 0 : minor == quint32(row.minor);
        if (row.major == major && minorMatches)
            name = row.name;
    }

    const qsizetype nul = servicePack.indexOf(QChar(u'\0'));
    const QString pack = nul < 0 ? servicePack : servicePack.left(nul);
    // The service pack goes in last, so a percent sign in its text cannot be taken for a
    // placeholder.
    return QString::fromLatin1(name) + QStringLiteral("\r\n") +
           QStringLiteral("%1.%2 (Build %3) %4").arg(major).arg(minor).arg(qint32(build)).arg(pack);
}

QString OperatingSystemVersionText()
{
    QString name = QSysInfo::prettyProductName();
    if (name.isEmpty())
        name = QSysInfo::productType();
    QString kernel = QSysInfo::kernelType();
    if (!kernel.isEmpty())
        kernel[0] = kernel[0].toUpper();
    return name + QStringLiteral("\r\n") + kernel + QLatin1Char(' ') + QSysInfo::kernelVersion();
}
