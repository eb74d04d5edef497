/*
 * Stores a rectangular table of texts as a list of rows and reports changes to one optional
 * listener. A changed count or a replaced table is announced before the data moves and again
 * afterwards, while cell edits are reported only once they are done. Bad indexes and negative
 * counts return before the data or the listener is touched, and setting a count to its present
 * value succeeds without a report.
 */
#include "stringgrid.h"

StringGrid::StringGrid(int columnCount, int rowCount)
{
    // Columns first, so that the rows added next are made m_columns wide. A negative count is
    // refused and leaves that dimension at 0.
    setColumnCount(columnCount);
    setRowCount(rowCount);
}

StringGrid::StringGrid(const StringGrid& other) : m_columns(other.m_columns), m_rows(other.m_rows)
{
}

StringGrid& StringGrid::operator=(const StringGrid& other)
{
    assign(other);
    return *this;
}

bool StringGrid::contains(int column, int row) const
{
    return column >= 0 && column < m_columns && row >= 0 && row < m_rows.size();
}

QString StringGrid::cell(int column, int row, bool* ok) const
{
    const bool inside = contains(column, row);
    if (ok)
        *ok = inside;
    return inside ? m_rows[row][column] : QString();
}

bool StringGrid::setCell(int column, int row, const QString& text)
{
    if (!contains(column, row))
        return false;
    m_rows[row][column] = text;
    if (m_listener)
        m_listener->cellChanged(column, row);
    return true;
}

bool StringGrid::setColumnCount(int count)
{
    if (count < 0)
        return false;
    if (count == m_columns)
        return true;
    const int from = m_columns;
    if (m_listener)
        m_listener->columnCountAboutToChange(from, count);
    for (QStringList& cells : m_rows)
        cells.resize(count);
    m_columns = count;
    if (m_listener)
        m_listener->columnCountChanged(from, count);
    return true;
}

bool StringGrid::setRowCount(int count)
{
    if (count < 0)
        return false;
    const int from = int(m_rows.size());
    if (count == from)
        return true;
    if (m_listener)
        m_listener->rowCountAboutToChange(from, count);
    if (count < from) {
        m_rows.resize(count);
    } else {
        m_rows.reserve(count);
        QStringList empty;
        empty.resize(m_columns);
        while (m_rows.size() < count)
            m_rows.append(empty);
    }
    if (m_listener)
        m_listener->rowCountChanged(from, count);
    return true;
}

bool StringGrid::clearColumn(int column)
{
    if (column < 0 || column >= m_columns)
        return false;
    for (QStringList& cells : m_rows)
        cells[column].clear();
    // Reported only after the whole column is empty, so a listener that reads other rows of it
    // meanwhile finds no old text.
    if (m_listener) {
        for (int r = 0; r < m_rows.size(); ++r)
            m_listener->cellChanged(column, r);
    }
    return true;
}

QStringList StringGrid::row(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows[row];
}

void StringGrid::assign(const StringGrid& other)
{
    // Assigning a table to itself ends here, without a reset for the listener.
    if (&other == this)
        return;
    if (m_listener)
        m_listener->aboutToReset();
    m_columns = other.m_columns;
    m_rows = other.m_rows;
    if (m_listener)
        m_listener->reset();
}
