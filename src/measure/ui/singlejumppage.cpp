/*
 * Lays out the page for one jump, runs its measurement and shows the outcome. A click on Start
 * stays inside m_measurement.run() until the loop ends; meanwhile the measurement reports the
 * mat's state through panelStateChanged(), and Stop can ask it to end. The results then go into
 * the labels and measurementFinished() is emitted. The kind in the combo box decides which values
 * are visible, and changing it wipes those shown. setTry() and askToRepeat() write to the same
 * label, so the later call wins.
 */
#include "singlejumppage.h"

#include "colourpanel.h"
#include "loopguard.h"
#include "mat.h"
#include "measurementgate.h"
#include "numberformat.h"
#include "resultstyle.h"
#include "userreport.h"
#include "valuedoubt.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

// m_measurement receives this page as its observer before the panel is created, so it must not
// report a state until the constructor is done. The two inputs get their first contents before
// their signals are connected, and showKind() comes last because it needs the labels and the spin
// box.
SingleJumpPage::SingleJumpPage(AppSettings& settings, Mat& mat, Stopwatch& stopwatch,
                               EventWait& wait, UserReport& report, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_mat(mat), m_report(report),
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
    LabelRSI = makeResultLabel(client, "LabelRSI", tr("RSI:"), 303, 200);
    // The value column starts after the widest caption, so that wider fonts
    // cannot make a caption run into its value.
    const int captionRight = std::max({Label30->geometry().right(), Label4->geometry().right(),
                                       Label5->geometry().right(), Label25->geometry().right(),
                                       LabelRSI->geometry().right()});
    // Captions ending at 400 leave the column at 427; one ending at 430 moves it to 438. Label6 is
    // not counted, as no value stands beside it.
    const int valueX = std::max(427, captionRight + 8);
    LblKontaktzeitEinzel =
        makeResultLabel(client, "LblKontaktzeitEinzel", tr("---- [ms]"), valueX, 66);
    LblFlugzeitEinzel = makeResultLabel(client, "LblFlugzeitEinzel", tr("---- [ms]"), valueX, 101);
    LblHoeheEinzel = makeResultLabel(client, "LblHoeheEinzel", tr("---- [cm]"), valueX, 136);
    LblEKAEinzel = makeResultLabel(client, "LblEKAEinzel", tr("----"), valueX, 171);
    LblRSIEinzel = makeResultLabel(client, "LblRSIEinzel", tr("----"), valueX, 200);
    // The width is fixed here (129 for valueX 427), which is why ShowTimedValue() may have to
    // shrink the font of a marked value.
    for (QLabel* value :
         {LblKontaktzeitEinzel, LblFlugzeitEinzel, LblHoeheEinzel, LblEKAEinzel, LblRSIEinzel})
        value->resize(GroupBox1->width() - 4 - valueX, value->height());
    Label25->setToolTip(tr("EKA = Flugzeit² / Kontaktzeit, in Sekunden"));
    LblEKAEinzel->setToolTip(Label25->toolTip());
    LabelRSI->setToolTip(tr("RSI = Sprunghöhe in m / Kontaktzeit in s"));
    LblRSIEinzel->setToolTip(LabelRSI->toolTip());
    LabelVersuch = new QLabel(client);
    LabelVersuch->setObjectName(QStringLiteral("LabelVersuch"));
    LabelVersuch->setGeometry(303, 36, GroupBox1->width() - 4 - 303, 20);

    BitBtnStartEinzel = makePageButton(this, "BitBtnStartEinzel", tr("Start"), 24, 290);
    BitBtnStopEinzel = makePageButton(this, "BitBtnStopEinzel", tr("Stop"), 112, 290);
    BitBtnResetEinzel = makePageButton(this, "BitBtnResetEinzel", tr("Reset"), 197, 290);
    assignPageKeys(BitBtnStartEinzel, BitBtnStopEinzel, BitBtnResetEinzel);
    connect(BitBtnStartEinzel, &QPushButton::clicked, this,
            &SingleJumpPage::BitBtnStartEinzelClick);
    connect(BitBtnStopEinzel, &QPushButton::clicked, this, &SingleJumpPage::BitBtnStopEinzelClick);
    connect(BitBtnResetEinzel, &QPushButton::clicked, this,
            &SingleJumpPage::BitBtnResetEinzelClick);

    // The kind of jump, chosen before Start; after the buttons in the tab order.
    const int kindX = BitBtnResetEinzel->geometry().right() + 16;
    ComboSprungart = new QComboBox(this);
    ComboSprungart->setObjectName(QStringLiteral("ComboSprungart"));
    ComboSprungart->setAccessibleName(tr("Sprungart"));
    ComboSprungart->setToolTip(tr("Sprungart der nächsten Messung"));
    // The item data carries the kind's number, which jumpKind() reads back, so the translated text
    // and the item order can change freely.
    for (JumpKind kind : AllJumpKinds())
        ComboSprungart->addItem(JumpKindText(kind), int(kind));
    SpinFallhoehe = new QSpinBox(this);
    SpinFallhoehe->setObjectName(QStringLiteral("SpinFallhoehe"));
    SpinFallhoehe->setAccessibleName(tr("Fallhöhe"));
    SpinFallhoehe->setToolTip(tr("Fallhöhe des Drop Jumps in cm"));
    // The minimum of 1 keeps 0 free: fallHeightCm() returns 0 only for kinds without a fall
    // height.
    SpinFallhoehe->setRange(1, 200);
    SpinFallhoehe->setValue(40);
    SpinFallhoehe->setSuffix(tr(" cm"));
    const int spinWidth = std::max(72, SpinFallhoehe->sizeHint().width());
    // 584 is the right edge of the group box (24 + 560). With kindX 287 and a spin box of 72, 217
    // remain: a hint of 180 is used as it is, one of 300 is cut to 217. The cap is applied last,
    // so it wins over the minimum of 150.
    const int comboWidth =
        std::min(std::max(150, ComboSprungart->sizeHint().width()), 584 - kindX - 8 - spinWidth);
    ComboSprungart->setGeometry(kindX, 290, comboWidth, 30);
    SpinFallhoehe->setGeometry(kindX + comboWidth + 8, 290, spinWidth, 30);
    setTabOrder(BitBtnResetEinzel, ComboSprungart);
    setTabOrder(ComboSprungart, SpinFallhoehe);
    // The measurement learns the kind first and the page is redrawn next, so that receivers of
    // jumpKindChanged() find both up to date.
    connect(ComboSprungart, &QComboBox::currentIndexChanged, this, [this] {
        m_measurement.setKind(jumpKind());
        showKind();
        emit jumpKindChanged();
    });
    // A new fall height is announced like a new kind, but leaves the values on the page.
    connect(SpinFallhoehe, &QSpinBox::valueChanged, this, &SingleJumpPage::jumpKindChanged);
    showKind();
}

JumpKind SingleJumpPage::jumpKind() const
{
    return JumpKindFromNumber(ComboSprungart->currentData().toInt());
}

// The spin box keeps its number while hidden, so the kind has to be checked here; going back to
// the drop jump brings the typed height back.
int SingleJumpPage::fallHeightCm() const
{
    return jumpKind() == JumpKind::Drop ? SpinFallhoehe->value() : 0;
}

// Number 2 of 3 gives "Versuch 2 von 3", 4 of 3 gives "Versuche fertig (3 von 3)", and 0 leaves
// the line empty.
void SingleJumpPage::setTry(int number, int of, const QString& nextAthlete)
{
    QString text;
    if (number > of) // every try made: no "Versuch 4 von 3"
        text = tr("Versuche fertig (%1 von %2)").arg(number - 1).arg(of);
    else if (number > 0)
        text = tr("Versuch %1 von %2").arg(number).arg(of);
    m_tryText = text;
    // Beside another athlete's results the count names whose it is.
    if (!text.isEmpty() && !nextAthlete.isEmpty())
        text = tr("Als Nächstes %1: %2").arg(nextAthlete, text);
    // Has to precede the eliding below, which measures with the label's current font.
    LabelVersuch->setFont(QFont()); // inherited again after a request to repeat
    const QString shown =
        LabelVersuch->fontMetrics().elidedText(text, Qt::ElideMiddle, LabelVersuch->width());
    LabelVersuch->setText(shown);
    // An empty tooltip also removes the F8 hint that askToRepeat() may have left.
    LabelVersuch->setToolTip(shown == text ? QString() : text);
    LabelVersuch->setAccessibleName(text);
}

// m_tryText is left alone, so tryText() still names the try to repeat. Calling setTry() afterwards
// would overwrite the request.
void SingleJumpPage::askToRepeat(const QString& uncertainty)
{
    // The try about to be made stays the one setTry() named.
    const QString text = tr("Unsicher gemessen (%1): Versuch wiederholen").arg(uncertainty);
    // The whole request matters more than the line's size: a smaller font
    // first, cut only below 7 pt.
    QFont font = LabelVersuch->parentWidget()->font();
    // Starting from the parent's font keeps repeated requests from shrinking the text further each
    // time. A 9 pt font goes down by halves and stops at 7 at the latest; a font set in pixels has
    // no point size (-1), skips the loop and is only elided.
    while (font.pointSizeF() > 7 &&
           QFontMetrics(font).horizontalAdvance(text) > LabelVersuch->width())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    LabelVersuch->setFont(font);
    const QString shown =
        LabelVersuch->fontMetrics().elidedText(text, Qt::ElideMiddle, LabelVersuch->width());
    LabelVersuch->setText(shown);
    LabelVersuch->setToolTip(tr("F8: den Versuch trotzdem zählen"));
    LabelVersuch->setAccessibleName(text);
}

void SingleJumpPage::showKind()
{
    const bool drop = jumpKind() == JumpKind::Drop;
    SpinFallhoehe->setEnabled(drop);
    SpinFallhoehe->setVisible(drop);
    LabelRSI->setVisible(drop);
    LblRSIEinzel->setVisible(drop);
    // Results of another kind would read as this one's.
    clearValues();
}

// The uncertainty -1 means unknown: it takes away the mark and the tooltip and gives the label its
// full font back. EKA and RSI never carry a mark, so plain text is enough.
void SingleJumpPage::clearValues()
{
    ShowTimedValue(LblKontaktzeitEinzel, tr("---- [ms]"), -1, m_settings);
    ShowTimedValue(LblFlugzeitEinzel, tr("---- [ms]"), -1, m_settings);
    ShowTimedValue(LblHoeheEinzel, tr("---- [cm]"), -1, m_settings);
    LblEKAEinzel->setText(tr("----"));
    LblRSIEinzel->setText(tr("----"));
}

void SingleJumpPage::BitBtnStartEinzelClick()
{
    // Without a gate set, nothing is refused.
    if (m_gate && m_gate->refuse(*this, m_report))
        return;
    // A mat plugged in since the start, or again after it was pulled out.
    if (!LoopGuard::anyLoopRunning())
        m_mat.findMatIfMissing();
    if (!m_mat.MatFound()) {
        m_report.message(tr("FEHLER: Keine Kontaktmatte vorhanden!"));
        return;
    }
    // A second Start while the loop runs is ignored. The kind stays as
    // chosen at Start.
    if (m_measurement.isRunning())
        return;
    // A control that is disabled while it has the focus would hand it to the
    // next one in the chain (the athlete box in the menu bar): Start keeps it.
    const QWidget* focus = QApplication::focusWidget();
    // The focus may sit in a child, such as the line edit inside the spin box, hence the ancestor
    // test.
    for (const QWidget* kindControl :
         {static_cast<QWidget*>(ComboSprungart), static_cast<QWidget*>(SpinFallhoehe)})
        if (focus && (focus == kindControl || kindControl->isAncestorOf(focus)))
            BitBtnStartEinzel->setFocus(Qt::OtherFocusReason);
    // Locked until run() returns, so that the kind and fall height read afterwards are those the
    // jump was made with.
    ComboSprungart->setEnabled(false);
    SpinFallhoehe->setEnabled(false);
    const bool ran = m_measurement.run();
    // Unlocked before `ran` is looked at, so a run without a result does not leave the controls
    // disabled. In that case the old values stay and no signal is sent.
    ComboSprungart->setEnabled(true);
    SpinFallhoehe->setEnabled(jumpKind() == JumpKind::Drop);
    if (!ran)
        return;
    const SingleJumpResults& r = m_measurement.results();
    // A value less sure than the settings allow is marked "≈"; each says
    // in its tooltip how sure it is.
    if (KeepsContactTime(m_measurement.kind())) {
        // Times are held in seconds: 0.213 becomes "213 [ms]".
        ShowTimedValue(LblKontaktzeitEinzel,
                       tr("%1 [ms]").arg(formatFixed(r.contactTime * 1000, 0)),
                       r.contactUncertaintyNs, m_settings);
        LblEKAEinzel->setText(formatFixed(r.eka, 3));
    } else {
        // From standing there is no contact to time.
        ShowTimedValue(LblKontaktzeitEinzel, tr("---- [ms]"), -1, m_settings);
        LblEKAEinzel->setText(tr("----"));
    }
    ShowTimedValue(LblFlugzeitEinzel, tr("%1 [ms]").arg(formatFixed(r.flightTime * 1000, 0)),
                   r.flightUncertaintyNs, m_settings);
    // The height is computed from the flight time, so its doubt comes from the flight's
    // uncertainty.
    ShowHeightValue(LblHoeheEinzel, tr("%1 [cm]").arg(formatFixed(r.height, 1)),
                    double(r.flightTime), r.flightUncertaintyNs, m_settings);
    // Worked out for every kind, though the label is visible for drop jumps only. By the formula
    // in the tooltip, 30 cm after 0.2 s of contact gives 0.30 / 0.2 = 1.50; without an index the
    // dashes stay.
    const std::optional<double> rsi =
        ReactiveStrengthIndex(double(r.height), double(r.contactTime));
    LblRSIEinzel->setText(rsi ? formatFixed(*rsi, 2) : tr("----"));
    // Set directly rather than through panelStateChanged(), so matStateShown() is not emitted for
    // this return to idle.
    PanelMatteEinzel->setColour(matPanelColour(MatPanelState::Idle));
    // Comes last, so that receivers find the labels filled and the controls unlocked.
    emit measurementFinished();
}

// Only asks; the click on Start that is still inside run() does the rest once the loop has ended.
void SingleJumpPage::BitBtnStopEinzelClick()
{
    m_measurement.requestStop();
}

// Clears the labels only; the results held by m_measurement stay.
void SingleJumpPage::BitBtnResetEinzelClick()
{
    if (m_gate && m_gate->refuse(*this, m_report))
        return;
    clearValues();
}

// Called by m_measurement through the observer interface; the panel is coloured before the state
// is passed on.
void SingleJumpPage::panelStateChanged(MatPanelState state)
{
    PanelMatteEinzel->setColour(matPanelColour(state));
    emit matStateShown(state);
}
