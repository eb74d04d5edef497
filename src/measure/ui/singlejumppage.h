#pragma once

#include "matpanelstate.h"
#include "measurementcontrol.h"
#include "singlejumpmeasurement.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QPushButton;
class MeasurementGate;
class ColourPanel;
class Mat;
class Stopwatch;
class EventWait;
class UserReport;
struct AppSettings;

// The page "Einzelmessung": one jump with contact time, flight time, height
// and EKA, and the mat's state in colour while the loop runs. The kind of
// jump is chosen before Start; a drop jump has its fall height and shows
// RSI as well, a jump from standing shows no contact time and no EKA.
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
    // The kind chosen and, for a drop jump, its fall height in cm (else 0).
    JumpKind jumpKind() const;
    int fallHeightCm() const;
    // The try about to be made of the chosen kind ("Versuch 2 von 3"), or
    // that all `of` tries are made; 0 hides the text. `nextAthlete`: the
    // athlete it is for, named when the results shown are someone else's.
    void setTry(int number, int of, const QString& nextAthlete = QString());
    // The try just made was less sure than the settings allow (`uncertainty`
    // as "±100,5 ms"): it does not count, and the page asks for it again
    // (after setTry(), whose try it stays).
    void askToRepeat(const QString& uncertainty);
    // That try as text ("Versuch 2 von 3"), without the athlete; empty when none is shown.
    const QString& tryText() const { return m_tryText; }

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
    QLabel* LabelRSI;
    QLabel* LblRSIEinzel;
    QLabel* LabelVersuch;
    QPushButton* BitBtnStartEinzel;
    QPushButton* BitBtnStopEinzel;
    QPushButton* BitBtnResetEinzel;
    QComboBox* ComboSprungart;
    QSpinBox* SpinFallhoehe;

public slots:
    void BitBtnStartEinzelClick();
    void BitBtnStopEinzelClick();
    void BitBtnResetEinzelClick();

signals:
    // A measurement has ended and its results are shown.
    void measurementFinished();
    // Another kind of jump was chosen.
    void jumpKindChanged();
    // The loop shows the mat's state: Armed when it starts waiting, OnMat at
    // each landing taken, as it happens.
    void matStateShown(MatPanelState state);

private:
    void panelStateChanged(MatPanelState state) override;
    void showKind();
    void clearValues();

    const AppSettings& m_settings;
    Mat& m_mat;
    UserReport& m_report;
    const MeasurementGate* m_gate = nullptr;
    SingleJumpMeasurement m_measurement;
    QString m_tryText;
};
