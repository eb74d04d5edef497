/*
 * Writes through QSaveFile and calls commit() only after open, a complete write and a flush have
 * succeeded.
 */
#include "replacefile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

bool ReplaceFileWith(const QString& path, const QByteArray& data, QString* reason)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    if (ok) {
        // Cleared first so that a code found after the flush stems from it; if none was set,
        // QSaveFile's own text is used.
        errno = 0;
        if (!file.flush()) {
            const int code = errno;
            if (reason)
                *reason =
                    code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : file.errorString();
            return false; // the destructor removes the temporary file
        }
        ok = file.commit();
    }
    if (!ok && reason)
        *reason = file.errorString();
    return ok;
}
