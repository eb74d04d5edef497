/*
 * Writes bytes through QSaveFile, which gathers them in a temporary file and replaces the target
 * only on commit.
 */
#include "atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* errorMessage)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(data) == data.size();
    // After a failed open or a short write the temporary file is dropped.
    if (ok)
        ok = file.commit();
    else
        file.cancelWriting();
    if (!ok && errorMessage) {
        *errorMessage =
            QCoreApplication::translate(
                "SeriesFiles", "Die Datei \u201e%1\u201c kann nicht geschrieben werden: %2")
                .arg(QDir::toNativeSeparators(path), file.errorString());
    }
    return ok;
}
