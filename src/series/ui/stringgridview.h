#pragma once

#include <QTableView>

class StringGridModel;
class QWidget;

// A string grid: a table whose first row and first column stay in place as
// headers (the model's header data), with the top-left cell shown in the
// corner. Not editable, range selection, smooth vertical scrolling only.
class StringGridView : public QTableView
{
    Q_OBJECT
public:
    explicit StringGridView(QWidget* parent = nullptr);

    void setGridModel(StringGridModel* model);
    // Width of the fixed first column.
    void setFixedColumnWidth(int width);
    QString cornerText() const;

protected:
    void updateGeometries() override;

private:
    StringGridModel* m_gridModel = nullptr;
    QWidget* m_corner = nullptr;
};
