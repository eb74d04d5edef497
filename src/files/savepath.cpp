/*
 * Settles the final path of a save command and asks before replacing a file only where the file
 * dialog could not have asked.
 */
#include "savepath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString withSaveExtension(const QString& path, const QString& extension)
{
    // Without a slash lastIndexOf gives -1, so the name starts at 0. A name that is only the
    // extension, such as ".txt", is kept.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.indexOf(QLatin1Char('.'), nameStart);
    const bool hasIt = dot >= 0 && QStringView(path).mid(dot) == extension;
    return hasIt ? path : path + extension;
}

QString replaceQuestionText(const QString& path)
{
    return QCoreApplication::translate("SavePath", "Die Datei „%1“ existiert bereits. Ersetzen?")
        .arg(QDir::toNativeSeparators(path));
}

QString confirmedSavePath(const QString& chosen, const QString& extension,
                          const std::function<bool(const QString& path)>& askReplace)
{
    const QString path = withSaveExtension(chosen, extension);
    // An unchanged path was already confirmed in the dialog.
    if (path == chosen || !QFileInfo::exists(path))
        return path;
    // Without anyone to ask, nothing is replaced unasked.
    return askReplace && askReplace(path) ? path : QString();
}
