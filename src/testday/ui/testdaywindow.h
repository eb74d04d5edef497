#pragma once

#include "testdaytable.h"

#include <QDate>
#include <QDialog>

#include <functional>

class FrozenFirstColumn;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

// "Testtag": the team's table of one day, one row per athlete, per kind of
// jump the tries, the best (marked) and the mean, RSI for drop jumps (with
// the best try's height and contact time) and series; the first click on a
// column sorts the best first; the names stay in sight when scrolling right. Below, the tries of the athlete chosen
// above, one row per try; a try's row opens it. Corrections and the day's
// files are asked for through signals and seams.
class TestDayWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TestDayWindow(QWidget* parent = nullptr);

    // Shows `table` for `day`, keeping the chosen athlete and try where they are still there.
    void setTable(const TestDayTable& table, const QDate& day);
    const TestDayTable& table() const { return m_table; }
    QDate day() const;
    // The try chosen below (null: none).
    QUuid chosenTry() const;
    // Chooses the row of `athlete` above (and with it its tries below).
    void chooseAthlete(const QUuid& athlete);

    // Seams for tests: the file names asked for (empty: cancelled).
    std::function<QString()> chooseCsvFileName;
    std::function<QString()> choosePdfFileName;
    // Asked before replacing a file its dialog did not ask about.
    std::function<bool(const QString& path)> askReplace;
    std::function<void(const QString&)> showError;

    QDateEdit* DateTag;
    QLabel* LabelHinweis;
    QTableWidget* TabelleTeam;
    QTableWidget* TabelleVersuche;
    QPushButton* BtnOeffnen;
    QPushButton* BtnUngueltig;
    QPushButton* BtnAthletAendern;
    QPushButton* BtnNeuAuswerten;
    QPushButton* BtnCsv;
    QPushButton* BtnPdf;
    QPushButton* BtnSchliessen;
    // A try's context menu (right click, Menu key or Shift+F10): the
    // corrections of the buttons below, with the same letters, and then
    // the reason of an invalid try.
    QMenu* MenuVersuch;

signals:
    // Another day was chosen: the table for it is wanted.
    void dayChosen(const QDate& day);
    void openRequested(const QUuid& measurement);
    void invalidRequested(const QUuid& measurement, bool invalid);
    // The reason of an invalid try is to be asked for.
    void reasonRequested(const QUuid& measurement);
    void moveRequested(const QUuid& measurement);
    void reevaluateRequested(const QUuid& measurement);

public slots:
    void BtnCsvClick();
    void BtnPdfClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showTryMenu(const QPoint& at);
    void fillTeam();
    void fillTries();
    void updateButtons();
    const MeasurementSummary* chosenSummary() const;

    TestDayTable m_table;
    FrozenFirstColumn* m_frozenAthletes = nullptr;
};
