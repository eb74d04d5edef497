#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` by `data` in one step: the data goes to a
// temporary file beside it that is renamed over the old file only when
// everything was written, so a failed write leaves any previous file whole.
// On failure: false and a German message naming the file.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* errorMessage);
