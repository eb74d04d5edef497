/*
 * Maps the mat's state to a colour and paints a flat panel whose look is set through setters. Each
 * setter stores its value and asks for a repaint with update(), so nothing is drawn until Qt calls
 * paintEvent. That handler fills the widget, then lets each bevel ring hand the rectangle inside
 * it to the next step, ending with the caption.
 */
#include "colourpanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

QColor matPanelColour(MatPanelState state)
{
    switch (state) {
    case MatPanelState::Idle:
        return PanelColours::MoneyGreen;
    case MatPanelState::Armed:
        return PanelColours::SkyBlue;
    case MatPanelState::OnMat:
        return PanelColours::Red;
    case MatPanelState::InAir:
        return PanelColours::Green;
    case MatPanelState::ContactEnded:
        return PanelColours::Yellow;
    }
    // Reached only for a value outside the listed states; such a value looks like Idle.
    return PanelColours::MoneyGreen;
}

ColourPanel::ColourPanel(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background before painting, so paintEvent must cover the whole
    // widget itself; its first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ColourPanel::setColour(const QColor& colour)
{
    // The loop may report the same state repeatedly; an equal colour costs no repaint.
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void ColourPanel::setBevels(Bevel inner, Bevel outer, int width)
{
    m_inner = inner;
    m_outer = outer;
    // A negative width becomes 0, for which drawBevel draws nothing and returns the full
    // rectangle.
    m_bevelWidth = std::max(0, width);
    update();
}

void ColourPanel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

namespace {

// One bevel ring of `width` pixels inside `rect`; returns the rect inside it.
QRect drawBevel(QPainter& painter, QRect rect, ColourPanel::Bevel bevel, int width,
                const QPalette& palette)
{
    if (bevel == ColourPanel::Bevel::None || width <= 0)
        return rect;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = bevel == ColourPanel::Bevel::Raised ? light : dark;
    const QColor bottomRight = bevel == ColourPanel::Bevel::Raised ? dark : light;
    // Each pass draws a one-pixel frame and shrinks the rectangle by one on every side: 24 x 18
    // with width 2 leaves 20 x 14. It stops early once a side is down to one pixel, so a small
    // panel never gets an inverted rectangle.
    for (int i = 0; i < width && rect.width() > 1 && rect.height() > 1; ++i) {
        painter.setPen(topLeft);
        // The top and left lines stop one pixel short, because the top right and bottom left
        // corners belong to the other colour.
        painter.drawLine(rect.left(), rect.top(), rect.right() - 1, rect.top());
        painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom() - 1);
        painter.setPen(bottomRight);
        painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        rect.adjust(1, 1, -1, -1);
    }
    return rect;
}

} // namespace

void ColourPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colour);
    QRect inside = drawBevel(painter, rect(), m_outer, m_bevelWidth, palette());
    // The inner ring starts where the outer one ended, so the frame takes up to twice the bevel
    // width on each side.
    inside = drawBevel(painter, inside, m_inner, m_bevelWidth, palette());
    if (!m_caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(inside, Qt::AlignCenter, m_caption);
    }
}
