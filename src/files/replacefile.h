#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `data` as a whole: the data goes to a
// temporary file beside it, which takes the file's place only once it is
// completely written. On failure the previous file is untouched, no temporary
// file is left, and `reason` (when given) says what went wrong.
//
// QSaveFile alone is not enough with Qt 6.4: when the final flush of its
// buffer fails (disk full, file-size limit), commit() still renames the
// truncated file into place. So the buffer is flushed and checked first.
bool ReplaceFileWith(const QString& path, const QByteArray& data, QString* reason);
