#pragma once

#include "userreport.h"

#include <QPointer>
#include <QWidget>

// The program's reports: message boxes, modal to the main window only, so
// that other top-level windows (the simulated mat) stay usable meanwhile.
class MessageBoxReport : public UserReport
{
public:
    // Before a parent is set (while the main window is created) the boxes
    // are modal to the whole program.
    void setParentWindow(QWidget* parent) { m_parent = parent; }

    void error(const QString& text) override;
    void message(const QString& text) override;

private:
    QPointer<QWidget> m_parent;
};
