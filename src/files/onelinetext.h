#pragma once

#include <QString>

// A name as one line: every control character (line breaks, tabs, escape)
// and the Unicode line and paragraph separators become a blank, and blanks
// are merged and trimmed. Names from a club server may hold such characters;
// drawn or shown as they are they would break the line they stand in.
QString OneLineText(const QString& text);
