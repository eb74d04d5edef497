#include "resultsowners.h"

#include "contacttimepage.h"
#include "daycontroller.h"
#include "historycontroller.h"
#include "measurementkeeper.h"
#include "onelinetext.h"
#include "resultstyle.h"
#include "seriespage.h"
#include "singlejumppage.h"
#include "userreport.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

ResultsOwners::ResultsOwners(HistoryController& history, MeasurementKeeper& keeper,
                             const DayController& day, SingleJumpPage& single,
                             ContactTimePage& contact, SeriesPage& series, UserReport& report,
                             QObject* parent)
    : QObject(parent), m_history(history), m_keeper(keeper), m_day(day), m_single(single),
      m_contact(contact), m_series(series), m_report(report)
{
    connect(&m_history, &HistoryController::athleteChanged, this, &ResultsOwners::athleteChanged);
    connect(&m_history, &HistoryController::measurementCorrected, this,
            &ResultsOwners::measurementCorrected);
    // A measurement's results are those of the athlete chosen at its Start.
    for (QGroupBox* results : {m_single.GroupBox1, m_contact.GroupBox6}) {
        QPushButton* start = results == m_single.GroupBox1 ? m_single.BitBtnStartEinzel
                                                             : m_contact.BitBtnStartKontakt;
        connect(start, &QPushButton::pressed, this, [this, results] {
            m_shown.remove(results);
            showOwner(results, m_history.athlete());
        });
    }
    connect(&m_keeper, &MeasurementKeeper::kept, this,
            [this](MeasurementKind kind, const std::optional<Athlete>&, const QUuid& measurement) {
                if (QGroupBox* results = boxOf(kind))
                    m_shown.insert(results, measurement);
            });
    connect(&m_keeper, &MeasurementKeeper::seriesOwnerChanged, this,
            &ResultsOwners::showSeriesOwner);
    // After the keeper's handlers: a measurement that ran is kept by then.
    const auto afterMeasurement = [this] {
        if (!m_gone.isEmpty())
            QTimer::singleShot(0, this, &ResultsOwners::sayGoneAthletes);
    };
    connect(&m_single, &SingleJumpPage::measurementFinished, this, afterMeasurement);
    connect(&m_contact, &ContactTimePage::measurementFinished, this, afterMeasurement);
    connect(&m_series, &SeriesPage::measurementFinished, this, afterMeasurement);
}

QGroupBox* ResultsOwners::boxOf(MeasurementKind kind) const
{
    switch (kind) {
    case MeasurementKind::SingleJump:
        return m_single.GroupBox1;
    case MeasurementKind::Contact:
        return m_contact.GroupBox6;
    case MeasurementKind::Series:
        break;
    }
    return nullptr;
}

void ResultsOwners::athleteChanged(bool sameAthlete, const std::optional<Athlete>& goneElsewhere)
{
    if (goneElsewhere) {
        followGoneAthlete(*goneElsewhere);
        return;
    }
    if (sameAthlete) {
        // Renamed: the results shown stay, under the new name.
        const std::optional<Athlete>& athlete = m_history.athlete();
        for (QGroupBox* results : {m_single.GroupBox1, m_contact.GroupBox6})
            if (athlete && results->property(ResultsOwnerProperty).toUuid() == athlete->id)
                showOwner(results, athlete);
        showSeriesOwner();
        return;
    }
    // The single-jump and contact results shown belong to the athlete chosen
    // before: gone with the switch, so that they are not read as the new
    // one's. A running measurement keeps its page; the next athlete of the
    // day chosen after a kept try leaves that try's results in sight.
    if (measuring() || m_day.choosingNextAfterTry())
        return;
    m_single.BitBtnResetEinzelClick();
    m_contact.BitBtnResetKontaktClick();
    for (QGroupBox* results : {m_single.GroupBox1, m_contact.GroupBox6}) {
        m_shown.remove(results);
        showOwner(results, m_history.athlete());
    }
}

void ResultsOwners::followGoneAthlete(const Athlete& gone)
{
    // Not the user's choice: the results shown stay. Those of the athlete
    // gone are the kept athlete's now (the pull moved them), or nobody's.
    const std::optional<Athlete>& kept = m_history.athlete();
    GoneAthlete deleted{gone.name, {}, m_keeper.seriesAthleteId() == gone.id};
    for (QGroupBox* results : {m_single.GroupBox1, m_contact.GroupBox6}) {
        if (results->property(ResultsOwnerProperty).toUuid() != gone.id)
            continue;
        showOwner(results, kept);
        deleted.boxes.append(results);
    }
    showSeriesOwner();
    if (kept)
        return;
    m_gone.append(deleted);
    // After the pull's handling: the message box waits for its "Ok".
    QTimer::singleShot(0, this, &ResultsOwners::sayGoneAthletes);
}

QString ResultsOwners::goneText(const GoneAthlete& gone)
{
    // The measurements shown that were the athlete's: kept without athlete
    // (the other laptop had not seen them), or deleted with it.
    int keptWithout = 0;
    int deletedToo = 0;
    HistoryDatabase& local = m_history.local();
    auto count = [&](const QUuid& measurement) {
        if (!measurement.isNull())
            ++(local.measurement(measurement) ? keptWithout : deletedToo);
    };
    for (QGroupBox* results : gone.boxes)
        count(m_shown.value(results));
    if (gone.series)
        count(m_keeper.seriesMeasurement());
    const QString name = OneLineText(gone.name);
    if (keptWithout > 0 && deletedToo > 0)
        return tr("„%1“ wurde an einem anderen Rechner gelöscht. Von den angezeigten Messungen "
                  "ist ein Teil ohne Athlet gespeichert, die anderen sind mit dem Athleten "
                  "gelöscht.")
            .arg(name);
    if (keptWithout > 1)
        return tr("„%1“ wurde an einem anderen Rechner gelöscht; die Messungen sind ohne Athlet "
                  "gespeichert.")
            .arg(name);
    if (keptWithout == 1)
        return tr("„%1“ wurde an einem anderen Rechner gelöscht; die Messung ist ohne Athlet "
                  "gespeichert.")
            .arg(name);
    if (deletedToo > 0)
        return tr("„%1“ wurde an einem anderen Rechner mit seinen Messungen gelöscht; die "
                  "angezeigten Ergebnisse sind nicht mehr gespeichert.")
            .arg(name);
    return tr("„%1“ wurde an einem anderen Rechner gelöscht.").arg(name);
}

void ResultsOwners::sayGoneAthletes()
{
    if (measuring())
        return; // said once it has ended
    while (!m_gone.isEmpty())
        m_report.message(goneText(m_gone.takeFirst()));
}

void ResultsOwners::measurementCorrected(const QUuid& measurement)
{
    // A try shown given to another athlete: its results are that one's now.
    for (auto shown = m_shown.cbegin(); shown != m_shown.cend(); ++shown) {
        if (shown.value() != measurement)
            continue;
        HistoryDatabase& local = m_history.local();
        const std::optional<MeasurementRecord> record = local.measurement(measurement);
        if (!record)
            return;
        QGroupBox* results = shown.key();
        if (results->property(ResultsOwnerProperty).toUuid() == record->athleteId)
            return;
        showOwner(results, record->athleteId.isNull() ? std::nullopt
                                                      : local.athlete(record->athleteId));
        return;
    }
}

void ResultsOwners::showOwner(QGroupBox* results, const std::optional<Athlete>& athlete)
{
    // Whose results they are, so that a rename of that athlete can follow.
    results->setProperty(ResultsOwnerProperty, athlete ? athlete->id : QUuid());
    if (!athlete) {
        results->setTitle(tr("Ergebnisse"));
        results->setToolTip(QString());
        return;
    }
    const QString full = tr("Ergebnisse: %1").arg(OneLineText(athlete->name));
    const QString shown =
        results->fontMetrics().elidedText(full, Qt::ElideRight, results->width() - 40);
    results->setTitle(shown);
    results->setToolTip(shown == full ? QString() : full);
}

void ResultsOwners::showSeriesOwner()
{
    const QString name = m_keeper.seriesAthleteName();
    m_series.showOwner(name.isEmpty() ? QString()
                                      : tr("Ergebnisse: %1").arg(OneLineText(name)));
}
