#pragma once

#include <QList>
#include <QString>

class MeasurementControl;
class UserReport;

// The measuring pages by name. Only one measurement runs at a time, so a
// Start or Reset on another page while one runs must not act; the gate
// names the page whose measurement is in the way, for the user's message.
class MeasurementGate
{
public:
    // `name` is the page's caption, as the user sees it on its tab.
    void add(const MeasurementControl& page, const QString& name);

    // The caption of the page whose measurement runs and blocks a command on
    // `asking`: another page's, or with `ownCounts` also the asking page's.
    // Empty when nothing is in the way.
    QString blockingPage(const MeasurementControl& asking, bool ownCounts = false) const;

    // True after telling the user which page blocks the command: the caller
    // then does nothing.
    bool refuse(const MeasurementControl& asking, UserReport& report, bool ownCounts = false) const;

    // "Es läuft bereits eine Messung („Einzelmessung“). Erst Stop drücken."
    static QString busyMessage(const QString& pageName);

private:
    struct Entry
    {
        const MeasurementControl* page;
        QString name;
    };
    QList<Entry> m_pages;
};
