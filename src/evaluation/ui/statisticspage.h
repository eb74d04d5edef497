#pragma once

#include "seriesstatistics.h"
#include "seriesstore.h"

#include <QWidget>

#include <array>

class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QValueAxis;

// The page "Statistik": count, minimum, maximum, mean, standard deviation and
// range of contact time, flight time and height, and one small chart per
// quantity with a bar at the mean and lines one standard deviation below and
// above it. Everything is recomputed when the page is shown with at least
// StatisticsMinJumps jumps; with fewer the page shows its starting texts and
// empty charts, as at program start, never the figures of an older series.
class StatisticsPage : public QWidget
{
    Q_OBJECT

public:
    StatisticsPage(const SeriesStore& store, SeriesStatistics& statistics,
                   QWidget* parent = nullptr);

    // Called by the main window when the page becomes the current page.
    void TabSheetStatistikShow();

private:
    // One quantity: its six value labels and its chart.
    struct Quantity
    {
        std::array<QLabel*, 6> values{};
        QChartView* view = nullptr;
        QChart* chart = nullptr;
        QValueAxis* axisX = nullptr;
        QValueAxis* axisY = nullptr;
        QBarSet* bar = nullptr;
        QLineSeries* lineMin = nullptr;
        QLineSeries* lineMax = nullptr;
        // The value texts and the axis as built, shown again below StatisticsMinJumps.
        std::array<QString, 6> startTexts;
        double startAxisMin = 0;
        double startAxisMax = 0;
        int startTickCount = 0;
        QString startLabelFormat;
    };

    QWidget* makeGroup(const QString& title, QChar suffix, Quantity& q);
    void makeChart(const QString& title, QChar suffix, const QColor& colour, Qt::Alignment axisSide,
                   Quantity& q);
    void showQuantity(Quantity& q, const QuantityStatistics& s, const StatisticsAxis& axis);
    static void rememberStart(Quantity& q);
    static void showStart(Quantity& q);
    static void placeLine(QLineSeries* line, const QValueAxis* axisX, double y);

    const SeriesStore& m_store;
    SeriesStatistics& m_statistics;
    Quantity m_contact;
    Quantity m_flight;
    Quantity m_height;
};
