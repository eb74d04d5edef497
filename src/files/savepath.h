#pragma once

#include <QString>

#include <functional>

// The save commands' file-name rule: `extension` (e.g. ".txt") is appended
// unless the file name from its first dot to its end is exactly that
// extension (case-sensitive). Only the file name counts, so a dot in a folder
// ("/home/anna.meier/serie.txt") changes nothing; "serie.CSV" becomes
// "serie.CSV.csv" and "serie.2024.txt" "serie.2024.txt.txt".
QString withSaveExtension(const QString& path, const QString& extension);

// The question asked before a save replaces a file the file dialog did not
// ask about: "Die Datei „…“ existiert bereits. Ersetzen?"
QString replaceQuestionText(const QString& path);

// The file a save command writes for the path chosen in its dialog: the
// extension rule applied. The dialog asked about the chosen name only, so
// when the rule gives another name and that file exists, `askReplace` is
// asked with the final path; an empty text when it declines.
QString confirmedSavePath(const QString& chosen, const QString& extension,
                          const std::function<bool(const QString& path)>& askReplace);
