#pragma once

#include "matpanelstate.h"
#include "seriesmeasurement.h"

#include <QObject>

class ContactTimePage;
class QLabel;
class QStatusBar;
class SeriesPage;
class SingleJumpPage;
class SoundOutput;
struct AppSettings;

// Tells the tones for the athlete what the measuring pages show: a
// measurement waiting, each landing, a series' first contact and its end.
// The settings' section "Klang" is read at each event, so a change in the
// settings dialog counts from the next one. A missing or failing sound
// device is one line in the status bar, never a message box.
class SoundController : public QObject
{
    Q_OBJECT
public:
    SoundController(SingleJumpPage& single, ContactTimePage& contact, SeriesPage& series,
                    const AppSettings& settings, QStatusBar* statusBar, QObject* parent);
    ~SoundController() override;

    SoundOutput& output() { return *m_output; }
    // Why nothing sounds (empty while the output works). The status bar
    // shows it once a measurement would have sounded, while tones are on.
    QString problem() const { return m_problem; }

private:
    bool soundOn();
    void singleJumpState(MatPanelState state);
    void contactState(MatPanelState state);
    void seriesState(MatPanelState state);
    void seriesStatus(SeriesObserver::Status status);
    void showProblem(const QString& text);
    void updateStatusPanel();

    SeriesPage& m_series;
    const AppSettings& m_settings;
    SoundOutput* m_output;
    QLabel* m_statusPanel = nullptr;
    QString m_problem;
    MatPanelState m_singleState = MatPanelState::Idle;
    MatPanelState m_contactState = MatPanelState::Idle;
    MatPanelState m_seriesState = MatPanelState::Idle;
    bool m_seriesSounding = false;
    bool m_toneWanted = false;
};
