#include "valuedoubt.h"

#include "appsettings.h"
#include "uncertainty.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(ValueDoubt)
};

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
    if (!IsDoubtful(uncertaintyNs, settings.Messunsicherheit))
        return uncertainty;
    return Texts::tr("%1, %2").arg(uncertainty, UncertaintyCause(settings));
}

void ShowTimedValue(QLabel* label, const QString& text, qint64 uncertaintyNs,
                    const AppSettings& settings)
{
    const bool doubtful = IsDoubtful(uncertaintyNs, settings.Messunsicherheit);
    label->setText(doubtful ? DoubtMark() + text : text);
    label->setToolTip(TimedValueToolTip(uncertaintyNs, settings));
}

void ShowHeightValue(QLabel* label, const QString& text, double flightSeconds,
                     qint64 flightUncertaintyNs, const AppSettings& settings)
{
    ShowTimedValue(label, text, flightUncertaintyNs, settings);
    const double heightCm = HeightUncertaintyCm(flightSeconds, flightUncertaintyNs);
    if (heightCm < 0)
        return;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    label->setToolTip(Texts::tr("±%1 cm (Flugzeit %2)")
                          .arg(locale.toString(heightCm, 'f', heightCm < 1 ? 2 : 1),
                               TimedValueToolTip(flightUncertaintyNs, settings)));
}
