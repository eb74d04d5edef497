#include "mainstatusbar.h"

#include "historycontroller.h"
#include "mataccess.h"
#include "onelinetext.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {

QLabel* panel(QStatusBar* bar, const char* name, const QString& text = QString())
{
    auto* label = new QLabel(text, bar);
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    bar->addWidget(label);
    return label;
}

} // namespace

MainStatusBar::MainStatusBar(MatAccess& matAccess, HistoryController& history, QWidget* parent)
    : QStatusBar(parent), m_mat(matAccess), m_history(history)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    setFixedHeight(23);
    daxo = panel(this, "StatusPanelDaxo", tr("DAXO"));
    daxo->setAlignment(Qt::AlignCenter);
    daxo->setFixedWidth(50);
    mat = panel(this, "StatusPanelMatte");
    mat->setAlignment(Qt::AlignCenter);
    // The mat's flags change on reads anywhere (pages, mat test): look twice a second.
    auto* matStateTimer = new QTimer(this);
    matStateTimer->setInterval(500);
    connect(matStateTimer, &QTimer::timeout, this, &MainStatusBar::updateMatState);
    matStateTimer->start();
    athlete = panel(this, "StatusPanelAthlet");
    waiting = panel(this, "StatusPanelWartend");
    waiting->hide();
    simulation = new QLabel(tr("SIMULATION – keine echte Kontaktmatte"), this);
    simulation->setObjectName(QStringLiteral("StatusPanelSimulation"));
    QFont bold = simulation->font();
    bold.setBold(true);
    simulation->setFont(bold);
    addWidget(simulation);
    simulation->hide();
    sampling = new QLabel(this);
    sampling->setObjectName(QStringLiteral("StatusPanelAbtastung"));
    addWidget(sampling);
    sampling->hide();
}

void MainStatusBar::updateMatState()
{
    QString text;
    switch (m_mat.matState()) {
    case MatState::Ready:
        text = tr("Matte bereit");
        break;
    case MatState::Missing:
        text = tr("Keine Kontaktmatte");
        break;
    case MatState::Lost:
        text = tr("Matte getrennt");
        break;
    }
    if (mat->text() != text) {
        mat->setText(text);
        mat->setAccessibleName(text);
    }
    const QString& note = m_mat.samplingNote();
    if (sampling->text() != note) {
        sampling->setText(note);
        sampling->setAccessibleName(note);
        showPanel(sampling, !note.isEmpty());
        fitAthletePanel();
    }
}

void MainStatusBar::showHistoryStatus()
{
    const QString text = m_history.waitingText();
    waiting->setText(text);
    // As rich text, which a tooltip wraps: the causes are long sentences
    // that would run off the screen on one line.
    const QString tip = m_history.waitingToolTip();
    waiting->setToolTip(tip.isEmpty() ? tip
                                      : QStringLiteral("<p>%1</p>")
                                            .arg(tip.toHtmlEscaped().replace(
                                                QLatin1Char('\n'), QStringLiteral("<br>"))));
    showPanel(waiting, !text.isEmpty());
    fitAthletePanel();
}

void MainStatusBar::setSimulation(bool simulated)
{
    showPanel(simulation, simulated);
    fitAthletePanel();
}

void MainStatusBar::showPanel(QWidget* panel, bool shown)
{
    // While a message is shown the bar keeps its panels hidden and shows
    // afterwards those not hidden on purpose; shown now, a panel would be
    // painted over the message.
    if (shown && !currentMessage().isEmpty()) {
        panel->hide();
        panel->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        return;
    }
    panel->setVisible(shown);
}

bool MainStatusBar::event(QEvent* event)
{
    const bool handled = QStatusBar::event(event);
    // Setting the same text and width again changes nothing, so this ends.
    if (event->type() == QEvent::LayoutRequest)
        fitAthletePanel();
    return handled;
}

void MainStatusBar::fitAthletePanel()
{
    // One line, and no wider than the room the other panels leave, so that
    // the simulation warning stays in sight; the tooltip has it whole.
    const QString full = OneLineText(m_history.athleteText());
    int others = 0;
    // Every other panel, those added by others as well; the warning as if whole.
    for (const QWidget* other : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != athlete && other != simulation && other->isWidgetType() &&
            !other->isHidden() && !other->isWindow())
            others += other->sizeHint().width() + PanelGap;
    const QWidget* window = parentWidget() ? parentWidget() : this;
    int room = window->width() - others - 2 * PanelGap;
    if (!simulation->isHidden()) {
        // With every panel shown (a waiting count, the tones off) the
        // warning shortens to its first word, so that nothing is cut off.
        const QString whole = tr("SIMULATION – keine echte Kontaktmatte");
        const int wholeWidth = simulation->fontMetrics().horizontalAdvance(whole) + PanelGap;
        const bool fits = room - wholeWidth >= MinimumAthleteRoom;
        const QString shownWarning = fits ? whole : tr("SIMULATION");
        simulation->setText(shownWarning);
        simulation->setToolTip(fits ? QString() : whole);
        simulation->setAccessibleName(whole);
        room -= simulation->fontMetrics().horizontalAdvance(shownWarning) + PanelGap;
    }
    room = std::max(40, room);
    const int textRoom = room - 2 * athlete->frameWidth() - athlete->margin() * 2 - 4;
    const QString shown = athlete->fontMetrics().elidedText(full, Qt::ElideRight, textRoom);
    athlete->setMaximumWidth(room);
    athlete->setText(shown);
    athlete->setToolTip(shown == full ? QString() : full);
    athlete->setAccessibleName(full);
}
