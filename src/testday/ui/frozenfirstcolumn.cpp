/*
 * Keeps a table's first column in view during sideways scrolling by laying a second view over it.
 * Both views share the model and the selection model, while signals pass on scrolling, row heights
 * and the sort indicator. follow() matches hidden columns and row heights, then place() sets the
 * position and size.
 */
#include "frozenfirstcolumn.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

// The table needs its model beforehand: model and selection model are taken over only here, and
// follow() uses the model at once. This object and the view are children of the table and go with
// it.
FrozenFirstColumn::FrozenFirstColumn(QTableView& table)
    : QObject(&table), m_table(table), m_view(new QTableView(&table))
{
    m_view->setObjectName(table.objectName() + QStringLiteral("Namen"));
    m_view->setModel(table.model());
    // Must come after setModel, which gives the view a selection model of its own.
    m_view->setSelectionModel(table.selectionModel());
    m_view->setSelectionBehavior(table.selectionBehavior());
    m_view->setSelectionMode(table.selectionMode());
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table keeps the focus and the keys; this only shows.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setWordWrap(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_table.viewport()->stackUnder(m_view);

    // Connected both ways; this ends by itself because a scroll bar emits nothing when its value
    // stays the same.
    connect(m_table.verticalScrollBar(), &QScrollBar::valueChanged,
            m_view->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged,
            m_table.verticalScrollBar(), &QScrollBar::setValue);
    connect(m_table.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section) {
                if (section == 0)
                    place();
            });
    connect(m_table.verticalHeader(), &QHeaderView::sectionResized, m_view,
            [this](int row, int, int size) { m_view->setRowHeight(row, size); });
    connect(m_table.horizontalHeader(), &QHeaderView::sortIndicatorChanged,
            m_view->horizontalHeader(), &QHeaderView::setSortIndicator);
    m_view->horizontalHeader()->setSortIndicatorShown(true);
    // A click sorts through the table's header, whose signal then updates the indicator here. The
    // first click sorts ascending, the next one descending.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] {
        QHeaderView* header = m_table.horizontalHeader();
        const Qt::SortOrder order =
            header->sortIndicatorSection() == 0 && header->sortIndicatorOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        header->setSortIndicator(0, order);
    });
    m_table.installEventFilter(this);
    follow();
}

void FrozenFirstColumn::follow()
{
    // Columns added later are not hidden until this runs again.
    for (int column = 1; column < m_table.model()->columnCount(); ++column)
        m_view->setColumnHidden(column, true);
    m_view->setColumnHidden(0, false);
    for (int row = 0; row < m_table.model()->rowCount(); ++row)
        m_view->setRowHeight(row, m_table.rowHeight(row));
    place();
}

bool FrozenFirstColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_table && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QObject::eventFilter(watched, event);
}

void FrozenFirstColumn::place()
{
    m_view->setColumnWidth(0, m_table.columnWidth(0));
    const int frame = m_table.frameWidth();
    // Starts right of the row header and inside the frame; the height includes the column header
    // because the view shows its own.
    m_view->setGeometry(frame + m_table.verticalHeader()->width(), frame,
                        m_table.columnWidth(0),
                        m_table.viewport()->height() + m_table.horizontalHeader()->height());
    m_view->setVisible(m_table.model()->columnCount() > 0);
}
