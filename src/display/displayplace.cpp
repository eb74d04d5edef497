/*
 * Decides whether a saved window rectangle can still be used, by summing its overlap with each
 * screen, and otherwise centres a fitting one on the primary screen.
 */
#include "displayplace.h"

#include <QSize>

namespace {

qint64 area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

} // namespace

QRect DisplayPlaceOnScreens(const QRect& saved, const QList<QRect>& screens, const QRect& primary)
{
    qint64 onScreens = 0;
    for (const QRect& screen : screens)
        onScreens += area(saved.intersected(screen));
    if (!saved.isEmpty() && 2 * onScreens >= area(saved))
        return saved;
    if (primary.isEmpty())
        return saved;
    // Without a saved size, a 1920 x 1080 primary gives 960 x 540.
    const QSize size = saved.isEmpty() ? primary.size() / 2 : saved.size().boundedTo(primary.size());
    QRect placed(QPoint(), size);
    placed.moveCenter(primary.center());
    return placed;
}
