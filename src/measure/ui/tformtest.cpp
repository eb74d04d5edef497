#include "tformtest.h"

#include "colourpanel.h"
#include "mat.h"
#include "matsampler.h"
#include "pinsampling.h"
#include "readperiodtext.h"

#include <QLabel>

#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

TFormTest::TFormTest(Mat& mat, QWidget* parent) : QDialog(parent), m_mat(mat)
{
    setObjectName(QStringLiteral("FormTest"));
    setWindowTitle(tr("Mattentest"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(400, 300);
    move(183, 312);

    PanelTest = new ColourPanel(this);
    PanelTest->setObjectName(QStringLiteral("PanelTest"));
    PanelTest->setGeometry(56, 40, 296, 130);
    PanelTest->setCaption(tr("KONTAKT"));
    PanelTest->setAccessibleName(tr("KONTAKT"));
    PanelTest->setColour(PanelColours::Silver);
    PanelTest->setBevels(ColourPanel::Bevel::Lowered, ColourPanel::Bevel::Raised, 5);

    LblAbtastung = new QLabel(readPeriodUnknownText(), this);
    LblAbtastung->setObjectName(QStringLiteral("LblAbtastung"));
    // The line of sampling in the adapter is longer: the whole width, two lines if need be.
    LblAbtastung->setGeometry(8, 180, 384, 64);
    LblAbtastung->setAlignment(Qt::AlignCenter);
    LblAbtastung->setWordWrap(true);
    LblAbtastung->setAccessibleName(LblAbtastung->text());

    BitBtnTestClose = new QPushButton(tr("Schließen"), this);
    BitBtnTestClose->setObjectName(QStringLiteral("BitBtnTestClose"));
    BitBtnTestClose->setGeometry(272, 256, std::max(75, BitBtnTestClose->sizeHint().width()), 30);
    BitBtnTestClose->setAutoDefault(false);
    connect(BitBtnTestClose, &QPushButton::clicked, this, &TFormTest::BitBtnTestCloseClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TFormTest::Timer1Timer);
    FormCreate();
}

void TFormTest::FormCreate()
{
    Timer1->stop();
}

void TFormTest::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormTest::FormShow()
{
    // A failing read is reported once per showing.
    m_mat.rearmReadReports();
    m_mat.OpenMatDevice();
    // The figures of this showing, at the rate a measurement reads.
    if (!m_holdingFast) {
        m_mat.holdFastSampling(true);
        m_holdingFast = true;
    }
    m_mat.resetReadPeriods();
    showReadPeriod();
    Timer1->start();
}

void TFormTest::Timer1Timer()
{
    // A failing read's report runs its own event loop, in which the timer
    // keeps ticking: those ticks do not read.
    if (m_reading)
        return;
    m_reading = true;
    const bool pressed = m_mat.ReadContact();
    m_reading = false;
    if (!Timer1->isActive())
        return; // closed while the report was open
    PanelTest->setColour(pressed ? PanelColours::Red : PanelColours::Silver);
    showReadPeriod();
}

void TFormTest::showReadPeriod()
{
    ReadPeriodFigures figures;
    AdapterClockFigures clock;
    const QString text = m_mat.adapterClock(clock) ? adapterClockText(clock)
                         : m_mat.readPeriods(figures) ? readPeriodText(figures)
                                                      : readPeriodUnknownText();
    // Too long for one line: broken before the bracket rather than anywhere.
    QString shown = text;
    if (LblAbtastung->fontMetrics().horizontalAdvance(text) > LblAbtastung->width())
        shown.replace(QStringLiteral(" ("), QStringLiteral("\n("));
    LblAbtastung->setText(shown);
    LblAbtastung->setAccessibleName(text);
}

void TFormTest::BitBtnTestCloseClick()
{
    stopAndReset();
    accept();
}

void TFormTest::done(int result)
{
    stopAndReset();
    QDialog::done(result);
}

void TFormTest::stopAndReset()
{
    Timer1->stop();
    PanelTest->setColour(PanelColours::Silver);
    if (m_holdingFast) {
        m_mat.holdFastSampling(false);
        m_holdingFast = false;
    }
}
