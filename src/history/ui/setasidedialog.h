#pragma once

#include "historydatabase.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

// "Zurückgestellte Messungen": the changes the club server refused, with
// the server's reason (date, kind, athlete, reason). "Erneut senden" puts
// the chosen ones (none chosen: all) back in line for the server;
// "Verwerfen…" takes the chosen one out after a question, so that the
// server never gets it.
class SetAsideDialog : public QDialog
{
    Q_OBJECT
public:
    SetAsideDialog(HistoryDatabase& local, QWidget* parent = nullptr);

    // Reads the list again, the chosen rows kept chosen; false when the
    // database could not be read.
    bool reload();

    // Asks before a change is discarded (the question's text); tests replace it.
    std::function<bool(const QString&)> confirmDiscard;
    // Says a failure; tests replace it.
    std::function<void(const QString&)> showError;

    QLabel* LabelHinweis;
    QTableWidget* TabelleZurueckgestellt;
    QPushButton* BtnErneutSenden;
    QPushButton* BtnVerwerfen;
    QPushButton* BtnSchliessen;

signals:
    // Measurements were put back in line: time to send.
    void sentAgain();
    // A change was taken out of the outbox.
    void discarded();

public slots:
    void BtnErneutSendenClick();
    void BtnVerwerfenClick();

private:
    // The operation ids of the rows chosen.
    QList<QUuid> chosenIds() const;
    void enableButtons();

    HistoryDatabase& m_local;
    QList<SetAsideMeasurement> m_items; // as listed, row by row
};
