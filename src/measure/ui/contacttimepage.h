#pragma once

#include "contacttimemeasurement.h"
#include "matpanelstate.h"
#include "measurementcontrol.h"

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

// The page "Kontaktzeit": the duration of one contact, with the mat's state
// in colour while the loop runs.
class ContactTimePage : public QWidget, public MeasurementControl, private MeasurementObserver
{
    Q_OBJECT
public:
    ContactTimePage(AppSettings& settings, Mat& mat, Stopwatch& stopwatch, EventWait& wait,
                    UserReport& report, QWidget* parent = nullptr);

    bool isMeasuring() const override { return m_measurement.isRunning(); }
    void requestStop() override { m_measurement.requestStop(); }
    // Start and Reset do nothing, with a message, while another page measures.
    void setMeasurementGate(const MeasurementGate* gate) { m_gate = gate; }

    ContactTimeMeasurement& measurement() { return m_measurement; }

    QGroupBox* GroupBox6;
    ColourPanel* PanelMatteKontakt;
    QLabel* Label28;
    QLabel* Label29;
    QLabel* LblKontaktzeitKontakt;
    QPushButton* BitBtnStartKontakt;
    QPushButton* BitBtnStopKontakt;
    QPushButton* BitBtnResetKontakt;

public slots:
    void BitBtnStartKontaktClick();
    void BitBtnStopKontaktClick();
    void BitBtnResetKontaktClick();

signals:
    // A measurement has ended and its result is shown.
    void measurementFinished();
    // The loop shows the mat's state: Armed when it starts waiting, OnMat at
    // each landing taken, as it happens.
    void matStateShown(MatPanelState state);

private:
    void panelStateChanged(MatPanelState state) override;

    const AppSettings& m_settings;
    Mat& m_mat;
    UserReport& m_report;
    const MeasurementGate* m_gate = nullptr;
    ContactTimeMeasurement m_measurement;
};
