#pragma once

#include "stringgrid.h"

#include <QAbstractTableModel>

#include <functional>

// What a cell of the grid says beyond its text: a doubtful value is shown
// with "≈" before it, and the tooltip says how sure it is.
struct CellNote
{
    bool doubtful = false;
    QString toolTip;
};

// Shows a StringGrid in a table view: the grid's row 0 becomes the
// horizontal header, its column 0 the vertical header, and cell (0, 0) the
// corner (cornerText). Read-only; follows every change of the grid.
class StringGridModel : public QAbstractTableModel, private StringGridListener
{
    Q_OBJECT
public:
    explicit StringGridModel(StringGrid& grid, QObject* parent = nullptr);
    ~StringGridModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString cornerText() const { return m_grid.cell(0, 0); }

    // The note of a cell (grid column and row, from 1); the grid's own
    // texts, which the files take, never change for it.
    std::function<CellNote(int column, int row)> cellNote;
    // The notes may have changed (another limit): every cell is shown anew.
    void notesChanged();

signals:
    void cornerTextChanged();

private:
    void cellChanged(int column, int row) override;
    void rowCountAboutToChange(int from, int to) override;
    void rowCountChanged(int from, int to) override;
    void columnCountAboutToChange(int from, int to) override;
    void columnCountChanged(int from, int to) override;
    void aboutToReset() override;
    void reset() override;

    StringGrid& m_grid;
    enum class Pending
    {
        None,
        Insert,
        Remove,
        Reset
    };
    Pending m_pending = Pending::None;
};
