#include "resultstyle.h"

#include "colourpanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>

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

QLabel* makeResultLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    applyResultStyle(label);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QPushButton* makePageButton(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, std::max(75, b->sizeHint().width()), 30);
    return b;
}
