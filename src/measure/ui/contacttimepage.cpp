/*
 * Builds the contact time page and turns its buttons into calls on the measurement object. Start
 * checks that measuring is allowed and that a mat is there, runs the measurement, and reads the
 * result once run() has returned. While it runs, the measurement reports the mat's state back
 * through the observer interface, which colours the panel and passes the state on as a signal.
 * Stop only sends a request, and the waiting Start call then deals with the outcome.
 */
#include "contacttimepage.h"

#include "colourpanel.h"
#include "loopguard.h"
#include "mat.h"
#include "measurementgate.h"
#include "numberformat.h"
#include "resultstyle.h"
#include "userreport.h"
#include "valuedoubt.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

// The measurement gets the page as its observer while the page is still being constructed. It is
// declared last in the class, so the other members exist before it and outlive it.
ContactTimePage::ContactTimePage(AppSettings& settings, Mat& mat, Stopwatch& stopwatch,
                                 EventWait& wait, UserReport& report, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_mat(mat), m_report(report),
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
    // Two rings of 4 pixels leave 259 x 192 of the 275 x 208 panel for the state's colour.
    PanelMatteKontakt->setBevels(ColourPanel::Bevel::Raised, ColourPanel::Bevel::Lowered, 4);

    Label28 = makeResultLabel(client, "Label28", tr("Ermittelte Werte:"), 303, 8);
    Label29 = makeResultLabel(client, "Label29", tr("Kontaktzeit:"), 303, 80);
    // As on the single-jump page: the value starts after its caption.
    const int valueX = std::max(427, Label29->geometry().right() + 8);
    // A caption 100 pixels wide ends at 402, so the value stays at 427; one of 130 ends at 432 and
    // moves it to 440.
    LblKontaktzeitKontakt =
        makeResultLabel(client, "LblKontaktzeitKontakt", tr("---- [ms]"), valueX, 80);
    // The label was sized to its placeholder. It is widened towards the box's edge, 560 - 4 - 427
    // = 129 pixels at the designed position, so that a longer result has room.
    LblKontaktzeitKontakt->resize(GroupBox6->width() - 4 - valueX, LblKontaktzeitKontakt->height());

    BitBtnStartKontakt = makePageButton(this, "BitBtnStartKontakt", tr("Start"), 24, 290);
    BitBtnStopKontakt = makePageButton(this, "BitBtnStopKontakt", tr("Stop"), 112, 290);
    BitBtnResetKontakt = makePageButton(this, "BitBtnResetKontakt", tr("Reset"), 197, 290);
    assignPageKeys(BitBtnStartKontakt, BitBtnStopKontakt, BitBtnResetKontakt);
    connect(BitBtnStartKontakt, &QPushButton::clicked, this,
            &ContactTimePage::BitBtnStartKontaktClick);
    connect(BitBtnStopKontakt, &QPushButton::clicked, this,
            &ContactTimePage::BitBtnStopKontaktClick);
    connect(BitBtnResetKontakt, &QPushButton::clicked, this,
            &ContactTimePage::BitBtnResetKontaktClick);
}

void ContactTimePage::BitBtnStartKontaktClick()
{
    if (m_gate && m_gate->refuse(*this, m_report))
        return;
    // A mat plugged in since the start, or again after it was pulled out.
    if (!LoopGuard::anyLoopRunning())
        m_mat.findMatIfMissing();
    // Tested after the search above, so a mat found just now is accepted with the same click.
    if (!m_mat.MatFound()) {
        m_report.message(tr("FEHLER: Keine Kontaktmatte vorhanden!"));
        return;
    }
    // When run() returns false, the label keeps its earlier text and measurementFinished is not
    // sent.
    if (!m_measurement.run())
        return;
    // The factor 1000 turns seconds into the milliseconds shown: 0.25 becomes 250.
    ShowTimedValue(LblKontaktzeitKontakt,
                   tr("%1 [ms]").arg(formatFixed(m_measurement.contactTime() * 1000, 0)),
                   m_measurement.contactUncertaintyNs(), m_settings);
    // Set directly and not through panelStateChanged, so this return to Idle sends no
    // matStateShown.
    PanelMatteKontakt->setColour(matPanelColour(MatPanelState::Idle));
    emit measurementFinished();
}

void ContactTimePage::BitBtnStopKontaktClick()
{
    m_measurement.requestStop();
}

void ContactTimePage::BitBtnResetKontaktClick()
{
    if (m_gate && m_gate->refuse(*this, m_report))
        return;
    // The placeholder has no measured uncertainty, so -1 is passed in its place.
    ShowTimedValue(LblKontaktzeitKontakt, tr("---- [ms]"), -1, m_settings);
}

// The panel has its new colour before the signal goes out, but setColour only schedules the
// repaint.
void ContactTimePage::panelStateChanged(MatPanelState state)
{
    PanelMatteKontakt->setColour(matPanelColour(state));
    emit matStateShown(state);
}
