#include "windowposition.h"

#include <algorithm>

QPoint reachableWindowPosition(QPoint saved, int frameWidth, int titleBarHeight,
                               const QList<QRect>& screens, const QRect& primary)
{
    const int width = std::max(1, frameWidth);
    const int height = std::max(1, titleBarHeight);
    // Computed in 64 bits: a saved position may be anywhere in 32 bits.
    const qint64 left = saved.x();
    const qint64 top = saved.y();
    // Enough of the bar to grab it with the mouse.
    const qint64 neededWidth = std::min(width, 100);
    const qint64 neededHeight = (height + 1) / 2;
    for (const QRect& screen : screens) {
        const qint64 x0 = std::max<qint64>(left, screen.left());
        const qint64 x1 = std::min<qint64>(left + width, qint64(screen.left()) + screen.width());
        const qint64 y0 = std::max<qint64>(top, screen.top());
        const qint64 y1 = std::min<qint64>(top + height, qint64(screen.top()) + screen.height());
        if (x1 - x0 >= neededWidth && y1 - y0 >= neededHeight)
            return saved;
    }
    return primary.topLeft() + QPoint(10, 10);
}
