#pragma once

#include "matpanelstate.h"
#include "measurementcontrol.h"
#include "singlejumpmeasurement.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class MeasurementGate;
class ColourPanel;
class Mat;
class Stopwatch;
class EventWait;
class UserReport;
struct AppSettings;

// The page "Einzelmessung": one jump with contact time, flight time, height
// and EKA, and the mat's state in colour while the loop runs.
class SingleJumpPage : public QWidget, public MeasurementControl, private MeasurementObserver
{
    Q_OBJECT
public:
    SingleJumpPage(AppSettings& settings, Mat& mat, Stopwatch& stopwatch, EventWait& wait,
                   UserReport& report, QWidget* parent = nullptr);

    bool isMeasuring() const override { return m_measurement.isRunning(); }
    void requestStop() override { m_measurement.requestStop(); }
    // Start and Reset do nothing, with a message, while another page measures.
    void setMeasurementGate(const MeasurementGate* gate) { m_gate = gate; }

    SingleJumpMeasurement& measurement() { return m_measurement; }

    QGroupBox* GroupBox1;
    ColourPanel* PanelMatteEinzel;
    QLabel* Label6;
    QLabel* Label30;
    QLabel* LblKontaktzeitEinzel;
    QLabel* Label4;
    QLabel* LblFlugzeitEinzel;
    QLabel* Label5;
    QLabel* LblHoeheEinzel;
    QLabel* Label25;
    QLabel* LblEKAEinzel;
    QPushButton* BitBtnStartEinzel;
    QPushButton* BitBtnStopEinzel;
    QPushButton* BitBtnResetEinzel;

public slots:
    void BitBtnStartEinzelClick();
    void BitBtnStopEinzelClick();
    void BitBtnResetEinzelClick();

signals:
    // A measurement has ended and its results are shown.
    void measurementFinished();
    // The loop shows the mat's state: Armed when it starts waiting, OnMat at
    // each landing taken, as it happens.
    void matStateShown(MatPanelState state);

private:
    void panelStateChanged(MatPanelState state) override;

    Mat& m_mat;
    UserReport& m_report;
    const MeasurementGate* m_gate = nullptr;
    SingleJumpMeasurement m_measurement;
};
