#pragma once

#include "dayfigures.h"
#include "historyrecords.h"

#include <QDialog>
#include <QList>

class HistorySource;
class QChartView;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

// "Kennwerte": the figures of one athlete on one day, read only: the
// drop-jump profile (table and chart), the kinds of jump compared and the
// day's latest series. Each figure's tooltip gives its formula.
class FiguresWindow : public QDialog
{
    Q_OBJECT
public:
    explicit FiguresWindow(QWidget* parent = nullptr);

    // Shows the figures of `athlete` from `source` on the athlete's latest
    // day with measurements (today without any); tries doubtful under
    // `limitUs` count for nothing. False when `source` cannot be read (its
    // lastError() says why); `source` is read again when another day is chosen.
    bool showAthlete(HistorySource& source, const Athlete& athlete, qint32 limitUs);
    // Reads the measurements of the athlete shown again (corrected, or
    // changed on another laptop; `athlete` its data now) and shows the day
    // chosen; false as for showAthlete.
    bool reread(const Athlete& athlete, qint32 limitUs);
    // The athlete shown (none before showAthlete).
    const std::optional<Athlete>& athlete() const { return m_athlete; }
    // Shows `figures` (the window's texts only; tests and showAthlete).
    void showFigures(const DayFigures& figures);
    const DayFigures& figures() const { return m_figures; }

    QLabel* LabelAthlet;
    QDateEdit* DateTag;
    QTableWidget* TabelleDropJump;
    QLabel* LabelOptimaleFallhoehe;
    QChartView* ChartDropJump;
    QLabel* WertExzentrisch;
    QLabel* WertArmschwung;
    QLabel* LabelSerie;
    QLabel* WertLeistung;
    QTableWidget* TabelleFenster;
    QLabel* WertErmuedung;
    QLabel* WertSteifigkeit;
    QPushButton* BtnSchliessen;

signals:
    // Reading another day failed: the source's own German words.
    void readFailed(const QString& text);

private:
    void dayChosen();
    void fillDropJumps();
    void fillSeries();

    HistorySource* m_source = nullptr;
    std::optional<Athlete> m_athlete;
    QList<MeasurementSummary> m_summaries;
    qint32 m_limitUs = 0;
    DayFigures m_figures;
};
