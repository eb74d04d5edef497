#pragma once

#include "historyrecords.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <optional>

class ContactTimePage;
class GraphPage;
class HistoryController;
class SeriesPage;
class SingleJumpPage;
class UserReport;
struct AppSettings;
struct SeriesStore;

// When and with which settings the series in the store was measured (those
// of its Start, or kept in the history); unknown for a values file.
struct SeriesFacts
{
    std::optional<QDateTime> measuredAt;
    std::optional<qint32> debounceMs;
    std::optional<qint32> seriesSeconds;
};

// Keeps every finished measurement of the three measuring pages in the
// history, for the athlete chosen at its Start, and knows whose series the
// store holds. Also loads a series of the history back into the pages.
class MeasurementKeeper : public QObject
{
    Q_OBJECT
public:
    MeasurementKeeper(AppSettings& settings, SeriesStore& store, HistoryController& history,
                      UserReport& report, SingleJumpPage& singleJump, ContactTimePage& contact,
                      SeriesPage& series, GraphPage& graph, QObject* parent = nullptr);

    // The name of the series' athlete as it is now (renamed ones included,
    // merged ones as the athlete kept); empty when the series has none, or
    // its athlete was deleted.
    QString seriesAthleteName();
    // The athlete the series shown was measured or loaded for (null: none),
    // and the series as the history keeps it (null: not kept).
    QUuid seriesAthleteId() const { return m_seriesAthlete ? m_seriesAthlete->id : QUuid(); }
    QUuid seriesMeasurement() const { return m_seriesId; }
    const SeriesFacts& seriesFacts() const { return m_seriesFacts; }

public slots:
    // Puts a series of the history on the series page.
    void loadSeries(const MeasurementRecord& series, const QString& athleteName);

signals:
    // A measurement was kept for `athlete` (none: without athlete).
    void kept(MeasurementKind kind, const std::optional<Athlete>& athlete, const QUuid& measurement);
    // A series of the history is now in the series page.
    void seriesLoaded();
    // The series shown belongs to another athlete (or none) now: measured,
    // loaded, or given to another athlete afterwards.
    void seriesOwnerChanged();

private:
    // Keeps a finished measurement of `page`; returns the athlete it was kept for.
    std::optional<Athlete> keep(QObject* page, MeasurementRecord record);
    // A kept measurement was corrected: the series shown follows a move.
    void followCorrection(const QUuid& measurement);
    void setSeriesOwner(const std::optional<Athlete>& athlete, const QUuid& measurement);

    AppSettings& m_settings;
    SeriesStore& m_store;
    HistoryController& m_history;
    UserReport& m_report;
    SingleJumpPage& m_singleJump;
    ContactTimePage& m_contact;
    SeriesPage& m_series;
    GraphPage& m_graph;
    // When each measuring page's Start was pressed: the measurement's start time.
    QHash<QObject*, QDateTime> m_started;
    // The athlete chosen when each measuring page's Start was pressed: the
    // measurement is kept for that one, whoever is chosen while it runs.
    QHash<QObject*, std::optional<Athlete>> m_startedFor;
    // The athlete the series in the store belongs to: the one it is measured
    // and kept for, or the one of a series loaded from the history. None for
    // a values file.
    std::optional<Athlete> m_seriesAthlete;
    QUuid m_seriesId; // the series shown as the history keeps it (none: not kept)
    SeriesFacts m_seriesFacts;
};
