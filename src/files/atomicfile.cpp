/*
 * Wraps ReplaceFileWith for callers that show errors to the user: the bare reason becomes a
 * translated sentence with the path in native separators, built only if errorMessage is given.
 */
#include "atomicfile.h"

#include "replacefile.h"

#include <QCoreApplication>
#include <QDir>

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* errorMessage)
{
    QString reason;
    if (ReplaceFileWith(path, data, &reason))
        return true;
    if (errorMessage) {
        *errorMessage = QCoreApplication::translate(
                            "SeriesFiles", "Die Datei „%1“ kann nicht geschrieben werden: %2")
                            .arg(QDir::toNativeSeparators(path), reason);
    }
    return false;
}
