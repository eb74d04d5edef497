#pragma once

class QGroupBox;
class QLabel;
class QWidget;

// The measuring pages' large orange result text (21 px, 255/128/0).
void applyResultStyle(QLabel* label);

// A group box whose children are placed at fixed positions within the area
// below its title: returns that area's widget.
QWidget* groupBoxClientArea(QGroupBox* box);
