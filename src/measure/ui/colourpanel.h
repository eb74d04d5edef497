#pragma once

#include "matpanelstate.h"

#include <QColor>
#include <QString>
#include <QWidget>

// The classic colours of the measuring panels.
namespace PanelColours {
inline const QColor MoneyGreen{192, 220, 192};
inline const QColor SkyBlue{166, 202, 240};
inline const QColor Red{255, 0, 0};
inline const QColor Green{0, 128, 0};
inline const QColor Yellow{255, 255, 0};
inline const QColor Silver{192, 192, 192};
// Orange of the result labels.
inline const QColor ResultOrange{255, 128, 0};
} // namespace PanelColours

// Colour of a measuring page's mat panel in the given state.
QColor matPanelColour(MatPanelState state);

// A flat panel filled with one colour, framed by an outer and an inner bevel
// of the same width, with an optional centred caption.
class ColourPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Bevel
    {
        None,
        Lowered,
        Raised
    };

    explicit ColourPanel(QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    void setBevels(Bevel inner, Bevel outer, int width);
    Bevel innerBevel() const { return m_inner; }
    Bevel outerBevel() const { return m_outer; }
    int bevelWidth() const { return m_bevelWidth; }
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour = PanelColours::MoneyGreen;
    Bevel m_inner = Bevel::None;
    Bevel m_outer = Bevel::Raised;
    int m_bevelWidth = 1;
    QString m_caption;
};
