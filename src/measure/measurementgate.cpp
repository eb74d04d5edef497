/*
 * Asks each registered page in turn whether it is measuring and puts the first such page's caption
 * into a message, so that a command can be dropped with a reason.
 */
#include "measurementgate.h"

#include "measurementcontrol.h"
#include "userreport.h"

#include <QCoreApplication>

void MeasurementGate::add(const MeasurementControl& page, const QString& name)
{
    // Only the page's address is kept, so the page must outlive the gate's use of it.
    m_pages.append(Entry{&page, name});
}

QString MeasurementGate::blockingPage(const MeasurementControl& asking, bool ownCounts) const
{
    for (const Entry& entry : m_pages) {
        // Skipped by default: a page's own measurement blocks it only with ownCounts.
        if (entry.page == &asking && !ownCounts)
            continue;
        if (entry.page->isMeasuring())
            return entry.name;
    }
    return QString();
}

bool MeasurementGate::refuse(const MeasurementControl& asking, UserReport& report,
                             bool ownCounts) const
{
    const QString page = blockingPage(asking, ownCounts);
    if (page.isEmpty())
        return false;
    report.message(busyMessage(page));
    return true;
}

QString MeasurementGate::busyMessage(const QString& pageName)
{
    return QCoreApplication::translate("MeasurementGate",
                                       "Es läuft bereits eine Messung („%1“). Erst Stop drücken.")
        .arg(pageName);
}
