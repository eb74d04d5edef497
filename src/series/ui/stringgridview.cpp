/*
 * Builds a read-only table view with fixed headers and fills the spot where they meet with a small
 * widget painted in header style. The corner text comes from the model, once when the model is set
 * and again whenever it signals a change. The corner lies outside the view's own layout, so
 * updateGeometries places it anew each time the view arranges its headers.
 */
#include "stringgridview.h"

#include "stringgridmodel.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {

// The fixed first column: its width is set, so the table need not measure
// every row's number for a size hint (it asks at each layout, which grows
// with the rows of a long series).
class FixedColumnHeader : public QHeaderView
{
public:
    explicit FixedColumnHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    // Hands back the present width, so the one fixed by setFixedColumnWidth survives each layout.
    QSize sizeHint() const override { return QSize(width(), defaultSectionSize()); }
};

// The top-left fixed cell, painted like a header section.
class CornerCell : public QWidget
{
public:
    explicit CornerCell(QWidget* parent) : QWidget(parent) {}
    void setText(const QString& text)
    {
        m_text = text;
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = rect();
        option.text = m_text;
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::OnlyOneSection;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }

private:
    QString m_text;
};

} // namespace

StringGridView::StringGridView(QWidget* parent) : QTableView(parent)
{
    // Created before the setters below, since a layout they trigger places the corner. The casts
    // to CornerCell elsewhere rely on this being the only assignment.
    m_corner = new CornerCell(this);
    setVerticalHeader(new FixedColumnHeader(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(true);
    setWordWrap(false);
    // The built-in select-all button would occupy the same spot as the corner cell.
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Text height plus 6 pixels: a font 16 pixels high gives rows of 22. As the minimum is the
    // same, rows cannot become lower than that.
    const int rowHeight = fontMetrics().height() + 6;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
}

void StringGridView::setGridModel(StringGridModel* model)
{
    m_gridModel = model;
    setModel(model);
    // The signal carries no text, so the handler asks the model for it. The direct call below
    // fetches what the corner held before the connection existed.
    connect(model, &StringGridModel::cornerTextChanged, this,
            [this] { static_cast<CornerCell*>(m_corner)->setText(m_gridModel->cornerText()); });
    static_cast<CornerCell*>(m_corner)->setText(model->cornerText());
}

void StringGridView::setFixedColumnWidth(int width)
{
    verticalHeader()->setFixedWidth(width);
    updateGeometries();
}

QString StringGridView::cornerText() const
{
    return static_cast<CornerCell*>(m_corner)->text();
}

void StringGridView::updateGeometries()
{
    // The base class goes first because it sets the viewport and header geometry read below.
    QTableView::updateGeometries();
    if (!m_corner)
        return;
    // The corner spans the vertical header's width and the horizontal header's height.
    const QRect viewportRect = viewport()->geometry();
    // With the viewport at (61, 25) and headers 60 wide and 24 high, the corner starts at (1, 1),
    // inside the frame.
    m_corner->setGeometry(viewportRect.left() - verticalHeader()->width(),
                          viewportRect.top() - horizontalHeader()->height(),
                          verticalHeader()->width(), horizontalHeader()->height());
    m_corner->setVisible(!horizontalHeader()->isHidden() && !verticalHeader()->isHidden());
    // The vertical header is a later sibling and would otherwise be stacked above the corner.
    m_corner->raise();
}
