/*
 * Creates and styles the widgets the measuring pages have in common, so that their results,
 * buttons and keys look and act alike. The widgets are placed at fixed pixel positions given by
 * the caller and belong to the parent passed in, which deletes them.
 */
#include "resultstyle.h"

#include "colourpanel.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>

void applyResultStyle(QLabel* label)
{
    QFont font = label->font();
    // Set in pixels, not points, to suit the fixed pixel positions of the labels.
    font.setPixelSize(21);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PanelColours::ResultOrange);
    label->setPalette(palette);
}

QWidget* groupBoxClientArea(QGroupBox* box)
{
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 0, 2, 2);
    auto* client = new QWidget(box);
    // The layout only keeps this one widget fitted to the box. The widget has no layout of its
    // own, so children put into it stay where they are placed.
    layout->addWidget(client);
    return client;
}

QLabel* makeResultLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    applyResultStyle(label);
    label->move(x, y);
    // Must follow applyResultStyle, since the size depends on the larger font.
    label->adjustSize();
    return label;
}

QPushButton* makePageButton(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // A size hint of 60 gives 75, one of 92 gives 92. The position does not change, so the
    // caller's spacing decides how much room there is.
    b->setGeometry(x, y, std::max(75, b->sizeHint().width()), 30);
    return b;
}

// Call this once the buttons have their texts: QPushButton's setText replaces the shortcut, even
// when the new text defines none.
void assignPageKeys(QPushButton* start, QPushButton* stop, QPushButton* reset)
{
    // A button's key is a window shortcut; buttons on hidden pages do not
    // take part, so the same key serves every page.
    const auto assign = [](QPushButton* button, Qt::Key key, const char* tip) {
        const QKeySequence sequence(key);
        button->setShortcut(sequence);
        button->setToolTip(QCoreApplication::translate("PageKeys", tip)
                               .arg(sequence.toString(QKeySequence::NativeText)));
    };
    // QT_TRANSLATE_NOOP only marks the text for the translation tools; the lambda looks it up at
    // run time under the same context, "PageKeys", so the two must match.
    assign(start, Qt::Key_F5, QT_TRANSLATE_NOOP("PageKeys", "Messung starten (%1)"));
    assign(stop, Qt::Key_F6, QT_TRANSLATE_NOOP("PageKeys", "Messung beenden (%1)"));
    assign(reset, Qt::Key_F7, QT_TRANSLATE_NOOP("PageKeys", "Ergebnisse zurücksetzen (%1)"));
}
