/*
 * Remembers the id and athlete name that come with every kept signal and lets four shortcuts of
 * the window correct that measurement through the history. markLastTry sets or clears the invalid
 * mark and, once that has worked, notes the marked try separately from the last one, which is what
 * giveReason works on. Both ids start null and are held only in memory, so after a start the keys
 * answer with a hint until a try is kept.
 */
#include "lasttrykeys.h"

#include "historycontroller.h"
#include "measurementkeeper.h"
#include "onelinetext.h"

#include <QKeySequence>
#include <QShortcut>
#include <QStatusBar>

LastTryKeys::LastTryKeys(HistoryController& history, const MeasurementKeeper& keeper,
                         QStatusBar& statusBar, QWidget& window,
                         std::function<bool()> onMeasuringPage)
    : QObject(&window), m_history(history), m_statusBar(statusBar),
      m_onMeasuringPage(std::move(onMeasuringPage))
{
    connect(&keeper, &MeasurementKeeper::kept, this,
            [this](MeasurementKind, const std::optional<Athlete>& athlete, const QUuid& id) {
                // The name is taken together with the id, so the messages name the athlete the try
                // was kept for, whoever is chosen later. Without an athlete it stays empty and is
                // shown as "ohne Athlet".
                m_last = id;
                m_lastAthlete = athlete ? OneLineText(athlete->name) : QString();
            });
    // A text box's own undo goes first: these act only where nothing else takes the keys.
    const auto key = [this, &window](const QKeySequence& sequence, const char* name,
                                     std::function<void()> action) {
        auto* shortcut = new QShortcut(sequence, &window);
        shortcut->setObjectName(QLatin1String(name));
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Z), "KeyLetzterVersuchUngueltig",
        [this] { markLastTry(true); });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "KeyLetzterVersuchGueltig",
        [this] { markLastTry(false); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Y), "KeyLetzterVersuchGueltigY",
        [this] { markLastTry(false); });
    key(QKeySequence(Qt::CTRL | Qt::Key_G), "KeyGrundUngueltig", [this] { giveReason(); });
}

void LastTryKeys::markLastTry(bool invalid)
{
    // Asked before the hint below, so on other pages the keys do nothing at all, not even a
    // message.
    if (!m_onMeasuringPage())
        return;
    if (m_last.isNull()) {
        m_statusBar.showMessage(tr("Noch kein Versuch gemessen."), 5000);
        return;
    }
    // A failed change leaves m_marked as it was, so Ctrl+G still refers to the last mark that was
    // stored.
    if (!m_history.markInvalid(m_last, invalid))
        return; // said by the history
    if (invalid) {
        m_marked = m_last;
        m_markedAthlete = m_lastAthlete;
    } else if (m_marked == m_last) {
        // Forgotten only if it is this very try: with A marked and B kept afterwards, Ctrl+Y acts
        // on B and A can still get its reason.
        m_marked = QUuid();
    }
    const QString whose = m_lastAthlete.isEmpty() ? tr("ohne Athlet") : m_lastAthlete;
    m_statusBar.showMessage(
        invalid
            ? tr("Letzter Versuch ungültig (%1); Strg+Y: wieder gültig; Strg+G: Grund").arg(whose)
            : tr("Letzter Versuch wieder gültig (%1)").arg(whose),
        8000);
}

void LastTryKeys::giveReason()
{
    if (!m_onMeasuringPage())
        return;
    if (m_marked.isNull()) {
        m_statusBar.showMessage(tr("Kein Versuch mit Strg+Z als ungültig markiert."), 5000);
        return;
    }
    // m_marked, not m_last: a try kept since the marking does not take over the reason.
    if (!m_history.giveInvalidReason(m_marked))
        return; // cancelled, unchanged, or said by the history
    const QString whose = m_markedAthlete.isEmpty() ? tr("ohne Athlet") : m_markedAthlete;
    m_statusBar.showMessage(tr("Grund für den ungültigen Versuch gespeichert (%1)").arg(whose),
                            8000);
}
