/*
 * Turns the numbers of a DisplayReading into the finished strings of a DisplayTexts. One switch on
 * the mode fills the kind, the large value and the details; the steps after it work on that result
 * whichever mode ran, adding the mark for a doubtful measurement and the next athlete. No state is
 * kept between calls, and numbers are written through the locale that is passed in.
 */
#include "athletedisplay.h"

#include "onelinetext.h"

#include <QCoreApplication>

#include <cmath>

namespace {
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(AthleteDisplay)
};

QString centimetres(double cm, const QLocale& locale)
{
    return Texts::tr("%1 cm").arg(locale.toString(cm, 'f', 1));
}

QString milliseconds(double seconds, const QLocale& locale)
{
    if (seconds <= 0)
        return Texts::tr("---- ms");
    // Rounds to whole milliseconds: 0.2126 s gives 213.
    return Texts::tr("%1 ms").arg(locale.toString(qlonglong(std::lround(seconds * 1000.0))));
}

} // namespace

DisplayTexts DisplayTextsFor(const DisplayReading& reading, const QLocale& locale)
{
    using Mode = DisplayReading::Mode;
    DisplayTexts texts;
    texts.athlete =
        reading.athlete.isEmpty() ? Texts::tr("Ohne Athlet") : OneLineText(reading.athlete);
    switch (reading.mode) {
    case Mode::Waiting:
        texts.value = Texts::tr("–");
        texts.details << Texts::tr("Bereit");
        break;
    case Mode::SingleJump:
        texts.kind = reading.kind.isEmpty() ? Texts::tr("Freier Sprung") : reading.kind;
        texts.value = centimetres(reading.height, locale);
        texts.details
            << Texts::tr("Flugzeit: %1").arg(milliseconds(reading.flightTime, locale))
            << Texts::tr("Kontaktzeit: %1").arg(milliseconds(reading.contactTime, locale));
        if (!reading.tryText.isEmpty())
            texts.details << reading.tryText;
        if (reading.bestToday)
            texts.details << Texts::tr("Bester Sprung heute: %1")
                                 .arg(centimetres(*reading.bestToday, locale));
        break;
    case Mode::Contact:
        texts.kind = Texts::tr("Kontaktzeit");
        texts.value = milliseconds(reading.contactTime, locale);
        break;
    case Mode::SeriesRunning:
        texts.kind = Texts::tr("Sprungserie");
        texts.value = Texts::tr("%1 s").arg(locale.toString(std::max(reading.remainingSeconds, 0)));
        texts.details << Texts::tr("Sprünge: %1").arg(locale.toString(reading.jumps));
        // Before the first jump the last height and contact time hold no result, so their lines
        // are left out.
        if (reading.jumps > 0)
            texts.details
                << Texts::tr("Letzte Höhe: %1").arg(centimetres(reading.lastHeight, locale))
                << Texts::tr("Letzte Kontaktzeit: %1")
                       .arg(milliseconds(reading.lastContactTime, locale));
        break;
    case Mode::SeriesDone:
        texts.kind = Texts::tr("Sprungserie");
        if (reading.jumps == 0) {
            // A mean of nothing would read as a jump of 0 cm.
            texts.value = Texts::tr("–");
            texts.details << Texts::tr("Kein Sprung gemessen");
            break;
        }
        texts.value = centimetres(reading.meanHeight, locale);
        texts.details
            << Texts::tr("Mittlere Höhe aus %1 Sprüngen").arg(locale.toString(reading.jumps));
        if (reading.reactiveStrengthIndex)
            texts.details << Texts::tr("RSI: %1").arg(
                locale.toString(*reading.reactiveStrengthIndex, 'f', 2));
        break;
    }
    // The dash stands for no result (waiting, or a series without jumps) and gets no mark. The
    // comparison works because these places translate the same source text, so they must change
    // together.
    if (!reading.doubt.isEmpty() && texts.value != Texts::tr("–")) {
        // The athlete sees at once that this one may be repeated.
        if (reading.mode == Mode::SeriesRunning)
            texts.details << Texts::tr("Letzter Sprung unsicher gemessen (%1)").arg(reading.doubt);
        else {
            // The doubt is about the large value here, so "42,3 cm" becomes "≈42,3 cm"; in a
            // running series that value is the time left and stays unmarked.
            texts.value = QStringLiteral("≈") + texts.value;
            texts.details << Texts::tr("Unsicher gemessen (%1)").arg(reading.doubt);
        }
    }
    // Comes last, so it stands below a doubt line; a running series leaves it out.
    if (!reading.nextAthlete.isEmpty() && reading.mode != Mode::SeriesRunning)
        texts.details << Texts::tr("Als Nächstes: %1").arg(OneLineText(reading.nextAthlete));
    return texts;
}
