#pragma once

#include "translations.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

// Layout checks for the dialogs: every visible text is shown in full and no
// two visible controls overlap. With PLENVIK_GRAB_DIR set, the window is also
// saved as a PNG there, to be looked at. The checks run in every interface
// language, as texts differ in length.
namespace layoutcheck {

struct Language
{
    InterfaceLanguage language;
    const char* name;
    QString grabSuffix; // appended to the picture's name
};

inline QList<Language> languages()
{
    return {{InterfaceLanguage::German, "German", QString()},
            {InterfaceLanguage::English, "English", QStringLiteral("-en")}};
}

inline QList<QWidget*> visibleControls(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window))
            continue;
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
            qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget)) {
            // Parts of compound widgets (the tab bar's buttons, say) are not controls here.
            if (widget->parentWidget() && widget->parentWidget()->inherits("QTabBar"))
                continue;
            controls << widget;
        }
    }
    return controls;
}

inline QRect rectIn(QWidget* window, QWidget* widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Fails the calling test when a text is cut or controls overlap.
inline void verifyNothingClippedOrOverlapping(QWidget* window)
{
    const QList<QWidget*> controls = visibleControls(window);
    QVERIFY(!controls.isEmpty());
    for (QWidget* control : controls) {
        const QSize hint = control->sizeHint();
        const QString name = control->objectName().isEmpty()
                                 ? QString::fromLatin1(control->metaObject()->className())
                                 : control->objectName();
        if (auto* label = qobject_cast<QLabel*>(control); label && !label->hasScaledContents()) {
            QVERIFY2(control->width() >= hint.width() && control->height() >= hint.height(),
                     qPrintable(QStringLiteral("%1 \"%2\" cut: %3x%4 < %5x%6")
                                    .arg(name, label->text())
                                    .arg(control->width())
                                    .arg(control->height())
                                    .arg(hint.width())
                                    .arg(hint.height())));
        } else if (qobject_cast<QAbstractButton*>(control)) {
            QVERIFY2(control->width() >= hint.width(), qPrintable(name + QStringLiteral(" cut")));
        }
        QVERIFY2(window->rect().contains(rectIn(window, control)),
                 qPrintable(name + QStringLiteral(" outside the window")));
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i]))
                continue;
            QVERIFY2(!rectIn(window, controls[i]).intersects(rectIn(window, controls[j])),
                     qPrintable(controls[i]->objectName() + QStringLiteral(" overlaps ") +
                                controls[j]->objectName()));
        }
    }
}

inline void grabIfAsked(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("PLENVIK_GRAB_DIR");
    if (!dir.isEmpty())
        QVERIFY(window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

} // namespace layoutcheck
