#pragma once

#include <QString>

// The save commands' file-name rule: `extension` (e.g. ".txt") is appended
// unless the part of the path from its first dot to its end is exactly that
// extension (case-sensitive). The first dot anywhere counts, folders included,
// so "/a.b/serie.txt" becomes "/a.b/serie.txt.txt".
QString withSaveExtension(const QString& path, const QString& extension);
