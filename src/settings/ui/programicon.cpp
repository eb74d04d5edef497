/*
 * Collects several renderings in one icon, so Qt can pick the fitting size.
 */
#include "programicon.h"

QIcon ProgramIcon()
{
    QIcon icon;
    for (const char* name : {"plenvik-32", "plenvik-48", "plenvik-64", "plenvik-128", "plenvik"})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)));
    return icon;
}
