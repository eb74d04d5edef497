#pragma once

#include "historyrecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class ContactTimePage;
class DayController;
class HistoryController;
class MeasurementKeeper;
class QGroupBox;
class QLabel;
class SeriesPage;
class SingleJumpPage;
class UserReport;

// Says whose results each measuring page shows: the single-jump and contact
// pages' results boxes ("Ergebnisse: name") and the line beside the series
// page's buttons. Choosing another athlete clears the single-jump and
// contact results (they are the one before's), except while a measurement
// runs and when the testing day hands the turn on after a kept try. A
// rename, and a try shown that is given to another athlete, rename them.
// The chosen athlete merged or deleted on another laptop is no choice: the
// results stay, under the athlete kept, or without athlete after a
// deletion, which is said once no measurement runs.
class ResultsOwners : public QObject
{
    Q_OBJECT
public:
    ResultsOwners(HistoryController& history, MeasurementKeeper& keeper, const DayController& day,
                  SingleJumpPage& single, ContactTimePage& contact, SeriesPage& series,
                  UserReport& report, QObject* parent);

    // True while a measurement runs: its results stay its athlete's.
    std::function<bool()> measuring = [] { return false; };

private:
    // An athlete deleted on another laptop, and what of it was shown then.
    struct GoneAthlete
    {
        QString name;
        QList<QGroupBox*> boxes; // whose results were that athlete's
        bool series = false;     // the series shown was that athlete's
    };

    void athleteChanged(bool sameAthlete, const std::optional<Athlete>& goneElsewhere);
    void followGoneAthlete(const Athlete& gone);
    // Says what became of the deleted athletes' results shown, once no
    // measurement runs (one that ran meanwhile is kept by then).
    void sayGoneAthletes();
    QString goneText(const GoneAthlete& gone);
    void measurementCorrected(const QUuid& measurement);
    void showOwner(QGroupBox* results, const std::optional<Athlete>& athlete);
    void showSeriesOwner();
    QGroupBox* boxOf(MeasurementKind kind) const;

    HistoryController& m_history;
    MeasurementKeeper& m_keeper;
    const DayController& m_day;
    SingleJumpPage& m_single;
    ContactTimePage& m_contact;
    SeriesPage& m_series;
    UserReport& m_report;
    QList<GoneAthlete> m_gone; // deletions not said yet
    // The kept measurement whose results each box shows (none after a reset).
    QHash<QGroupBox*, QUuid> m_shown;
};
