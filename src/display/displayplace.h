#pragma once

#include <QList>
#include <QRect>

// Where the display window goes for the geometry kept from the last run:
// there, when at least half of it lies on the screens (`screens`, which do
// not overlap); otherwise, left by a screen that is gone or changed, in the
// middle of `primary`, no larger than it.
QRect DisplayPlaceOnScreens(const QRect& saved, const QList<QRect>& screens,
                            const QRect& primary);
