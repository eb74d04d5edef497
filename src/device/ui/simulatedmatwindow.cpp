/*
 * Shows whether the simulated mat is pressed and, in manual mode, lets the left mouse button or
 * the space bar press it. Mouse events reach setHeld directly, key events after KeyHold's delay;
 * setHeld joins both into the backend's one manual state. refresh copies the backend's state to
 * the widgets and runs after each manual change, or from a timer while a script is loaded and the
 * window is visible. Losing activation or being hidden lets go of both inputs.
 */
#include "simulatedmatwindow.h"

#include "keyhold.h"
#include "simulatedmatbackend.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor OnMatColour(255, 0, 0);    // clRed, as the measuring pages show a contact
const QColor FreeColour(192, 220, 192); // clMoneyGreen, their idle colour

// The big state panel. It is the window's input as well: it takes the key
// focus, and the window routes mouse presses anywhere on it to the backend.
class StatePanel : public QWidget
{
public:
    // Sized for the longer of the two state texts in the enlarged font, so the layout does not
    // shift when the state changes.
    explicit StatePanel(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PanelSimMatte"));
        setFocusPolicy(Qt::StrongFocus);
        QFont big = font();
        big.setPointSizeF(big.pointSizeF() * 1.6);
        big.setBold(true);
        setFont(big);
        const QFontMetrics metrics(big);
        const int textWidth =
            std::max(metrics.horizontalAdvance(SimulatedMatWindow::stateText(true)),
                     metrics.horizontalAdvance(SimulatedMatWindow::stateText(false)));
        setMinimumSize(textWidth + 48, metrics.height() * 4);
    }

    void setPressed(bool pressed)
    {
        // m_painted lets the first call through even when it brings false, the value m_pressed
        // starts with. After that, the frequent calls from refresh cause a repaint just when the
        // state differs.
        if (pressed == m_pressed && m_painted)
            return;
        m_pressed = pressed;
        m_painted = true;
        update();
    }
    bool pressed() const { return m_pressed; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The inset leaves room for the border, whose 2-pixel pen is centred on the edge of the
        // box and would otherwise be cut off.
        const QRect box = rect().adjusted(2, 2, -2, -2);
        painter.fillRect(box, m_pressed ? OnMatColour : FreeColour);
        painter.setPen(QPen(hasFocus() ? palette().highlight().color() : QColor(90, 90, 90), 2));
        painter.drawRect(box);
        painter.setPen(m_pressed ? Qt::white : Qt::black);
        painter.drawText(box, Qt::AlignCenter, SimulatedMatWindow::stateText(m_pressed));
    }

private:
    bool m_pressed = false;
    bool m_painted = false;
};

} // namespace

SimulatedMatWindow::SimulatedMatWindow(SimulatedMatBackend& backend, QWidget* parent)
    : QWidget(parent, Qt::Window), m_backend(backend)
{
    setObjectName(QStringLiteral("SimulatedMatWindow"));
    setWindowTitle(tr("Simulierte Kontaktmatte"));

    auto* title = new QLabel(tr("Simulierte Kontaktmatte"), this);
    title->setObjectName(QStringLiteral("LblSimTitel"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("LblSimHinweis"));
    m_hint->setWordWrap(true);

    m_panel = new StatePanel(this);
    m_panel->setAccessibleName(tr("Kontaktmatte"));

    m_scriptTime = new QLabel(this);
    m_scriptTime->setObjectName(QStringLiteral("LblSimSkriptzeit"));

    m_restart = new QPushButton(this);
    m_restart->setObjectName(QStringLiteral("BtnSimSkriptNeu"));
    // As wide as its longer text, so that it keeps its size when the text changes.
    int buttonWidth = 0;
    for (bool running : {true, false}) {
        m_restart->setText(scriptButtonText(running));
        buttonWidth = std::max(buttonWidth, m_restart->sizeHint().width());
    }
    m_restart->setMinimumWidth(buttonWidth);
    // The loop above ended with running = false, so the button begins with the text for a replay
    // not yet started.
    m_restart->setAccessibleName(m_restart->text());
    connect(m_restart, &QPushButton::clicked, this, [this] {
        m_backend.restartScript();
        refresh();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_hint);
    layout->addWidget(m_panel, 1);
    layout->addWidget(m_scriptTime);
    layout->addWidget(m_restart, 0, Qt::AlignLeft);

    m_timer = new QTimer(this);
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &SimulatedMatWindow::refresh);

    // Just the keyboard goes through the delay, since key repeat is what produces false releases;
    // the mouse has no such repeat.
    m_keyHold = new KeyHold(KeyHold::DefaultDelay, this);
    connect(m_keyHold, &KeyHold::changed, this, [this](bool held) { setHeld(&m_keyHeld, held); });

    // Focus given to the window goes to the panel. StatePanel does not handle keys itself, so Qt
    // passes them up to this window's key handlers.
    setFocusProxy(m_panel);
    // Needs m_timer and m_keyHold, which updateMode may use, so it comes after both are created.
    // It also comes before resize, because the hint's text and the visibility of the script
    // widgets enter into sizeHint.
    refresh();
    // Wide enough for the manual-mode hint's first line on one line.
    const int hintWidth = m_hint->fontMetrics().horizontalAdvance(
        tr("Maustaste oder Leertaste gedrückt halten = auf der Matte."));
    resize(sizeHint().expandedTo(QSize(hintWidth + 40, 0)));
}

QString SimulatedMatWindow::stateText(bool pressed)
{
    return pressed ? tr("Auf der Matte") : tr("Nicht auf der Matte");
}

QString SimulatedMatWindow::scriptButtonText(bool replayRunning)
{
    return replayRunning ? tr("Skript neu starten") : tr("Skript starten");
}

void SimulatedMatWindow::updateMode()
{
    const int mode = m_backend.scripted() ? 1 : 0;
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (mode == 1) {
        // The backend is already scripted here, so setHeld would ignore the release; releaseAll
        // therefore clears both held flags itself.
        releaseAll();
        m_hint->setText(tr("Das Skript „%1“ spielt ab, sobald „Skript starten“ gedrückt "
                           "wird; bis dahin ist die Matte frei. „Skript neu starten“ beginnt es "
                           "von vorn. Maus und Tastatur ändern hier nichts.")
                            .arg(m_backend.scriptName()));
        m_panel->setAccessibleDescription(tr("Zeigt den Zustand des abgespielten Skripts"));
        m_panel->setFocusPolicy(Qt::NoFocus);
    } else {
        m_hint->setText(tr("Maustaste oder Leertaste gedrückt halten = auf der Matte.\n"
                           "Loslassen = nicht auf der Matte."));
        m_panel->setAccessibleDescription(
            tr("Maustaste oder Leertaste gedrückt halten = auf der Matte"));
        m_panel->setFocusPolicy(Qt::StrongFocus);
    }
    m_scriptTime->setVisible(mode == 1);
    m_restart->setVisible(mode == 1);
    updateTimer();
}

void SimulatedMatWindow::updateTimer()
{
    // Only a replay changes the state on its own; by hand every change comes
    // through this window. Fewer wake-ups for the measuring loops' waits.
    if (isVisible() && m_mode == 1)
        m_timer->start();
    else
        m_timer->stop();
}

void SimulatedMatWindow::refresh()
{
    // Must come first: the lines below rely on m_mode, and a switch between manual and script mode
    // is noticed here.
    updateMode();
    static_cast<StatePanel*>(m_panel)->setPressed(m_backend.pressed());
    if (m_mode != 1)
        return;
    const QString buttonText = scriptButtonText(m_backend.replayRunning());
    if (m_restart->text() != buttonText) {
        m_restart->setText(buttonText);
        m_restart->setAccessibleName(buttonText);
    }
    QString timeText;
    if (!m_backend.replayRunning()) {
        timeText = tr("Das Skript wartet auf „Skript starten“.");
    } else {
        const double seconds = m_backend.replaySeconds();
        const double total = double(m_backend.script().totalNs()) / 1e9;
        const QLocale locale;
        // A script of 0.5 s on and 1.5 s off totals 2.0 s: at 1.9 s the running time is shown,
        // from 2.0 s on the end message. A looping script has no end, so its time keeps counting
        // beyond the total.
        if (!m_backend.script().loops && seconds >= total)
            timeText = tr("Skript zu Ende (%1 s): die Matte bleibt frei.")
                           .arg(locale.toString(total, 'f', 1));
        else
            timeText = tr("Skriptzeit: %1 s").arg(locale.toString(seconds, 'f', 1));
    }
    // The timer ticks every 20 ms but the text has one decimal, so it changes about every fifth
    // tick; the comparison saves the label the other updates.
    if (m_scriptTime->text() != timeText)
        m_scriptTime->setText(timeText);
}

void SimulatedMatWindow::setHeld(bool* source, bool held)
{
    if (m_backend.scripted())
        return;
    *source = held;
    // The mat is free once neither input holds it: with mouse and space bar both down, letting go
    // of the mouse leaves it pressed until the key is released too.
    m_backend.setManualPressed(m_mouseHeld || m_keyHeld);
    refresh();
}

void SimulatedMatWindow::releaseAll()
{
    // Comes first because it also drops a press still waiting in the queue, which would otherwise
    // step on the mat after everything was let go. If the key was already passed on as held, its
    // changed signal runs through setHeld right here, and the lines below then deal with the
    // mouse.
    m_keyHold->letGo();
    const bool wasHeld = m_mouseHeld || m_keyHeld;
    m_mouseHeld = false;
    m_keyHeld = false;
    if (wasHeld && !m_backend.scripted()) {
        m_backend.setManualPressed(false);
        static_cast<StatePanel*>(m_panel)->setPressed(false);
    }
}

void SimulatedMatWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_backend.scripted()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window receives clicks beside the panel as well, so these also give the panel the
    // keyboard and the space bar works afterwards.
    if (m_panel->focusPolicy() != Qt::NoFocus)
        m_panel->setFocus(Qt::MouseFocusReason);
    // The second of two quick presses arrives as a double click, which QWidget by default hands on
    // to mousePressEvent, so fast steps are counted too.
    setHeld(&m_mouseHeld, true);
    event->accept();
}

void SimulatedMatWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_backend.scripted()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Qt keeps sending mouse events to the widget that was pressed until the button is up, so the
    // release is seen even with the pointer outside the window.
    setHeld(&m_mouseHeld, false);
    event->accept();
}

void SimulatedMatWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space || m_backend.scripted()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Holding the key repeats it; only the first press and the real release count.
    m_keyHold->press(event->timestamp(), event->isAutoRepeat());
    event->accept();
}

void SimulatedMatWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space || m_backend.scripted()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    m_keyHold->release(event->timestamp(), event->isAutoRepeat());
    event->accept();
}

bool SimulatedMatWindow::event(QEvent* event)
{
    // A release that goes to another window (a dialog popping up, say) would
    // leave the athlete on the mat for ever: losing the window steps off.
    if (event->type() == QEvent::WindowDeactivate)
        releaseAll();
    return QWidget::event(event);
}

void SimulatedMatWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    // updateMode touches the timer just when the mode changes, so a window shown again in an
    // unchanged script mode needs this call to resume polling.
    updateTimer();
}

void SimulatedMatWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
    // A hidden window no longer receives the release of a button or key, so whatever is held ends
    // here.
    releaseAll();
}
