#pragma once

#include "historyrecords.h"

#include <QDialog>
#include <QSet>

#include <functional>

class HistorySource;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QValueAxis;

// "Verlauf": the athletes on the left; the chosen athlete's measurements in
// a table (date, kind, kind of jump, jumps, best and mean height, mean
// contact time in ms, EKA, RSI; invalid ones struck through)
// and a chart of best and mean height over the dates. A past series can be
// put back on the series page; chosen measurements can be deleted and
// exported as CSV, one line per jump.
class HistoryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HistoryWindow(QWidget* parent = nullptr);

    // `shown` is where the history is read from (the club server when it
    // answers, otherwise the laptop); `local` is the laptop's database,
    // from which a deleted measurement goes as well. `sourceText` says which.
    void setDatabases(HistorySource* shown, HistorySource* local, const QString& sourceText);
    // While the server is asked: a busy bar, everything but "Schließen"
    // disabled; closing the window then ends the wait.
    void setWaiting(bool waiting);
    void done(int result) override;
    // Fills the athlete list and shows `athlete` (null: the measurements
    // without athlete). False when the database could not be read.
    bool reload(const QUuid& athlete);
    // Reads the shown athlete's measurements again, keeping `measurement` chosen.
    void reloadKeeping(const QUuid& measurement);
    // Reads the list and the shown athlete again (changed on another
    // laptop), the one measurement chosen staying chosen; only when shown.
    void reloadFollowing();
    // The next reload chooses `measurement` in the table.
    void chooseOnReload(const QUuid& measurement) { m_chooseOnReload = measurement; }
    // Values less sure than this (µs) are marked "≈"; doubtful tries count
    // for nothing in the chart.
    qint32 uncertaintyLimitUs = 1000;
    // The athlete shown (null: the measurements without athlete).
    const QUuid& shownAthlete() const { return m_athlete; }
    // The measurements in the table, oldest first.
    const QList<MeasurementSummary>& shownMeasurements() const { return m_summaries; }

    // Seams for tests: the question before deleting, the CSV file's name
    // (empty: cancelled) and the error box.
    std::function<bool(const QString&)> confirm;
    std::function<QString()> chooseSaveFileName;
    // Asked before the export replaces a file its dialog did not ask about
    // (the extension rule changed the chosen name); true replaces it.
    std::function<bool(const QString& path)> askReplace;
    std::function<void(const QString&)> showError;
    // Deletes one measurement for good; when set, it replaces deleting in
    // the shown and the local database (a club server gets the deletion
    // from the laptop's outbox, and the window no longer shows it).
    std::function<bool(const QUuid&, QString* error)> deleteMeasurement;

    QLabel* LabelQuelle;
    QProgressBar* BusyServer;
    QListWidget* ListAthleten;
    QTableWidget* TabelleMessungen;
    QChartView* ChartVerlauf;
    QPushButton* BtnInSerieLaden;
    QPushButton* BtnLoeschen;
    QPushButton* BtnExportieren;
    QPushButton* BtnUngueltig;
    QPushButton* BtnAthletAendern;
    QPushButton* BtnNeuAuswerten;
    QPushButton* BtnSchliessen;

signals:
    // "In Serie laden": the chosen series, to be shown on the series page,
    // and the name of its athlete (empty without one).
    void loadSeries(const MeasurementRecord& series, const QString& athleteName);
    // Corrections of the chosen measurement, asked for.
    void invalidRequested(const QUuid& measurement, bool invalid);
    void moveRequested(const QUuid& measurement);
    void reevaluateRequested(const QUuid& measurement);

public slots:
    void BtnInSerieLadenClick();
    void BtnLoeschenClick();
    void BtnExportierenClick();

private:
    void showAthlete(int row);
    void fillTable();
    // "≈" and why on the doubtful values of table row `row`.
    void markDoubtful(int row, const MeasurementSummary& m);
    void fillChart();
    void updateButtons();
    QList<QUuid> selectedIds() const;
    const MeasurementSummary* singleChosen() const;
    void choose(const QUuid& measurement);
    QString athleteName(const QUuid& id) const;
    // Says a failure, unless the window was closed while it waited.
    void sayError(const QString& text);

    HistorySource* m_shown = nullptr;
    HistorySource* m_local = nullptr;
    bool m_waiting = false;
    bool m_closedWhileWaiting = false;
    QList<Athlete> m_athletes; // row 0 of the list is "without athlete"
    QUuid m_athlete;
    QUuid m_chooseOnReload;
    QList<MeasurementSummary> m_summaries;
    QSet<QUuid> m_deleted; // deleted in this opening, maybe not on the server yet
    QChart* m_chart = nullptr;
    QLineSeries* m_best = nullptr;
    QLineSeries* m_mean = nullptr;
    QDateTimeAxis* m_dates = nullptr;
    QValueAxis* m_heights = nullptr;
};
