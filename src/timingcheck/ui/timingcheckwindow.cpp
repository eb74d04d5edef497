/*
 * Shows the timing check as a dialog and drives it with a timer. startCheck() makes a new run and
 * starts the timer, each tick polls the run and redraws through showScreen(), and the tick that
 * finds the run over stops the timer and emits checkEnded. The run outlives its end, so its
 * figures stay on show until the next start. Closing the dialog cancels a check in progress.
 */
#include "timingcheckwindow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A label that shows a value: its accessible name is its text.
QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Sets both together, so a screen reader never gets a value older than the one on show.
void setValue(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

} // namespace

// Builds the widgets and leaves the timer stopped. The first showScreen() comes last because it
// writes to the labels and buttons made above it.
TimingCheckWindow::TimingCheckWindow(Mat& mat, QWidget* parent)
    : QDialog(parent), m_mat(mat), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("FormZeitmessung"));
    setWindowTitle(tr("Zeitmessung prüfen"));
    auto* layout = new QVBoxLayout(this);

    LabelAnleitung = new QLabel(
        tr("Die Prüfung schaltet den Ausgang RTS des Adapters 200-mal in 20 Sekunden um und "
           "misst über denselben Weg wie jede Messung, wann die Matte die Änderung meldet. Dazu "
           "steht jemand ruhig auf der Matte, oder die beiden Drähte der Matte sind miteinander "
           "verbunden."),
        this);
    LabelAnleitung->setObjectName(QStringLiteral("LabelAnleitung"));
    LabelAnleitung->setWordWrap(true);
    layout->addWidget(LabelAnleitung);

    ProgressPruefung = new QProgressBar(this);
    ProgressPruefung->setObjectName(QStringLiteral("ProgressPruefung"));
    ProgressPruefung->setAccessibleName(tr("Fortschritt"));
    ProgressPruefung->setRange(0, 100);
    layout->addWidget(ProgressPruefung);
    LabelStatus = valueLabel("LabelStatus", this);
    LabelStatus->setWordWrap(true);
    layout->addWidget(LabelStatus);

    auto* figures = new QFormLayout;
    LabelVerzoegerung = valueLabel("LabelVerzoegerung", this);
    LabelStreuung = valueLabel("LabelStreuung", this);
    LabelStreuungMax = valueLabel("LabelStreuungMax", this);
    LabelAufloesung = valueLabel("LabelAufloesung", this);
    LabelAenderungen = valueLabel("LabelAenderungen", this);
    LabelVerpasst = valueLabel("LabelVerpasst", this);
    LabelZusaetzlich = valueLabel("LabelZusaetzlich", this);
    LabelLesart = valueLabel("LabelLesart", this);
    figures->addRow(tr("Verzögerung (Median):"), LabelVerzoegerung);
    figures->addRow(tr("Streuung (99 %):"), LabelStreuung);
    figures->addRow(tr("Streuung (größte):"), LabelStreuungMax);
    figures->addRow(tr("Auflösung:"), LabelAufloesung);
    figures->addRow(tr("Gesehene Änderungen:"), LabelAenderungen);
    figures->addRow(tr("Nicht gesehen:"), LabelVerpasst);
    figures->addRow(tr("Zusätzlich gesehen:"), LabelZusaetzlich);
    figures->addRow(tr("Lesart:"), LabelLesart);
    layout->addLayout(figures);

    LabelBedeutung = valueLabel("LabelBedeutung", this);
    LabelBedeutung->setWordWrap(true);
    layout->addWidget(LabelBedeutung);

    auto* buttons = new QDialogButtonBox(this);
    // The action role keeps the dialog open on a click; only the reject role of the closing button
    // leads to reject().
    BitBtnStart = buttons->addButton(tr("&Start"), QDialogButtonBox::ActionRole);
    BitBtnStart->setObjectName(QStringLiteral("BitBtnStart"));
    BitBtnStart->setAccessibleName(tr("Start"));
    BitBtnAbbrechen = buttons->addButton(tr("&Abbrechen"), QDialogButtonBox::ActionRole);
    BitBtnAbbrechen->setObjectName(QStringLiteral("BitBtnAbbrechen"));
    BitBtnAbbrechen->setAccessibleName(tr("Abbrechen"));
    BitBtnSchliessen = buttons->addButton(tr("Schl&ießen"), QDialogButtonBox::RejectRole);
    BitBtnSchliessen->setObjectName(QStringLiteral("BitBtnSchliessen"));
    BitBtnSchliessen->setAccessibleName(tr("Schließen"));
    layout->addWidget(buttons);
    connect(BitBtnStart, &QPushButton::clicked, this, &TimingCheckWindow::startCheck);
    connect(BitBtnAbbrechen, &QPushButton::clicked, this, &TimingCheckWindow::cancelCheck);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    BitBtnStart->setDefault(true);
    BitBtnStart->setFocus();

    m_timer->setObjectName(QStringLiteral("TimerPruefung"));
    // The run does not wait by itself, so this interval sets how soon an end or a failure is
    // noticed. The measured times come from the mat's record and do not depend on it.
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &TimingCheckWindow::pollCheck);
    setMinimumWidth(460);
    showScreen();
}

TimingCheckWindow::~TimingCheckWindow() = default;

void TimingCheckWindow::setReading(const TimingCheckReading& reading)
{
    m_reading = reading;
    showScreen();
}

bool TimingCheckWindow::checking() const
{
    return m_run && m_run->running();
}

void TimingCheckWindow::startCheck()
{
    // An unset mayStart means that starting is allowed. The test for a running check comes first,
    // so mayStart is not asked during one.
    if (checking() || (mayStart && !mayStart()))
        return;
    m_run = std::make_unique<TimingCheckRun>(m_mat, m_options);
    // Emitted before start() touches the mat, so directly connected receivers can still act on it
    // beforehand.
    emit checkStarting();
    m_run->start();
    // start() can fail at once. Then the timer stays off, checkStarted is not emitted, and
    // checkEnded follows below with the state Failed, since no tick would report it.
    if (m_run->running()) {
        m_timer->start();
        emit checkStarted();
    }
    showScreen();
    // Esc and Space reach the button that can act now.
    (checking() ? BitBtnAbbrechen : BitBtnStart)->setFocus();
    if (!checking())
        emit checkEnded(m_run->state());
}

void TimingCheckWindow::cancelCheck()
{
    if (!checking())
        return;
    m_run->cancel();
    // The run has already ended here, so this poll reads nothing more from the mat. It is called
    // for the rest of the work: redrawing, stopping the timer and emitting checkEnded.
    pollCheck();
}

void TimingCheckWindow::pollCheck()
{
    if (!m_run)
        return;
    // Asks the timer and not the run: after cancelCheck() the run has stopped while the timer is
    // still active, and the end would go unreported otherwise. As the timer is stopped before the
    // signal, the end is reported once.
    const bool wasRunning = m_timer->isActive();
    m_run->poll();
    showScreen();
    if (wasRunning && !m_run->running()) {
        m_timer->stop();
        BitBtnStart->setFocus();
        emit checkEnded(m_run->state());
    }
}

void TimingCheckWindow::showScreen()
{
    TimingCheckScreen screen;
    if (m_run) {
        screen = TimingCheckTexts::screen(*m_run, m_reading);
    } else {
        // Before the first start a temporary run in the state Ready supplies the texts, so they
        // have a single source. It is never started, so its destructor does not cancel anything on
        // the mat.
        const TimingCheckRun idle(m_mat, m_options);
        screen = TimingCheckTexts::screen(idle, m_reading);
    }
    ProgressPruefung->setValue(screen.progressPercent);
    setValue(LabelStatus, screen.status);
    setValue(LabelVerzoegerung, screen.medianDelay);
    setValue(LabelStreuung, screen.p99Spread);
    setValue(LabelStreuungMax, screen.maxSpread);
    setValue(LabelAufloesung, screen.resolution);
    setValue(LabelAenderungen, screen.changes);
    setValue(LabelVerpasst, screen.missed);
    setValue(LabelZusaetzlich, screen.extra);
    setValue(LabelLesart, screen.reading);
    setValue(LabelBedeutung, screen.meaning);
    BitBtnStart->setEnabled(screen.canStart);
    BitBtnAbbrechen->setEnabled(screen.canCancel);
    // The figures and their meaning fill in as the check ends: the window
    // grows with them instead of squeezing the rows.
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                     : sizeHint().height();
    // The window only grows. A new run that empties the labels leaves the height as it is, so the
    // dialog does not jump between runs.
    if (needed > height()) {
        setMinimumHeight(needed);
        resize(width(), needed);
    }
}

// The button, Esc and the window's close box all arrive here through reject(). Cancelling first
// stops the pattern and emits checkEnded before the dialog is hidden; with no check running it
// does nothing.
void TimingCheckWindow::done(int result)
{
    cancelCheck();
    QDialog::done(result);
}
