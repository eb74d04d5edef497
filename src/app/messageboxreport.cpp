/*
 * Shows errors and messages as modal boxes; both methods go through showBox(), which returns once
 * the user has closed the box.
 */
#include "messageboxreport.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

// Lends tr() its translation context, as the report class is no QObject.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(MessageBoxReport)
};

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    if (parent)
        box.setWindowModality(Qt::WindowModal);
    box.exec();
}

} // namespace

void MessageBoxReport::error(const QString& text)
{
    showBox(m_parent, QMessageBox::Critical, Texts::tr("Fehler"), text);
}

void MessageBoxReport::message(const QString& text)
{
    showBox(m_parent, QMessageBox::NoIcon, QCoreApplication::applicationName(), text);
}
