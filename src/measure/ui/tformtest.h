#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;
class ColourPanel;
class Mat;

// The mat test window "Mattentest": a panel that is red while the mat is
// pressed and silver otherwise, refreshed ten times a second while shown, and
// a line with the measured read period of the mat's sampling thread (which
// reads at its fastest while the window is shown).
class TFormTest : public QDialog
{
    Q_OBJECT
public:
    explicit TFormTest(Mat& mat, QWidget* parent = nullptr);

    ColourPanel* PanelTest;
    QLabel* LblAbtastung;
    QPushButton* BitBtnTestClose;
    QTimer* Timer1;

public slots:
    void Timer1Timer();
    void BitBtnTestCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing (button, title bar, Escape) ends the same way.
    void done(int result) override;

private:
    void FormCreate();
    void FormShow();
    void stopAndReset();
    void showReadPeriod();

    Mat& m_mat;
    bool m_reading = false;
    bool m_holdingFast = false;
};
