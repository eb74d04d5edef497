#include "savepath.h"

QString withSaveExtension(const QString& path, const QString& extension)
{
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    const QString tail = dot < 0 ? path : path.mid(dot);
    return tail == extension ? path : path + extension;
}
