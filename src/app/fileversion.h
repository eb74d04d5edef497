#pragma once

#include <QString>

// The program's file version as four decimal numbers joined by dots
// (major.minor.release.build), or "No Build" when the build carries none.
// On this platform the numbers come from the build (PLENVIK_FILE_VERSION),
// not from a version block of the named file.
QString FileVersionText(const QString& fileName);

// The text for a version as the build states it: up to four numbers of
// 0..65535 separated by dots, missing ones counting as 0. Anything else,
// including an empty text, is "No Build".
QString FileVersionTextFrom(const QString& buildVersion);
