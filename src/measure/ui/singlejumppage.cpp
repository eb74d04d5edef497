#include "singlejumppage.h"

#include "colourpanel.h"
#include "loopguard.h"
#include "mat.h"
#include "measurementgate.h"
#include "numberformat.h"
#include "resultstyle.h"
#include "userreport.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

SingleJumpPage::SingleJumpPage(AppSettings& settings, Mat& mat, Stopwatch& stopwatch,
                               EventWait& wait, UserReport& report, QWidget* parent)
    : QWidget(parent), m_mat(mat), m_report(report),
      m_measurement(mat, stopwatch, wait, settings, *this)
{
    setObjectName(QStringLiteral("TabSheetEinzel"));

    GroupBox1 = new QGroupBox(tr("Ergebnisse"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(24, 18, 560, 248);
    QWidget* client = groupBoxClientArea(GroupBox1);

    PanelMatteEinzel = new ColourPanel(client);
    PanelMatteEinzel->setObjectName(QStringLiteral("PanelMatteEinzel"));
    PanelMatteEinzel->setGeometry(14, 8, 275, 208);
    PanelMatteEinzel->setColour(PanelColours::MoneyGreen);
    PanelMatteEinzel->setBevels(ColourPanel::Bevel::Raised, ColourPanel::Bevel::Lowered, 4);

    Label6 = makeResultLabel(client, "Label6", tr("Ermittelte Werte:"), 303, 8);
    Label30 = makeResultLabel(client, "Label30", tr("Kontaktzeit:"), 303, 66);
    Label4 = makeResultLabel(client, "Label4", tr("Flugzeit:"), 303, 101);
    Label5 = makeResultLabel(client, "Label5", tr("Höhe:"), 303, 136);
    Label25 = makeResultLabel(client, "Label25", tr("EKA:"), 303, 171);
    // The value column starts after the widest caption, so that wider fonts
    // cannot make a caption run into its value.
    const int captionRight = std::max({Label30->geometry().right(), Label4->geometry().right(),
                                       Label5->geometry().right(), Label25->geometry().right()});
    const int valueX = std::max(427, captionRight + 8);
    LblKontaktzeitEinzel =
        makeResultLabel(client, "LblKontaktzeitEinzel", tr("---- [ms]"), valueX, 66);
    LblFlugzeitEinzel = makeResultLabel(client, "LblFlugzeitEinzel", tr("---- [ms]"), valueX, 101);
    LblHoeheEinzel = makeResultLabel(client, "LblHoeheEinzel", tr("---- [cm]"), valueX, 136);
    LblEKAEinzel = makeResultLabel(client, "LblEKAEinzel", tr("----"), valueX, 171);
    for (QLabel* value : {LblKontaktzeitEinzel, LblFlugzeitEinzel, LblHoeheEinzel, LblEKAEinzel})
        value->resize(GroupBox1->width() - 4 - valueX, value->height());

    BitBtnStartEinzel = makePageButton(this, "BitBtnStartEinzel", tr("Start"), 24, 290);
    BitBtnStopEinzel = makePageButton(this, "BitBtnStopEinzel", tr("Stop"), 112, 290);
    BitBtnResetEinzel = makePageButton(this, "BitBtnResetEinzel", tr("Reset"), 197, 290);
    assignPageKeys(BitBtnStartEinzel, BitBtnStopEinzel, BitBtnResetEinzel);
    connect(BitBtnStartEinzel, &QPushButton::clicked, this,
            &SingleJumpPage::BitBtnStartEinzelClick);
    connect(BitBtnStopEinzel, &QPushButton::clicked, this, &SingleJumpPage::BitBtnStopEinzelClick);
    connect(BitBtnResetEinzel, &QPushButton::clicked, this,
            &SingleJumpPage::BitBtnResetEinzelClick);
}

void SingleJumpPage::BitBtnStartEinzelClick()
{
    if (m_gate && m_gate->refuse(*this, m_report))
        return;
    // A mat plugged in since the start, or again after it was pulled out.
    if (!LoopGuard::anyLoopRunning())
        m_mat.findMatIfMissing();
    if (!m_mat.MatFound()) {
        m_report.message(tr("FEHLER: Keine Kontaktmatte vorhanden!"));
        return;
    }
    // A second Start while the loop runs is ignored.
    if (!m_measurement.run())
        return;
    const SingleJumpResults& r = m_measurement.results();
    LblKontaktzeitEinzel->setText(tr("%1 [ms]").arg(formatFixed(r.contactTime * 1000, 0)));
    LblFlugzeitEinzel->setText(tr("%1 [ms]").arg(formatFixed(r.flightTime * 1000, 0)));
    LblHoeheEinzel->setText(tr("%1 [cm]").arg(formatFixed(r.height, 1)));
    LblEKAEinzel->setText(formatFixed(r.eka, 3));
    PanelMatteEinzel->setColour(matPanelColour(MatPanelState::Idle));
    emit measurementFinished();
}

void SingleJumpPage::BitBtnStopEinzelClick()
{
    m_measurement.requestStop();
}

void SingleJumpPage::BitBtnResetEinzelClick()
{
    if (m_gate && m_gate->refuse(*this, m_report))
        return;
    LblKontaktzeitEinzel->setText(tr("---- [ms]"));
    LblFlugzeitEinzel->setText(tr("---- [ms]"));
    LblHoeheEinzel->setText(tr("---- [cm]"));
    LblEKAEinzel->setText(tr("----"));
}

void SingleJumpPage::panelStateChanged(MatPanelState state)
{
    PanelMatteEinzel->setColour(matPanelColour(state));
    emit matStateShown(state);
}
