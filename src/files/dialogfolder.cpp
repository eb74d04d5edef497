#include "dialogfolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString& rememberedFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString DialogFolder::current()
{
    // Named explicitly: the dialog's own memory would carry a folder over
    // from an earlier run.
    const QString& folder = rememberedFolder();
    return folder.isEmpty() ? QDir::currentPath() : folder;
}

void DialogFolder::remember(const QString& chosenFile)
{
    if (chosenFile.isEmpty())
        return;
    rememberedFolder() = QFileInfo(chosenFile).absolutePath();
}

void DialogFolder::forget()
{
    rememberedFolder().clear();
}
