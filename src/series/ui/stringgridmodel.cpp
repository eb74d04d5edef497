/*
 * Translates between the grid, which counts its header row and column, and a Qt table model, which
 * does not: model cell (0, 0) is grid cell (1, 1). Reads go straight to the grid, so nothing is
 * cached here. Grid notifications come back as model signals; for a count change, the call before
 * it picks the begin function and notes it in m_pending, and the call after it runs the matching
 * end function.
 */
#include "stringgridmodel.h"

#include <algorithm>
#include <utility>

StringGridModel::StringGridModel(StringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid)
{
    m_grid.setListener(this);
}

StringGridModel::~StringGridModel()
{
    // The grid holds a plain pointer to this model, so it is taken back here. The grid must
    // therefore outlive the model.
    m_grid.setListener(nullptr);
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, hence 0 below a valid parent. The lower bound keeps a grid
    // without any rows at 0 instead of -1.
    return parent.isValid() ? 0 : std::max(0, m_grid.rowCount() - 1);
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, m_grid.columnCount() - 1);
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole))
        return {};
    const QString text = m_grid.cell(index.column() + 1, index.row() + 1);
    // Empty cells are not asked for a note, so they get neither the mark nor a tooltip.
    const CellNote note =
        cellNote && !text.isEmpty() ? cellNote(index.column() + 1, index.row() + 1) : CellNote{};
    if (role == Qt::ToolTipRole)
        return note.toolTip.isEmpty() ? QVariant() : QVariant(note.toolTip);
    return note.doubtful ? QStringLiteral("≈") + text : text;
}

void StringGridModel::notesChanged()
{
    // Without data cells there is no valid index to name as a corner of the range.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    return orientation == Qt::Horizontal ? m_grid.cell(section + 1, 0)
                                         : m_grid.cell(0, section + 1);
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void StringGridModel::cellChanged(int column, int row)
{
    // Row 0 and column 0 are header sections in the model: a change of grid column 3 in row 0 is
    // reported as horizontal section 2.
    if (column == 0 && row == 0)
        emit cornerTextChanged();
    else if (row == 0)
        emit headerDataChanged(Qt::Horizontal, column - 1, column - 1);
    else if (column == 0)
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    else
        emit dataChanged(index(row - 1, column - 1), index(row - 1, column - 1),
                         {Qt::DisplayRole, Qt::ToolTipRole});
}

// The grid's counts include the header row and column; the model's do not.
void StringGridModel::rowCountAboutToChange(int from, int to)
{
    // Growing the grid from 5 to 8 rows gives before 4 and after 7, so model rows 4 to 6 are
    // inserted; shrinking it back removes the same rows.
    const int before = std::max(0, from - 1);
    const int after = std::max(0, to - 1);
    if (after > before) {
        m_pending = Pending::Insert;
        beginInsertRows(QModelIndex(), before, after - 1);
    } else if (after < before) {
        m_pending = Pending::Remove;
        beginRemoveRows(QModelIndex(), after, before - 1);
    } else {
        // Only the header row appears or goes.
        m_pending = Pending::Reset;
        // Going from 0 to 1 grid rows leaves the model at 0 rows, which gives no range to insert,
        // yet the headers change.
        beginResetModel();
    }
}

void StringGridModel::rowCountChanged(int, int)
{
    // The state is cleared before the end call emits its signals, so the next change starts from
    // None.
    switch (std::exchange(m_pending, Pending::None)) {
    case Pending::Insert:
        endInsertRows();
        break;
    case Pending::Remove:
        endRemoveRows();
        break;
    case Pending::Reset:
        endResetModel();
        // A model reset says nothing about the corner, whose text may have come or gone with the
        // header row.
        emit cornerTextChanged();
        break;
    case Pending::None:
        break;
    }
}

void StringGridModel::columnCountAboutToChange(int from, int to)
{
    const int before = std::max(0, from - 1);
    const int after = std::max(0, to - 1);
    if (after > before) {
        m_pending = Pending::Insert;
        beginInsertColumns(QModelIndex(), before, after - 1);
    } else if (after < before) {
        m_pending = Pending::Remove;
        beginRemoveColumns(QModelIndex(), after, before - 1);
    } else {
        m_pending = Pending::Reset;
        beginResetModel();
    }
}

void StringGridModel::columnCountChanged(int, int)
{
    switch (std::exchange(m_pending, Pending::None)) {
    case Pending::Insert:
        endInsertColumns();
        break;
    case Pending::Remove:
        endRemoveColumns();
        break;
    case Pending::Reset:
        endResetModel();
        emit cornerTextChanged();
        break;
    case Pending::None:
        break;
    }
}

void StringGridModel::aboutToReset()
{
    beginResetModel();
}

void StringGridModel::reset()
{
    endResetModel();
    emit cornerTextChanged();
}
