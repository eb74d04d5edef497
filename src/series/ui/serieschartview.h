#pragma once

#include "seriestable.h"

#include <QChartView>
#include <QList>
#include <QPointF>

class QChart;
class QLineSeries;
class QValueAxis;

// The series chart: contact and flight times of the current series over the
// jump number (the height line stays empty).
class SeriesChartView : public QChartView, public SeriesChartData
{
    Q_OBJECT
public:
    explicit SeriesChartView(QWidget* parent = nullptr);

    void ClearChartSerie() override;
    void addSeriesPoint(int jump, double contact, double flight) override;
    void fillFinished() override;

    QLineSeries* contactSeries() const { return m_contact; }
    QLineSeries* flightSeries() const { return m_flight; }
    QLineSeries* heightSeries() const { return m_height; }
    QValueAxis* jumpAxis() const { return m_axisX; }
    QValueAxis* timeAxis() const { return m_axisY; }

private:
    // Axis ranges that take in `points`.
    void rescale(const QList<QPointF>& points);

    QChart* m_chart = nullptr;
    QLineSeries* m_contact = nullptr;
    QLineSeries* m_flight = nullptr;
    QLineSeries* m_height = nullptr;
    QValueAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    QList<QPointF> m_pendingContact;
    QList<QPointF> m_pendingFlight;
    bool m_rescalePending = false;
};
