#include "athletedisplaywindow.h"

#include "displayplace.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

namespace {
QLabel* makeLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    // The fonts follow the window's size, never the other way round: text
    // sized for full screen must not hold the window large after it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return label;
}
} // namespace

AthleteDisplayWindow::AthleteDisplayWindow(const QString& stateFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_stateFile(stateFile)
{
    setObjectName(QStringLiteral("FormAnzeigeAthleten"));
    setWindowTitle(tr("Anzeige für Athleten"));
    setAccessibleName(windowTitle());
    setAutoFillBackground(true);
    LblAnzeigeAthlet = makeLabel("LblAnzeigeAthlet", this);
    LblAnzeigeArt = makeLabel("LblAnzeigeArt", this);
    LblAnzeigeWert = makeLabel("LblAnzeigeWert", this);
    LblAnzeigeDetails = makeLabel("LblAnzeigeDetails", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblAnzeigeAthlet);
    layout->addWidget(LblAnzeigeArt);
    layout->addWidget(LblAnzeigeWert, 1);
    layout->addWidget(LblAnzeigeDetails);
    resize(960, 540);
    applyStyle();
    setReading(DisplayReading{});
}

AthleteDisplayWindow::~AthleteDisplayWindow() = default;

void AthleteDisplayWindow::setLabel(QLabel* label, const QString& text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    label->setAccessibleName(text);
}

void AthleteDisplayWindow::setReading(const DisplayReading& reading)
{
    m_reading = reading;
    const DisplayTexts texts = DisplayTextsFor(reading, locale());
    setLabel(LblAnzeigeAthlet, texts.athlete);
    setLabel(LblAnzeigeArt, texts.kind);
    setLabel(LblAnzeigeWert, texts.value);
    setLabel(LblAnzeigeDetails, texts.details.join(QLatin1Char('\n')));
    scaleFonts();
}

void AthleteDisplayWindow::open()
{
    if (!m_restored && !m_stateFile.isEmpty()) {
        m_restored = true;
        QSettings state(m_stateFile, QSettings::IniFormat);
        if (restoreGeometry(state.value(QStringLiteral("geometry")).toByteArray())) {
            // A place left by a screen that is gone (or a bad file) would hide it.
            QList<QRect> screens;
            for (const QScreen* screen : QGuiApplication::screens())
                screens << screen->availableGeometry();
            const QScreen* primary = QGuiApplication::primaryScreen();
            const QRect placed = DisplayPlaceOnScreens(
                geometry(), screens, primary ? primary->availableGeometry() : QRect());
            if (placed != geometry())
                setGeometry(placed);
        }
        setDark(state.value(QStringLiteral("dark"), false).toBool());
        if (state.value(QStringLiteral("fullScreen"), false).toBool()) {
            m_normalGeometry = geometry();
            showFullScreen();
            return;
        }
    }
    if (isFullScreen())
        showFullScreen();
    else
        showNormal();
    raise();
    activateWindow();
}

void AthleteDisplayWindow::setDark(bool dark)
{
    m_dark = dark;
    applyStyle();
}

void AthleteDisplayWindow::applyStyle()
{
    // Black on white, or white and yellow on black for a projector: both at
    // the highest contrast a screen has.
    QPalette colours = palette();
    const QColor back = m_dark ? Qt::black : Qt::white;
    const QColor text = m_dark ? Qt::white : Qt::black;
    colours.setColor(QPalette::Window, back);
    colours.setColor(QPalette::WindowText, text);
    setPalette(colours);
    QPalette value = colours;
    value.setColor(QPalette::WindowText, m_dark ? QColor(255, 230, 0) : Qt::black);
    LblAnzeigeWert->setPalette(value);
}

void AthleteDisplayWindow::scaleFonts()
{
    // Sizes follow the window's height: on a 1080-line screen the value is
    // about 300 pixels high, readable from well beyond 5 m.
    const int h = std::max(height(), 200);
    auto sized = [](QLabel* label, int pixels, bool bold) {
        QFont font = label->font();
        font.setPixelSize(std::max(pixels, 8));
        font.setBold(bold);
        label->setFont(font);
    };
    sized(LblAnzeigeAthlet, h / 11, true);
    sized(LblAnzeigeArt, h / 16, false);
    const int lines = std::max(1, int(LblAnzeigeDetails->text().count(QLatin1Char('\n'))) + 1);
    sized(LblAnzeigeDetails, std::min(h / 14, h / (5 * lines)), false);
    // The value as large as fits the width too.
    int valuePixels = h * 28 / 100;
    QFont value = LblAnzeigeWert->font();
    value.setBold(true);
    value.setPixelSize(valuePixels);
    const int room = std::max(width() - 40, 100);
    const int wide = QFontMetrics(value).horizontalAdvance(LblAnzeigeWert->text());
    if (wide > room)
        valuePixels = valuePixels * room / wide;
    sized(LblAnzeigeWert, valuePixels, true);
    // A long name is cut at the end rather than widening the window.
    const QFontMetrics nameMetrics(LblAnzeigeAthlet->font());
    LblAnzeigeAthlet->setText(
        nameMetrics.elidedText(LblAnzeigeAthlet->accessibleName(), Qt::ElideRight, room));
}

void AthleteDisplayWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F11:
        toggleFullScreen();
        return;
    case Qt::Key_Escape:
        if (isFullScreen()) {
            toggleFullScreen();
            return;
        }
        break;
    case Qt::Key_F5:
        emit startRequested();
        return;
    case Qt::Key_F6:
        emit stopRequested();
        return;
    case Qt::Key_F7:
        emit resetRequested();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void AthleteDisplayWindow::toggleFullScreen()
{
    if (isFullScreen()) {
        // What the window system hands back after full screen is not always
        // the window's place before (a window manager may leave it half off
        // the screen): that place is set again.
        showNormal();
        if (m_normalGeometry.isValid())
            setGeometry(m_normalGeometry);
    } else {
        m_normalGeometry = geometry();
        saveState();
        showFullScreen();
    }
    saveState();
}

void AthleteDisplayWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* full = menu.addAction(tr("Vollbild (F11)"));
    full->setCheckable(true);
    full->setChecked(isFullScreen());
    QAction* darkStyle = menu.addAction(tr("Dunkle Darstellung (Projektor)"));
    darkStyle->setCheckable(true);
    darkStyle->setChecked(m_dark);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == full)
        toggleFullScreen();
    else if (chosen == darkStyle) {
        setDark(!m_dark);
        saveState();
    }
}

void AthleteDisplayWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scaleFonts();
}

void AthleteDisplayWindow::closeEvent(QCloseEvent* event)
{
    saveState();
    QWidget::closeEvent(event);
}

void AthleteDisplayWindow::saveState() const
{
    if (m_stateFile.isEmpty())
        return;
    QSettings state(m_stateFile, QSettings::IniFormat);
    // Full screen, the place kept is the one before (saved on the way in).
    if (!isFullScreen())
        state.setValue(QStringLiteral("geometry"), saveGeometry());
    state.setValue(QStringLiteral("fullScreen"), isFullScreen());
    state.setValue(QStringLiteral("dark"), m_dark);
}
