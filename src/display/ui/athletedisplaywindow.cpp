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
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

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
    // Placed by placeLabels() as the fonts are sized: no layout to hold the
    // window at the size of the text.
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

namespace {

// The pixel size at which `font`'s capital letters are `cap` pixels high.
int pixelsForCapHeight(QFont font, int cap)
{
    font.setPixelSize(100);
    const qreal capAt100 = QFontMetricsF(font).capHeight();
    return std::max(8, int(std::ceil(cap * 100 / std::max<qreal>(capAt100, 1))));
}

QFont sized(QFont font, int pixels, bool bold)
{
    font.setPixelSize(std::max(pixels, 8));
    font.setBold(bold);
    return font;
}

// At most as large as lets `text` fit `room` pixels wide.
QFont fittingWidth(QFont font, const QString& text, int room)
{
    const int wide = QFontMetrics(font).horizontalAdvance(text);
    if (wide > room && wide > 0)
        font.setPixelSize(std::max(8, font.pixelSize() * room / wide));
    return font;
}

} // namespace

void AthleteDisplayWindow::scaleFonts()
{
    // Sizes follow the window. The lines below the value have capitals of a
    // twelfth of its height, 90 pixels on a 1080-line screen (25 mm on a
    // 24-inch one, readable from 5 m), narrowed where the font has a
    // condensed face; as many lines as leave the value a quarter of the
    // height, else all of them smaller. The value takes the rest, up to
    // about 300 pixels there. Texts too wide shrink until they fit: a long
    // name is never cut.
    const int h = std::max(height(), 200);
    const int w = std::max(width(), 200);
    const int margin = h / 40;
    const int room = w - 2 * margin;
    const QStringList lines = LblAnzeigeDetails->text().isEmpty()
                                  ? QStringList()
                                  : LblAnzeigeDetails->text().split(QLatin1Char('\n'));

    const QString name = LblAnzeigeAthlet->accessibleName();
    LblAnzeigeAthlet->setText(name);
    const QFont nameFont = fittingWidth(sized(font(), h / 11, true), name, room);
    const QFont kindFont = fittingWidth(sized(font(), h / 16, false), LblAnzeigeArt->text(), room);
    QFont detailFont = font();
    detailFont.setStretch(QFont::SemiCondensed);
    detailFont = sized(detailFont, pixelsForCapHeight(detailFont, h / 12), false);
    for (const QString& line : lines)
        detailFont = fittingWidth(detailFont, line, room);
    const int nameHeight = QFontMetrics(nameFont).lineSpacing();
    const int kindHeight = QFontMetrics(kindFont).lineSpacing();
    const int detailRoom = h - 2 * margin - nameHeight - kindHeight - h / 4;
    int detailHeight = int(lines.size()) * QFontMetrics(detailFont).lineSpacing();
    while (detailHeight > detailRoom && detailFont.pixelSize() > 8) {
        detailFont.setPixelSize(detailFont.pixelSize() - 1);
        detailHeight = int(lines.size()) * QFontMetrics(detailFont).lineSpacing();
    }
    const int valueHeight = std::max(h - 2 * margin - nameHeight - kindHeight - detailHeight, 0);
    QFont valueFont = sized(font(), std::min(h * 28 / 100, valueHeight * 4 / 5), true);
    valueFont = fittingWidth(valueFont, LblAnzeigeWert->text(), room);

    LblAnzeigeAthlet->setFont(nameFont);
    LblAnzeigeArt->setFont(kindFont);
    LblAnzeigeWert->setFont(valueFont);
    LblAnzeigeDetails->setFont(detailFont);
    int y = margin;
    LblAnzeigeAthlet->setGeometry(margin, y, room, nameHeight);
    y += nameHeight;
    LblAnzeigeArt->setGeometry(margin, y, room, kindHeight);
    y += kindHeight;
    LblAnzeigeWert->setGeometry(margin, y, room, valueHeight);
    y += valueHeight;
    LblAnzeigeDetails->setGeometry(margin, y, room, detailHeight);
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
