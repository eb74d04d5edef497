/*
 * Turns finished measurements into MeasurementRecords, hands them to the history, and tracks which
 * athlete and which kept record the series in the store belongs to. A press of Start notes time
 * and athlete per page; the page's measurementFinished handler builds the record, and keep() uses
 * up both notes. For a series, start, end, loading and later corrections meet in setSeriesOwner(),
 * which announces the owner. The series facts are set at its start or when it is loaded, so they
 * describe the series shown rather than the current settings.
 */
#include "measurementkeeper.h"

#include "appsettings.h"
#include "contacttimepage.h"
#include "graphpage.h"
#include "historycontroller.h"
#include "serieschartview.h"
#include "seriespage.h"
#include "seriesrecord.h"
#include "seriestable.h"
#include "singlejumppage.h"
#include "userreport.h"

#include <QPushButton>

MeasurementKeeper::MeasurementKeeper(AppSettings& settings, SeriesStore& store,
                                     HistoryController& history, UserReport& report,
                                     SingleJumpPage& singleJump, ContactTimePage& contact,
                                     SeriesPage& series, GraphPage& graph, QObject* parent)
    : QObject(parent), m_settings(settings), m_store(store), m_history(history), m_report(report),
      m_singleJump(singleJump), m_contact(contact), m_series(series), m_graph(graph)
{
    // Each finished measurement is kept before control returns to the event
    // loop, so before its results are painted.
    connect(&m_singleJump, &SingleJumpPage::measurementFinished, this, [this] {
        const SingleJumpResults& r = m_singleJump.measurement().results();
        if (!r.complete)
            return; // stopped or ended by a failing read before the landing
        MeasurementRecord record = NewMeasurementRecord(MeasurementKind::SingleJump);
        record.contactTime = double(r.contactTime);
        record.flightTime = double(r.flightTime);
        record.height = double(r.height);
        record.eka = double(r.eka);
        record.contactUncertaintyNs = r.contactUncertaintyNs;
        record.flightUncertaintyNs = r.flightUncertaintyNs;
        record.jumpKind = m_singleJump.jumpKind();
        record.fallHeightCm = m_singleJump.fallHeightCm();
        record.rawChanges = RawChangesFromRecord(m_singleJump.measurement().rawChanges());
        keep(&m_singleJump, record);
    });
    connect(&m_contact, &ContactTimePage::measurementFinished, this, [this] {
        const long double contactTime = m_contact.measurement().contactTime();
        // A time of 0 makes no record. The notes of the Start press then stay in the hashes until
        // the next press overwrites them.
        if (contactTime == 0)
            return;
        MeasurementRecord record = NewMeasurementRecord(MeasurementKind::Contact);
        record.contactTime = double(contactTime);
        record.contactUncertaintyNs = m_contact.measurement().contactUncertaintyNs();
        record.rawChanges = RawChangesFromRecord(m_contact.measurement().rawChanges());
        keep(&m_contact, record);
    });
    connect(&m_series, &SeriesPage::measurementFinished, this, [this] {
        if (m_store.SeriesCount < 1)
            return;
        MeasurementRecord record = NewMeasurementRecord(MeasurementKind::Series);
        record.jumps = JumpsFromStore(m_store);
        record.contactTime = FinalContactFromStore(m_store);
        // The settings of its Start, as the report states them.
        record.prellSerie = m_seriesFacts.debounceMs.value_or(m_settings.PrellSerie);
        record.zeitSerie = m_seriesFacts.seriesSeconds.value_or(m_settings.ZeitSerie);
        record.rawChanges = RawChangesFromRecord(m_series.measurement().rawChanges());
        // Kept for the athlete chosen at its Start, even if another was chosen while it ran.
        const QUuid id = record.id;
        // The owner was set at the start with a null id; this call adds the record's id, by which
        // followCorrection() finds the series again.
        setSeriesOwner(keep(&m_series, record), id);
    });
    connect(&m_series, &SeriesPage::seriesStarted, this, [this] {
        // value() leaves both notes in place, because keep() still takes them at the end of the
        // series. The null id says that the series is not kept yet.
        setSeriesOwner(m_startedFor.value(&m_series, m_history.athlete()), QUuid());
        m_seriesFacts.measuredAt = m_started.value(&m_series, QDateTime::currentDateTimeUtc());
        m_seriesFacts.debounceMs = m_settings.PrellSerie;
        m_seriesFacts.seriesSeconds = m_settings.ZeitSerie;
    });
    connect(&m_series, &SeriesPage::seriesLoaded, this, [this] {
        setSeriesOwner(std::nullopt, QUuid());
        m_seriesFacts = SeriesFacts{};
    });
    // The start of a measurement is when its Start button goes down.
    const QList<QPair<QWidget*, QPushButton*>> starts{
        {&m_singleJump, m_singleJump.BitBtnStartEinzel},
        {&m_contact, m_contact.BitBtnStartKontakt},
        {&m_series, m_series.startButton()}};
    for (const auto& [page, start] : starts)
        connect(start, &QPushButton::pressed, this, [this, page] {
            m_started[page] = QDateTime::currentDateTimeUtc();
            m_startedFor[page] = m_history.athlete();
        });
    connect(&m_history, &HistoryController::loadSeries, this, &MeasurementKeeper::loadSeries);
    connect(&m_history, &HistoryController::measurementCorrected, this,
            &MeasurementKeeper::followCorrection);
}

void MeasurementKeeper::setSeriesOwner(const std::optional<Athlete>& athlete,
                                       const QUuid& measurement)
{
    // Both fields change before the signal, so a slot that asks back gets the new athlete and the
    // new id together.
    m_seriesAthlete = athlete;
    m_seriesId = measurement;
    emit seriesOwnerChanged();
}

void MeasurementKeeper::followCorrection(const QUuid& measurement)
{
    // A series not kept has a null m_seriesId, which a null argument would otherwise match.
    if (measurement.isNull() || measurement != m_seriesId)
        return;
    HistoryDatabase& local = m_history.local();
    const std::optional<MeasurementRecord> record = local.measurement(measurement);
    if (!record)
        return; // deleted meanwhile: the series shown stays as it was measured
    const QUuid owner = record->athleteId;
    if (m_seriesAthlete ? m_seriesAthlete->id == owner : owner.isNull())
        return;
    setSeriesOwner(owner.isNull() ? std::nullopt : local.athlete(owner), measurement);
}

std::optional<Athlete> MeasurementKeeper::keep(QObject* page, MeasurementRecord record)
{
    const QDateTime started = m_started.take(page);
    // The start only moves back in time: a press noted after the record's own startedUtc, or none
    // (an invalid QDateTime), leaves that time as it is.
    if (started.isValid() && started <= record.startedUtc)
        record.startedUtc = QDateTime::fromMSecsSinceEpoch(started.toMSecsSinceEpoch(), Qt::UTC);
    // take() gives an empty optional both for a Start without athlete and for no noted Start.
    // contains() tells them apart, so a measurement started without athlete is not given to the
    // one chosen by now.
    const std::optional<Athlete> athlete =
        m_startedFor.contains(page) ? m_startedFor.take(page) : m_history.athlete();
    m_history.keep(record, athlete);
    emit kept(record.kind, athlete, record.id);
    return athlete;
}

void MeasurementKeeper::loadSeries(const MeasurementRecord& series, const QString& athleteName)
{
    // Loading would overwrite the store from which the running series gets its record.
    if (m_series.isMeasuring()) {
        m_report.message(tr("Während einer Serienmessung können keine Werte geladen werden."));
        return;
    }
    LoadSeriesRecord(series.jumps, series.contactTime, m_series.table(), m_store);
    RefillSeriesCharts(m_store, *m_series.chart(), m_graph);
    const MatRecord raw = RecordFromRawChanges(series.rawChanges);
    m_series.keptSeriesShown(raw, FirstContactInRecord(raw));
    // Facts before owner: slots of seriesOwnerChanged() already see the time and settings of the
    // loaded series.
    m_seriesFacts.measuredAt = series.startedUtc;
    m_seriesFacts.debounceMs = series.prellSerie;
    m_seriesFacts.seriesSeconds = series.zeitSerie;
    if (series.athleteId.isNull())
        setSeriesOwner(std::nullopt, series.id);
    else
        setSeriesOwner(Athlete{series.athleteId, athleteName, std::nullopt, QString()}, series.id);
    emit seriesLoaded();
}

QString MeasurementKeeper::seriesAthleteName()
{
    if (!m_seriesAthlete)
        return QString();
    // Renamed since: the laptop's history knows the name it has now.
    HistoryDatabase& local = m_history.local();
    if (!local.isOpen())
        return m_seriesAthlete->name;
    if (const std::optional<Athlete> now = local.athlete(m_seriesAthlete->id))
        return now->name;
    // Merged or deleted since (here or on another laptop).
    if (local.mergedInto(m_seriesAthlete->id)) {
        // No id, or no athlete under it, gives an empty name instead of the old one, as after a
        // deletion.
        const QUuid kept = local.athleteHere(m_seriesAthlete->id).value_or(QUuid());
        const std::optional<Athlete> keptAthlete =
            kept.isNull() ? std::nullopt : local.athlete(kept);
        return keptAthlete ? keptAthlete->name : QString();
    }
    // The open history knows neither the athlete nor a merge or deletion, so the name remembered
    // with the series is used.
    return m_seriesAthlete->name;
}
