#include "contacttimepage.h"

#include "colourpanel.h"
#include "mat.h"
#include "numberformat.h"
#include "resultstyle.h"
#include "userreport.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

QLabel* resultLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    applyResultStyle(label);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // 75 wide as designed, or wider where the style asks for more.
    b->setGeometry(x, y, std::max(75, b->sizeHint().width()), 30);
    return b;
}

} // namespace

ContactTimePage::ContactTimePage(AppSettings& settings, Mat& mat, Stopwatch& stopwatch,
                                 EventWait& wait, UserReport& report, QWidget* parent)
    : QWidget(parent), m_mat(mat), m_report(report),
      m_measurement(mat, stopwatch, wait, settings, *this)
{
    setObjectName(QStringLiteral("TabSheetKontaktzeit"));

    GroupBox6 = new QGroupBox(tr("Ergebnisse"), this);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    GroupBox6->setGeometry(24, 18, 560, 248);
    QWidget* client = groupBoxClientArea(GroupBox6);

    PanelMatteKontakt = new ColourPanel(client);
    PanelMatteKontakt->setObjectName(QStringLiteral("PanelMatteKontakt"));
    PanelMatteKontakt->setGeometry(14, 8, 275, 208);
    PanelMatteKontakt->setColour(PanelColours::MoneyGreen);
    PanelMatteKontakt->setBevels(ColourPanel::Bevel::Raised, ColourPanel::Bevel::Lowered, 4);

    Label28 = resultLabel(client, "Label28", tr("Ermittelte Werte:"), 303, 8);
    Label29 = resultLabel(client, "Label29", tr("Kontaktzeit:"), 303, 80);
    // As on the single-jump page: the value starts after its caption.
    const int valueX = std::max(427, Label29->geometry().right() + 8);
    LblKontaktzeitKontakt =
        resultLabel(client, "LblKontaktzeitKontakt", tr("---- [ms]"), valueX, 80);
    LblKontaktzeitKontakt->resize(GroupBox6->width() - 4 - valueX, LblKontaktzeitKontakt->height());

    BitBtnStartKontakt = button(this, "BitBtnStartKontakt", tr("Start"), 24, 290);
    BitBtnStopKontakt = button(this, "BitBtnStopKontakt", tr("Stop"), 112, 290);
    BitBtnResetKontakt = button(this, "BitBtnResetKontakt", tr("Reset"), 197, 290);
    connect(BitBtnStartKontakt, &QPushButton::clicked, this,
            &ContactTimePage::BitBtnStartKontaktClick);
    connect(BitBtnStopKontakt, &QPushButton::clicked, this,
            &ContactTimePage::BitBtnStopKontaktClick);
    connect(BitBtnResetKontakt, &QPushButton::clicked, this,
            &ContactTimePage::BitBtnResetKontaktClick);
}

void ContactTimePage::BitBtnStartKontaktClick()
{
    if (!m_mat.MatFound()) {
        m_report.message(tr("FEHLER: Keine Kontaktmatte vorhanden!"));
        return;
    }
    if (!m_measurement.run())
        return;
    LblKontaktzeitKontakt->setText(
        tr("%1 [ms]").arg(formatFixed(m_measurement.contactTime() * 1000, 0)));
    PanelMatteKontakt->setColour(matPanelColour(MatPanelState::Idle));
    emit measurementFinished();
}

void ContactTimePage::BitBtnStopKontaktClick()
{
    m_measurement.requestStop();
}

void ContactTimePage::BitBtnResetKontaktClick()
{
    LblKontaktzeitKontakt->setText(tr("---- [ms]"));
}

void ContactTimePage::panelStateChanged(MatPanelState state)
{
    PanelMatteKontakt->setColour(matPanelColour(state));
}
