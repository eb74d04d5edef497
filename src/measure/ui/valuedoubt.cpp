/*
 * Puts timed values into labels and table cells together with how sure they are. ShowTimedValue()
 * and ShowHeightValue() write text, mark, font and tooltip of a label, while SeriesCellNote()
 * returns the same judgement for a cell. All of them judge doubt with IsDoubtful() against
 * settings.Messunsicherheit, and a height is judged by its flight time.
 */
#include "valuedoubt.h"

#include "appsettings.h"
#include "seriesstore.h"
#include "stringgridmodel.h"
#include "uncertainty.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>

#include <algorithm>

namespace {

// Gives the free functions below a tr() with the translation context "ValueDoubt".
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ValueDoubt)
};

// The pages' value labels have fixed widths: a value with its mark that does
// not fit gets a smaller font, and the label's own font back without a mark.
void FitText(QLabel* label, bool marked)
{
    // The label's own font is saved in this property at the first mark. Later fits start from it,
    // not from an already reduced font.
    const char* const fullFont = "plenvikFullFont";
    if (!marked) {
        if (label->property(fullFont).isValid())
            label->setFont(label->property(fullFont).value<QFont>());
        return;
    }
    if (!label->property(fullFont).isValid())
        label->setProperty(fullFont, label->font());
    QFont font = label->property(fullFont).value<QFont>();
    // What the parent shows of the label, which may end beyond it.
    int room = label->contentsRect().width();
    if (const QWidget* parent = label->parentWidget())
        room = std::min(room, parent->width() - label->x() - 2);
    const bool points = font.pointSizeF() > 0;
    auto size = [&] { return points ? font.pointSizeF() : double(font.pixelSize()); };
    // An 8 pt font tries 7.5, then 7, and stays there even if the text is still too wide; pixel
    // sizes go down by 1 to 9.
    while (size() > (points ? 7 : 9) && QFontMetrics(font).horizontalAdvance(label->text()) > room) {
        if (points)
            font.setPointSizeF(size() - 0.5);
        else
            font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}

} // namespace

QString UncertaintyCause(const AppSettings& settings)
{
    return settings.Abtastung != 0 ? Texts::tr("Abtastung im Adapter")
                                   : Texts::tr("Lesepause des Rechners");
}

QString TimedValueToolTip(qint64 uncertaintyNs, const AppSettings& settings)
{
    if (uncertaintyNs < 0)
        return QString();
    const QString uncertainty = UncertaintyText(uncertaintyNs, QLocale());
    // With a limit of 5000 µs, 100.5 ms is doubtful and gets the cause added, while 5 ms exactly
    // does not.
    if (!IsDoubtful(uncertaintyNs, settings.Messunsicherheit))
        return uncertainty;
    return Texts::tr("%1, %2").arg(uncertainty, UncertaintyCause(settings));
}

void ShowTimedValue(QLabel* label, const QString& text, qint64 uncertaintyNs,
                    const AppSettings& settings)
{
    const bool doubtful = IsDoubtful(uncertaintyNs, settings.Messunsicherheit);
    label->setText(doubtful ? DoubtMark() + text : text);
    // Needs the new text in place, because FitText() measures what the label holds.
    FitText(label, doubtful);
    label->setToolTip(TimedValueToolTip(uncertaintyNs, settings));
}

QString HeightToolTip(double flightSeconds, qint64 flightUncertaintyNs, const AppSettings& settings)
{
    const double heightCm = HeightUncertaintyCm(flightSeconds, flightUncertaintyNs);
    if (heightCm < 0)
        return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Both arguments go into one arg() call, so a percent sign in the inserted text is not taken
    // for a placeholder.
    return Texts::tr("±%1 cm (Flugzeit %2)")
        .arg(locale.toString(heightCm, 'f', heightCm < 1 ? 2 : 1),
             TimedValueToolTip(flightUncertaintyNs, settings));
}

void ShowHeightValue(QLabel* label, const QString& text, double flightSeconds,
                     qint64 flightUncertaintyNs, const AppSettings& settings)
{
    ShowTimedValue(label, text, flightUncertaintyNs, settings);
    // Replaces the tooltip ShowTimedValue() has just set, so the order matters.
    label->setToolTip(HeightToolTip(flightSeconds, flightUncertaintyNs, settings));
}

CellNote SeriesCellNote(const SeriesStore& store, int column, int row, const AppSettings& settings)
{
    // Rows count from 1; others get an empty note before the store is indexed.
    if (row < 1 || row > SeriesCapacity)
        return {};
    // Columns 2 and 3 share the flight's uncertainty. Further columns read it too, but get neither
    // mark nor tooltip.
    const qint64 uncertainty =
        column == 1 ? store.SeriesContactUncertainty[row] : store.SeriesFlightUncertainty[row];
    CellNote note;
    note.doubtful =
        column >= 1 && column <= 3 && IsDoubtful(uncertainty, settings.Messunsicherheit);
    if (column == 1 || column == 2)
        note.toolTip = TimedValueToolTip(uncertainty, settings);
    else if (column == 3)
        note.toolTip = HeightToolTip(double(store.SeriesFlight[row]), uncertainty, settings);
    return note;
}
