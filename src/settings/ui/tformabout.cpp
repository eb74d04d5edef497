/*
 * Builds the information dialog and fills in its texts whenever the program shows it. The
 * constructor creates the widgets and the layout but leaves the version and link labels empty;
 * showEvent then calls FormShow, which sets them and enlarges the window if needed. Mouse and key
 * events on the link label arrive through eventFilter and lead to LblHomePageClick, which passes
 * the address to the replaceable openUrl function. The software version is read through a
 * reference, so the string behind it must live as long as the dialog can be shown.
 */
#include "tformabout.h"

#include "homepage.h"
#include "windowsversion.h"

#include "programicon.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFormAbout::TFormAbout(const QString& softwareVersionText, QWidget* parent)
    : QDialog(parent), m_softwareVersionText(softwareVersionText)
{
    setObjectName(QStringLiteral("TFormAbout"));
    setWindowTitle(tr("Info"));
    // Modal to the main window only, so the simulated mat's window stays usable.
    setWindowModality(Qt::WindowModal);
    const QPixmap icon(QStringLiteral(":/icons/plenvik.png"));
    setWindowIcon(ProgramIcon());
    // A default that a caller can replace once the dialog is built; LblHomePageClick also copes
    // with an empty function.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(90, 90);
    Image1->setScaledContents(true);
    Image1->setPixmap(icon);

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(tr("Beschreibung"));
    Memo1->setPlainText(tr("Messprogramm zur Erfassung von \n"
                           "Kontakt-/Flugzeiten sowie der \n"
                           "daraus berechneten \n"
                           "Sprunghöhen."));
    Memo1->setReadOnly(true);
    // Disabled on top of read-only, so the text takes no focus and cannot be selected with the
    // mouse.
    Memo1->setEnabled(false);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        // Wide and high enough for the four lines in the font in use.
        const QFontMetrics metrics(Memo1->font());
        int textWidth = 0;
        for (const QString& line : Memo1->toPlainText().split(QLatin1Char('\n')))
            textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
        // Frame and document margin count on both sides, plus 4 spare pixels: a frame of 1 and a
        // margin of 4 give 2 * (1 + 4) + 4 = 14. A longest line of 180 pixels then needs 194, so
        // the lower bound of 200 decides. The scroll bars are off, so text beyond this size would
        // be cut off.
        const int margins =
            2 * (Memo1->frameWidth() + int(Memo1->document()->documentMargin())) + 4;
        Memo1->setFixedSize(std::max(200, textWidth + margins),
                            std::max(90, 4 * metrics.lineSpacing() + margins));
    }

    auto* label1 = new QLabel(tr("Software-Version:"));
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(tr("Hardware-Version:"));
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label3 = new QLabel(tr("Windows-Version:"));
    label3->setObjectName(QStringLiteral("Label3"));
    LblSVersion = new QLabel;
    LblSVersion->setObjectName(QStringLiteral("LblSVersion"));
    LblHVersion = new QLabel;
    LblHVersion->setObjectName(QStringLiteral("LblHVersion"));
    LblWinVersion = new QLabel;
    LblWinVersion->setObjectName(QStringLiteral("LblWinVersion"));
    LblWinVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);

    LblHomePage = new QLabel;
    LblHomePage->setObjectName(QStringLiteral("LblHomePage"));
    LblHomePage->setTextFormat(Qt::PlainText);
    {
        // Plain text gets no link styling from the label, so the underline and the blue colour are
        // set by hand.
        QFont font = LblHomePage->font();
        font.setUnderline(true);
        LblHomePage->setFont(font);
        QPalette palette = LblHomePage->palette();
        palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
        LblHomePage->setPalette(palette);
    }
    LblHomePage->setCursor(Qt::PointingHandCursor);
    // Reachable from the keyboard as well: Enter or Space opens the link.
    LblHomePage->setFocusPolicy(Qt::StrongFocus);
    // A QLabel sends no signal for a click on plain text, so eventFilter picks out the mouse and
    // key events.
    LblHomePage->installEventFilter(this);

    BitBtnClose = new QPushButton(tr("Ok"));
    BitBtnClose->setObjectName(QStringLiteral("BitBtnClose"));
    BitBtnClose->setMinimumSize(75, 30);
    BitBtnClose->setDefault(true);
    connect(BitBtnClose, &QPushButton::clicked, this, &TFormAbout::BitBtnCloseClick);

    // Picture with the link below it on the left; description, versions and
    // the operating system on the right.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->addWidget(Image1, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(Memo1, 0, 1, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    // Spans rows 1 and 2, which centres the link beside the software and hardware versions.
    grid->addWidget(LblHomePage, 1, 0, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(label1, 1, 1);
    grid->addWidget(LblSVersion, 1, 2);
    grid->addWidget(label2, 2, 1);
    grid->addWidget(LblHVersion, 2, 2);
    grid->addWidget(label3, 3, 1, 1, 2);
    grid->addWidget(LblWinVersion, 4, 1, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    grid->setRowMinimumHeight(0, 90);
    // Row 5 holds no widget and takes the spare height, so the rows above stay together when the
    // window grows.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);
    grid->addItem(new QSpacerItem(0, 6), 3, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 16, 16, 10);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    // The version and link labels are still empty here, so FormShow has to check the size again.
    resize(sizeHint().expandedTo(QSize(320, 240)));
}

void TFormAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormAbout::FormShow()
{
    LblSVersion->setText(m_softwareVersionText);
    LblHVersion->setText(HardwareVersionText());
    // The caption doubles as the link target: LblHomePageClick reads it back from the label.
    LblHomePage->setText(HomePageAddress());
    // The text has CR LF between its lines; a label breaks at LF alone.
    QString system = OperatingSystemVersionText();
    system.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    LblWinVersion->setText(system);
    // Longer texts than before (a new version, a longer system name) must fit.
    resize(size().expandedTo(sizeHint()));
}

void TFormAbout::LblHomePageClick()
{
    // Only a web address goes to the desktop: the caption must never open a
    // local file or start a program.
    const QUrl url = WebAddressUrl(LblHomePage->text());
    if (url.isValid() && openUrl)
        openUrl(url);
}

void TFormAbout::BitBtnCloseClick()
{
    accept();
}

// Turns a left click, Return, Enter or Space on the link label into LblHomePageClick and consumes
// that event; other events go on to the base class.
bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LblHomePage) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The button must come up inside the label: pressing on it, dragging away and letting
            // go opens nothing.
            if (mouse->button() == Qt::LeftButton &&
                LblHomePage->rect().contains(mouse->position().toPoint())) {
                LblHomePageClick();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                LblHomePageClick();
                // If the key were passed on, Return or Enter would reach the dialog, press its
                // default button and close the window.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
