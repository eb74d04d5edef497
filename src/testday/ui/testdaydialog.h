#pragma once

#include "historyrecords.h"
#include "testdayplan.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QSpinBox;

// "Testtag": the athletes of the day (ticked) and their order, the tries
// per kind of jump, the order of turns and whether the next athlete is
// chosen after each kept try.
class TestDayDialog : public QDialog
{
    Q_OBJECT
public:
    TestDayDialog(const QList<Athlete>& athletes, const TestDayPlan& plan,
                  QWidget* parent = nullptr);

    // The plan as set in the dialog (its start time as given).
    TestDayPlan plan() const;

    QListWidget* athleteList;
    QPushButton* up;
    QPushButton* down;
    QMap<TestDayKind, QSpinBox*> tries;
    QComboBox* order;
    QCheckBox* chooseNext;

private:
    void move(int step);

    TestDayPlan m_plan;
};
