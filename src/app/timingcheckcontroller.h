#pragma once

#include "measurementcontrol.h"
#include "seriesreport.h"
#include "timingcertificates.h"
#include "timingcheckrun.h"
#include "timingchecktexts.h"

#include <QCoreApplication>
#include <QObject>

#include <functional>
#include <optional>

class HistoryController;
class MatAccess;
class MeasurementGate;
class TimingCheckWindow;
class UserReport;
class QWidget;

// "Messung" → "Zeitmessung prüfen…": opens the window when no measurement
// runs and the mat is there, counts as the running measurement while the
// check runs (so the pages refuse theirs), and keeps each finished check as
// a certificate in the laptop's history.
class TimingCheckController : public QObject, public MeasurementControl
{
    Q_OBJECT
public:
    TimingCheckController(MatAccess& mat, HistoryController& history, UserReport& report,
                          QWidget* window);
    ~TimingCheckController() override;

    // From the menu: refused while `gate` names a running measurement.
    void open(const MeasurementGate& gate);
    TimingCheckWindow* window() const { return m_window; }

    bool isMeasuring() const override;
    void requestStop() override;

    // The simulated mat bridges its wires for the check (unset for a real one).
    std::function<void(bool bridged)> bridgeWires;

    // The certificate a finished run makes (public for the command line).
    static TimingCertificate certificateOf(const TimingFigures& figures,
                                           const TimingCheckReading& reading, const QString& serial,
                                           const QString& chipType);
    // The newest check of the open mat's adapter, for the series report.
    std::optional<SeriesReportInput::TimingCheck> latestForReport();

signals:
    // A check started or ended (the main window handles what waited for it).
    void checkEnded();

private:
    void keep(TimingCheckRun::State state);
    TimingCheckReading reading() const;

    MatAccess& m_mat;
    HistoryController& m_history;
    UserReport& m_report;
    TimingCheckWindow* m_window;
};
