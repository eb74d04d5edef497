#pragma once

#include <QString>

// The folder the save and load dialogs open in: the folder of the file the
// user chose last in this run, or the working folder before any choice. The
// values, CSV and device-list dialogs share it. Used on the window thread only.
class DialogFolder
{
public:
    static QString current();
    // Takes the folder of `chosenFile` (relative paths against the working
    // folder); an empty path, as from a cancelled dialog, changes nothing.
    static void remember(const QString& chosenFile);
    // Back to the working folder, as at the start of a run.
    static void forget();
};
