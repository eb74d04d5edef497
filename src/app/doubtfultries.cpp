/*
 * Warns in the status bar when a kept measurement is uncertain and lets F8 count a doubtful try
 * after all. kept() remembers the try with its kind and athlete, and acceptLast() uses these to
 * have the history accept it and the testing day hand on the turn.
 */
#include "doubtfultries.h"

#include "appsettings.h"
#include "daycontroller.h"
#include "historycontroller.h"
#include "measurementkeeper.h"
#include "onelinetext.h"
#include "uncertainty.h"

#include <QKeySequence>
#include <QLocale>
#include <QShortcut>
#include <QStatusBar>

DoubtfulTries::DoubtfulTries(HistoryController& history, const MeasurementKeeper& keeper,
                             DayController& day, const AppSettings& settings, QStatusBar& statusBar,
                             QWidget& window, std::function<bool()> onMeasuringPage)
    : QObject(&window), m_history(history), m_day(day), m_settings(settings),
      m_statusBar(statusBar), m_onMeasuringPage(std::move(onMeasuringPage))
{
    connect(&keeper, &MeasurementKeeper::kept, this, &DoubtfulTries::kept);
    auto* accept = new QShortcut(QKeySequence(Qt::Key_F8), &window);
    accept->setObjectName(QStringLiteral("KeyUnsicherAnnehmen"));
    accept->setContext(Qt::WindowShortcut);
    connect(accept, &QShortcut::activated, this, &DoubtfulTries::acceptLast);
}

void DoubtfulTries::kept(MeasurementKind kind, const std::optional<Athlete>& athlete,
                         const QUuid& id)
{
    // Cleared before anything can return, so F8 refers to the latest kept measurement and not to
    // an earlier doubtful one.
    m_doubtful = QUuid();
    const std::optional<MeasurementRecord> record = m_history.local().measurement(id);
    if (!record)
        return;
    const MeasurementSummary summary = SummaryOf(*record);
    if (!IsDoubtful(summary.worstUncertaintyNs, m_settings.Messunsicherheit))
        return;
    const QString uncertainty = UncertaintyText(summary.worstUncertaintyNs, QLocale());
    QString text = m_settings.Abtastung != 0
                       ? tr("Messung unsicher (%1, Abtastung im Adapter)").arg(uncertainty)
                       : tr("Rechner ausgelastet: Messung unsicher (%1)").arg(uncertainty);
    // An uncertain measurement gets the warning in any case; F8 is offered just when the history
    // also treats it as a doubtful try. The offer outlasts the message, until the next kept
    // measurement or until F8 takes it.
    if (m_history.isDoubtfulTry(summary)) {
        m_doubtful = id;
        m_kind = kind;
        m_athlete = athlete;
        text += tr("; F8: Versuch trotzdem zählen");
    }
    m_statusBar.showMessage(text, 15000);
}

void DoubtfulTries::acceptLast()
{
    if (!m_onMeasuringPage())
        return;
    if (m_doubtful.isNull()) {
        m_statusBar.showMessage(tr("Kein unsicherer Versuch zum Zählen."), 5000);
        return;
    }
    // The id is taken out before the history is asked, so a second F8 cannot count the same try
    // twice. After a failure it is gone as well.
    if (!m_history.acceptDoubtful(std::exchange(m_doubtful, QUuid())))
        return; // said by the history
    // Names the athlete who made the try; the one chosen now may be another.
    const QString whose = m_athlete ? OneLineText(m_athlete->name) : tr("ohne Athlet");
    m_statusBar.showMessage(tr("Unsicherer Versuch gezählt (%1)").arg(whose), 8000);
    // Counted now: the testing day goes on as after any try.
    m_day.tryCounted(m_kind, m_athlete);
}
