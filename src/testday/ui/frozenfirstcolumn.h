#pragma once

#include <QObject>

class QTableView;

// Keeps a table's first column in sight while the table scrolls right: a
// second view of the same model and selection, showing only that column,
// lies over it and scrolls up and down with it. Clicking its header sorts
// the table as the table's own header would.
class FrozenFirstColumn : public QObject
{
    Q_OBJECT
public:
    explicit FrozenFirstColumn(QTableView& table);

    // After the table's columns were made anew: only the first one shows.
    void follow();
    QTableView* view() const { return m_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QTableView& m_table;
    QTableView* m_view;
};
