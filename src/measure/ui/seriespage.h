#pragma once

#include "measurementcontrol.h"
#include "seriesmeasurement.h"
#include "stringgrid.h"

#include <QWidget>

#include <functional>

class ColourPanel;
class EventWait;
class GraphChartData;
class Mat;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class MeasurementGate;
class SeriesChartView;
class Stopwatch;
class StringGridModel;
class StringGridView;
class UserReport;
struct AppSettings;
struct SeriesStore;

// The page "Serienmessung": the series table with its file commands, the
// series chart, and Start, Stop and Reset of the series measurement.
class SeriesPage : public QWidget, public MeasurementControl, private SeriesObserver
{
    Q_OBJECT
public:
    SeriesPage(AppSettings& settings, Mat& mat, Stopwatch& stopwatch, EventWait& wait,
               SeriesStore& store, GraphChartData& graph, UserReport& report,
               QWidget* parent = nullptr);
    ~SeriesPage() override;

    // When the main window is shown: the fixed column's width and the header texts.
    void prepareTable();
    void setSeriesStopRequested(bool requested);

    bool isMeasuring() const override;
    void requestStop() override;
    // Start and Reset do nothing, with a message, while another page
    // measures; Reset also while the series runs.
    void setMeasurementGate(const MeasurementGate* gate) { m_gate = gate; }

    // The button that has the focus when the page is shown.
    QPushButton* startButton() const { return m_start; }

    // The table's text, which the file commands read and write.
    StringGrid& table() { return m_table; }
    const StringGrid& table() const { return m_table; }
    SeriesMeasurement& measurement() { return m_series; }
    SeriesChartView* chart() const { return m_chart; }
    // A kept series from the history now fills table and store: "Rohdaten
    // speichern" writes its kept raw changes, timed from `firstContactNs`.
    void keptSeriesShown(const MatRecord& raw, qint64 firstContactNs);
    // Whose series the page shows ("Ergebnisse: name"), beside the buttons;
    // empty for none. Reset clears it with the series.
    void showOwner(const QString& text);
    // The settings' limit of doubtful values changed: the table marks anew.
    void uncertaintyLimitChanged();

    // File dialogs: return the chosen path or an empty text when cancelled.
    // Tests replace them; the default shows the standard dialog with `filter`.
    std::function<QString(const QString& filter)> chooseSaveFileName;
    std::function<QString(const QString& filter)> chooseOpenFileName;
    // Asked before a save replaces a file its dialog did not ask about (the
    // extension rule changed the chosen name); true replaces it.
    std::function<bool(const QString& path)> askReplace;

public slots:
    void BitBtnStartSerieClick();
    void BitBtnStopSerieClick();
    void BitBtnResetSerieClick();
    void MenuItemSaveClick();
    void MenuItemLoadClick();
    void MenuItemSaveCSVClick();
    // The table's context menu, opened from the keyboard.
    void showTableMenuAtCurrentCell();
    void MenuItemSaveRawClick();

signals:
    // A series has ended, its store is closed and the charts are filled.
    void measurementFinished();
    // A series measurement begins; it replaces the series in the store and the table.
    void seriesStarted();
    // A values file has replaced the series in the store and the table.
    void seriesLoaded();
    // The running series shows the mat's state (OnMat at each landing taken)
    // and its status (Started at the first contact, Ended when it is over),
    // as it happens, before the table and charts are filled.
    void matStateShown(MatPanelState state);
    void seriesStatusShown(SeriesObserver::Status status);

private:
    void panelStateChanged(MatPanelState state) override;
    void setStatus(Status status) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void rowAdded(int row) override;
    void refillCharts() override;
    void layoutChildren();
    // Whose raw changes "Rohdaten speichern" writes: those of the series shown.
    enum class RawSource
    {
        Measured,   // the series measured last (none after Reset)
        Kept,       // a series loaded from the history
        ValuesFile, // a values file holds no raw changes
    };
    void setRawSource(RawSource source);
    // The file a save command writes, or empty when cancelled or declined.
    QString confirmedSavePath(const QString& chosen, const QString& extension) const;
    // Asks for the file (filter, extension rule, replace question), then
    // writes it with `write`; a failure is reported.
    void saveAs(const QString& filter, const QString& extension,
                const std::function<bool(const QString& path, QString* error)>& write);

    SeriesStore& m_store;
    GraphChartData& m_graph;
    UserReport& m_report;
    const MeasurementGate* m_gate = nullptr;
    StringGrid m_table;
    StringGridModel* m_model = nullptr;
    StringGridView* m_grid = nullptr;
    SeriesChartView* m_chart = nullptr;
    QProgressBar* m_progress = nullptr;
    ColourPanel* m_panel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLineEdit* m_status = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_reset = nullptr;
    QLabel* m_owner = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_save = nullptr;
    QAction* m_load = nullptr;
    QAction* m_saveCsv = nullptr;
    QAction* m_menuKey = nullptr;
    QAction* m_saveRaw = nullptr;
    RawSource m_rawSource = RawSource::Measured;
    MatRecord m_keptRaw;
    qint64 m_keptFirstContactNs = 0;
    SeriesMeasurement m_series;
};
