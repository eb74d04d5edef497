#pragma once

#include <QToolBar>

class QCompleter;
class QLabel;
class QLineEdit;
class QStringListModel;
class QToolButton;

// The athlete at hand: a search box with the names, previous and next, and
// the position in the day ("3 von 12"). Choosing is left to its owner.
class AthleteBar : public QToolBar
{
    Q_OBJECT
public:
    explicit AthleteBar(QWidget* parent = nullptr);

    void setNames(const QStringList& names);
    // The chosen athlete's name in the box, and its position (index -1: none);
    // the position struck through while the athlete sits out.
    void showChosen(const QString& name, int index, int count, bool sitsOut = false);
    // A name in the box, shown from its beginning.
    void showName(const QString& name);
    // Ctrl+L: into the box, its text selected for typing over.
    void focusSearch();
    // Within the maximum height, so that a menu bar holding it keeps its own.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QLineEdit* search;
    QCompleter* completer;
    QToolButton* previous;
    QToolButton* next;
    QLabel* position;

signals:
    // Enter in the box (or a name taken from the completer).
    void searched(const QString& typed);
    void previousRequested();
    void nextRequested();

private:
    QStringListModel* m_names;
};
