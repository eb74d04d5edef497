#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

class HistoryController;
class MeasurementKeeper;
class QStatusBar;
class QWidget;

// "Letzter Versuch ungültig" on one key from the measuring pages: Ctrl+Z
// marks the measurement kept last in this run invalid, Ctrl+Shift+Z or
// Ctrl+Y makes it valid again; the status bar says which it was. Ctrl+G
// asks, afterwards and only if wanted, why the try marked invalid last
// was (the reason kept with it).
class LastTryKeys : public QObject
{
    Q_OBJECT
public:
    // The keys act anywhere in `window` while `onMeasuringPage` says so.
    LastTryKeys(HistoryController& history, const MeasurementKeeper& keeper,
                QStatusBar& statusBar, QWidget& window, std::function<bool()> onMeasuringPage);

    void markLastTry(bool invalid);
    void giveReason();

private:
    HistoryController& m_history;
    QStatusBar& m_statusBar;
    std::function<bool()> m_onMeasuringPage;
    QUuid m_last;
    QString m_lastAthlete;
    // The try Ctrl+Z marked invalid last, while it stays so.
    QUuid m_marked;
    QString m_markedAthlete;
};
