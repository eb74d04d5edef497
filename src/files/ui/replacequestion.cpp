/*
 * Asks the replace question in a message box and waits for the answer; without a parent the box
 * has no title and no owning window.
 */
#include "replacequestion.h"

#include "savepath.h" // replaceQuestionText

#include <QMessageBox>
#include <QWidget>

bool askReplaceFile(QWidget* parent, const QString& path)
{
    QWidget* window = parent ? parent->window() : nullptr;
    QMessageBox box(QMessageBox::Question, window ? window->windowTitle() : QString(),
                    replaceQuestionText(path), QMessageBox::Yes | QMessageBox::No, window);
    box.setObjectName(QStringLiteral("ReplaceQuestion"));
    box.setWindowModality(Qt::WindowModal);
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box counts as No, so only an explicit Yes replaces the file.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
