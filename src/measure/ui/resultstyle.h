#pragma once

class QGroupBox;
class QLabel;
class QPushButton;
class QString;
class QWidget;

// The property of a page's results box that holds whose results it shows
// (the athlete's id; empty for none).
inline constexpr char ResultsOwnerProperty[] = "resultsOwner";

// The measuring pages' large orange result text (21 px, 255/128/0).
void applyResultStyle(QLabel* label);

// A group box whose children are placed at fixed positions within the area
// below its title: returns that area's widget.
QWidget* groupBoxClientArea(QGroupBox* box);

// A result label in that style at (x, y), sized to its text.
QLabel* makeResultLabel(QWidget* parent, const char* name, const QString& text, int x, int y);

// The measuring pages' keys, shown in the buttons' tooltips: F5 Start,
// F6 Stop, F7 Reset. Only the page shown answers them.
void assignPageKeys(QPushButton* start, QPushButton* stop, QPushButton* reset);

// A page button at (x, y): 75 × 30 as designed, or wider where the style asks for more.
QPushButton* makePageButton(QWidget* parent, const char* name, const QString& text, int x, int y);
