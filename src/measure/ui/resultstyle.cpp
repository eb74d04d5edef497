#include "resultstyle.h"

#include "colourpanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

void applyResultStyle(QLabel* label)
{
    QFont font = label->font();
    font.setPixelSize(21);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PanelColours::ResultOrange);
    label->setPalette(palette);
}

QWidget* groupBoxClientArea(QGroupBox* box)
{
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 0, 2, 2);
    auto* client = new QWidget(box);
    layout->addWidget(client);
    return client;
}
