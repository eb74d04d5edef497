#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the main window goes for the position saved in the settings file
// (MainLeft, MainTop: the top-left corner of its frame). The saved position
// stays when a usable piece of the title bar (the top `titleBarHeight`
// pixels of a frame `frameWidth` wide) lies on one of `screens`, so negative
// positions on a real screen left of or above the primary one stay valid.
// Otherwise the window could not be grabbed and moved back: it goes to the
// top left of `primary` (10 pixels in, as the default position).
QPoint reachableWindowPosition(QPoint saved, int frameWidth, int titleBarHeight,
                               const QList<QRect>& screens, const QRect& primary);
