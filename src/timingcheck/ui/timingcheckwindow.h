#pragma once

#include "timingchecktexts.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class Mat;

// The window "Zeitmessung prüfen": what to do, Start, the progress, then
// the figures and what they mean for a jump. It shows what TimingCheckTexts
// makes of the run and passes the buttons on; closing it while the check
// runs cancels the check.
class TimingCheckWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TimingCheckWindow(Mat& mat, QWidget* parent = nullptr);
    ~TimingCheckWindow() override;

    // How the mat is read now (shown, and kept with the result).
    void setReading(const TimingCheckReading& reading);
    // Asked before a start; false keeps the check from starting (another
    // measurement runs, or the mat is missing: the asker has said why).
    std::function<bool()> mayStart;
    // Options of the next run (tests shorten the pattern).
    void setRunOptions(const TimingCheckRun::Options& options) { m_options = options; }

    bool checking() const;
    const TimingCheckRun* run() const { return m_run.get(); }

    QLabel* LabelAnleitung;
    QProgressBar* ProgressPruefung;
    QLabel* LabelStatus;
    QLabel* LabelVerzoegerung;
    QLabel* LabelStreuung;
    QLabel* LabelStreuungMax;
    QLabel* LabelAufloesung;
    QLabel* LabelAenderungen;
    QLabel* LabelVerpasst;
    QLabel* LabelZusaetzlich;
    QLabel* LabelLesart;
    QLabel* LabelBedeutung;
    QPushButton* BitBtnStart;
    QPushButton* BitBtnAbbrechen;
    QPushButton* BitBtnSchliessen;

public slots:
    void startCheck();
    void cancelCheck();
    // One look at the run (the timer's, while it runs).
    void pollCheck();

signals:
    // Just before the record begins: what closes the loop (the simulated
    // mat's bridged wires) is in place before the first change is seen.
    void checkStarting();
    void checkStarted();
    // The run ended in `state`; with Finished its figures are there.
    void checkEnded(TimingCheckRun::State state);

protected:
    // Every way of closing (button, title bar, Escape) cancels a running check.
    void done(int result) override;

private:
    void showScreen();

    Mat& m_mat;
    TimingCheckReading m_reading;
    TimingCheckRun::Options m_options;
    std::unique_ptr<TimingCheckRun> m_run;
    QTimer* m_timer;
};
