#include "athletebar.h"

#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QToolButton>

AthleteBar::AthleteBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("AthletLeiste"));
    setWindowTitle(tr("Athlet"));
    setAccessibleName(tr("Athlet"));
    setMovable(false);
    setFloatable(false);
    // Beside the menus, in the menu bar's height: no room to spare.
    setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 2px; }"));
    setContentsMargins(0, 0, 0, 0);
    setIconSize(QSize(12, 12));

    search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("EditAthletSuche"));
    search->setAccessibleName(tr("Athlet suchen"));
    search->setPlaceholderText(tr("Athlet (Strg+L)"));
    search->setToolTip(tr("Name eingeben, Eingabe wählt den Athleten (Strg+L)"));
    search->setClearButtonEnabled(false);
    search->setFixedWidth(120);
    m_names = new QStringListModel(this);
    completer = new QCompleter(m_names, this);
    completer->setObjectName(QStringLiteral("AthletVervollstaendigung"));
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    search->setCompleter(completer);
    addWidget(search);
    connect(search, &QLineEdit::returnPressed, this, [this] { emit searched(search->text()); });
    // A name clicked in the list is chosen as well (choosing the chosen one
    // again changes nothing).
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& name) { emit searched(name); });

    previous = new QToolButton(this);
    previous->setObjectName(QStringLiteral("BtnAthletZurueck"));
    previous->setArrowType(Qt::LeftArrow);
    previous->setAccessibleName(tr("Voriger Athlet"));
    previous->setToolTip(tr("Voriger Athlet des Tages (Strg+Bild↑)"));
    addWidget(previous);
    connect(previous, &QToolButton::clicked, this, &AthleteBar::previousRequested);
    next = new QToolButton(this);
    next->setObjectName(QStringLiteral("BtnAthletWeiter"));
    next->setArrowType(Qt::RightArrow);
    next->setAccessibleName(tr("Nächster Athlet"));
    next->setToolTip(tr("Nächster Athlet des Tages (Strg+Bild↓)"));
    addWidget(next);
    connect(next, &QToolButton::clicked, this, &AthleteBar::nextRequested);

    position = new QLabel(this);
    position->setObjectName(QStringLiteral("LblAthletPosition"));
    position->setContentsMargins(4, 0, 4, 0);
    // As wide as the widest position from the start: the menu bar places the
    // bar once and does not follow later changes of its size.
    position->setMinimumWidth(
        position->fontMetrics().horizontalAdvance(tr("%1 von %2").arg(88).arg(88)) + 8);
    addWidget(position);
}

void AthleteBar::setNames(const QStringList& names)
{
    m_names->setStringList(names);
}

void AthleteBar::showChosen(const QString& name, int index, int count, bool sitsOut)
{
    // Always the chosen athlete, unless the user is typing a name just now.
    if (!search->hasFocus() || !search->isModified())
        showName(name);
    const QString text =
        index >= 0 ? tr("%1 von %2").arg(index + 1).arg(count) : tr("– von %1").arg(count);
    position->setText(text);
    QFont font = position->font();
    font.setStrikeOut(sitsOut);
    position->setFont(font);
    position->setAccessibleName(sitsOut ? tr("%1, setzt aus").arg(text) : text);
    position->setToolTip(sitsOut ? tr("%1 setzt aus (Athleten → Athlet setzt aus)").arg(name)
                                 : QString());
    previous->setEnabled(count > 0);
    next->setEnabled(count > 0);
}

void AthleteBar::showName(const QString& name)
{
    search->setText(name);
    // A name longer than the box shows its beginning, not its end.
    search->setCursorPosition(0);
}

void AthleteBar::focusSearch()
{
    search->setFocus(Qt::ShortcutFocusReason);
    search->selectAll();
}

QSize AthleteBar::sizeHint() const
{
    return QToolBar::sizeHint().boundedTo(maximumSize());
}

QSize AthleteBar::minimumSizeHint() const
{
    return QToolBar::minimumSizeHint().boundedTo(maximumSize());
}
