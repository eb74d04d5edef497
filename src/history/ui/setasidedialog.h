#pragma once

#include <QDialog>

class HistoryDatabase;
class QLabel;
class QPushButton;
class QTableWidget;

// "Zurückgestellte Messungen": the measurements the club server refused,
// with the server's reason (date, kind, athlete, reason). "Erneut senden"
// puts the chosen ones (none chosen: all) back in line for the server.
class SetAsideDialog : public QDialog
{
    Q_OBJECT
public:
    SetAsideDialog(HistoryDatabase& local, QWidget* parent = nullptr);

    // Reads the list again; false when the database could not be read.
    bool reload();

    QLabel* LabelHinweis;
    QTableWidget* TabelleZurueckgestellt;
    QPushButton* BtnErneutSenden;
    QPushButton* BtnSchliessen;

signals:
    // Measurements were put back in line: time to send.
    void sentAgain();

public slots:
    void BtnErneutSendenClick();

private:
    HistoryDatabase& m_local;
};
