#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Told about every change of a StringGrid, before and after, so that a view
// model can forward the changes to its views.
class StringGridListener
{
public:
    virtual ~StringGridListener() = default;
    virtual void cellChanged(int column, int row) = 0;
    // The row or column count is about to change from `from` to `to`.
    virtual void rowCountAboutToChange(int from, int to) = 0;
    virtual void rowCountChanged(int from, int to) = 0;
    virtual void columnCountAboutToChange(int from, int to) = 0;
    virtual void columnCountChanged(int from, int to) = 0;
    // Every cell and both counts are about to be replaced, and have been.
    virtual void aboutToReset() = 0;
    virtual void reset() = 0;
};

// The text of a table of cells, addressed as (column, row) from (0, 0).
// A cell outside the current column and row count can be neither read nor
// written: such an access returns false (or an empty result) and changes
// nothing. Growing the table adds empty cells; shrinking it drops cells.
class StringGrid
{
public:
    StringGrid() = default;
    StringGrid(int columnCount, int rowCount);
    // Copies cells and counts, not the listener.
    StringGrid(const StringGrid& other);
    StringGrid& operator=(const StringGrid& other);

    int columnCount() const { return m_columns; }
    int rowCount() const { return m_rows.size(); }
    bool contains(int column, int row) const;

    // The cell's text; empty and *ok false outside the table.
    QString cell(int column, int row, bool* ok = nullptr) const;
    bool setCell(int column, int row, const QString& text);
    // Negative counts are refused.
    bool setColumnCount(int count);
    bool setRowCount(int count);
    // Empties every cell of one column, the header row included.
    bool clearColumn(int column);
    // One row's cells from column 0 on; empty outside the table.
    QStringList row(int row) const;

    // Takes over cells and counts of `other` in one step (listener kept).
    void assign(const StringGrid& other);

    void setListener(StringGridListener* listener) { m_listener = listener; }

    bool operator==(const StringGrid& other) const
    {
        return m_columns == other.m_columns && m_rows == other.m_rows;
    }

private:
    int m_columns = 0;
    QList<QStringList> m_rows; // each row holds exactly m_columns cells
    StringGridListener* m_listener = nullptr;
};
