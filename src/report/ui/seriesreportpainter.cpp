/*
 * Turns a series report into drawn pages, on a paged device or as a PDF built in memory. Heights
 * are given in millimetres and converted to device pixels. The layout is settled before anything
 * is drawn: the blocks above the table give its top, that gives the rows per block, and
 * paginateRows spreads the rows over the pages. paint then walks these pages in order.
 * firstPageTableTop and drawFirstPageHead add up the same heights separately, so a change to one
 * needs the same change in the other.
 */
#include "seriesreportpainter.h"

#include "atomicfile.h"
#include "serieschartview.h"

#include <QBuffer>
#include <QChart>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The page is laid out in millimetres, so that the layout (and with it the
// page count) does not depend on the device's resolution.
constexpr double TitleMm = 12;
constexpr double FactRowMm = 5.5;
constexpr double HeadingMm = 9;
constexpr double FigureRowMm = 5.5;
constexpr double NoteMm = 12;
// The page layout leaves 175 mm of width; the chart's 660 : 320 shape fills it at about 84.8 mm
// high, so it just fits.
constexpr double ChartMm = 85;
constexpr double GapMm = 4;
constexpr double TableRowMm = 4.6;
// Kept free on every page. The footer's rule lies 4.8 mm above the bottom, which leaves 3.2 mm
// between it and the body.
constexpr double FooterMm = 8;
constexpr double BlockGapMm = 8;
// Page capacity, block width and the drawing loop in paint all follow from this number.
constexpr int TableBlocks = 2;
// Fewer rows than this below the chart: the table starts on the next page.
constexpr int FewestFirstPageRows = 3;

// The chart is laid out at this size in its own units and scaled onto the
// page, so that its texts keep their screen proportions.
const QSizeF ChartLayoutSize(660, 320);

const QColor RuleColour(160, 160, 160);
const QColor HeaderFill(230, 230, 230);

// The drawable area of a device in its own pixels. The sizes are read once in the constructor, so
// page layout and resolution must be set before a Page is made.
class Page
{
public:
    explicit Page(const QPaintDevice& device)
        : m_dpi(device.logicalDpiY()), m_width(device.width()), m_height(device.height())
    {
    }
    // An inch has 25.4 mm: at 600 dpi a row of 5.5 mm is about 129.9 pixels high.
    double mm(double millimetres) const { return millimetres * m_dpi / 25.4; }
    double width() const { return m_width; }
    // The bottom of the content, above the footer.
    double bodyBottom() const { return m_height - mm(FooterMm); }
    double height() const { return m_height; }

private:
    double m_dpi;
    double m_width;
    double m_height;
};

// Sizes are in points, so the text keeps its physical size on every resolution, like the
// millimetre layout around it. The style hint lets Qt choose another sans-serif face when the
// named one is missing.
QFont reportFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The y where the table's heading starts on the first page.
double firstPageTableTop(const SeriesReport& report, const Page& page)
{
    double y = page.mm(TitleMm) + page.mm(FactRowMm) * report.facts.size() + page.mm(GapMm);
    y += page.mm(HeadingMm);
    if (report.statisticsRows.isEmpty())
        y += page.mm(NoteMm);
    else
        y += page.mm(FigureRowMm) * (1 + report.statisticsRows.size());
    // Example with 4 facts and 6 statistics rows: 12 + 22 + 4, then 9 + 38.5, then 4 + 9 + 85 + 4
    // give 187.5 mm.
    y += page.mm(GapMm) + page.mm(HeadingMm) + page.mm(ChartMm) + page.mm(GapMm);
    return y;
}

// `top` is where the block's header row starts, below the heading. Too little room gives 0, not a
// negative count.
int rowsPerBlock(double top, const Page& page)
{
    const double room = page.bodyBottom() - top - page.mm(TableRowMm); // header row
    // A body of exactly 262 mm, less 9 mm of heading and 4.6 mm of header row, leaves 248.4 mm,
    // which is 54 rows. The small addition keeps a rounding error in the division from turning
    // that into 53.
    return std::max(0, int(std::floor(room / page.mm(TableRowMm) + 1e-9)));
}

// Row counts here are for one block; a page takes TableBlocks times as many.
struct TableLayout
{
    double firstTop = 0; // heading of the table on the first page
    int firstBlockRows = 0;
    int blockRows = 0; // on every later page
};

TableLayout tableLayout(const SeriesReport& report, const Page& page)
{
    TableLayout layout;
    layout.firstTop = firstPageTableTop(report, page);
    layout.firstBlockRows = rowsPerBlock(layout.firstTop + page.mm(HeadingMm), page);
    // With 0 here paginateRows puts no rows on the first page, and paint moves the heading to the
    // second page as well.
    if (layout.firstBlockRows < FewestFirstPageRows)
        layout.firstBlockRows = 0;
    // paginateRows needs room for at least one row per page, even where the page is too short for
    // it.
    layout.blockRows = std::max(1, rowsPerBlock(page.mm(HeadingMm), page));
    return layout;
}

// Cells go with widths by index: a row with too few cells leaves the rest blank, and surplus cells
// are not drawn.
void drawCells(QPainter& painter, const QRectF& row, const QList<double>& widths,
               const QStringList& cells, bool firstLeft)
{
    double x = row.left();
    const double pad = row.height() * 0.25;
    for (int c = 0; c < widths.size(); ++c) {
        const QRectF cell(x + pad, row.top(), widths[c] - 2 * pad, row.height());
        const Qt::Alignment align =
            (c == 0 && firstLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        if (c < cells.size())
            painter.drawText(cell, int(align), cells[c]);
        x += widths[c];
    }
}

// A table of rows under a header row with a grey background and thin rules.
double drawTable(QPainter& painter, const QRectF& area, double rowHeight,
                 const QList<double>& fractions, const QStringList& header,
                 const QList<QStringList>& rows, int first, int count, bool firstLeft)
{
    QList<double> widths;
    for (double f : fractions)
        widths.append(area.width() * f);
    // Only the position and width of `area` count. The height grows with the rows, so callers pass
    // 0.
    QRectF row(area.left(), area.top(), area.width(), rowHeight);
    painter.fillRect(row, HeaderFill);
    // The header uses the caller's current font in bold, so the caller must set the font size
    // before the call.
    QFont bold = painter.font();
    bold.setBold(true);
    const QFont normal = painter.font();
    painter.setFont(bold);
    drawCells(painter, row, widths, header, firstLeft);
    painter.setFont(normal);
    // A pen of width 0 draws one device pixel at any scale. Text is drawn with the pen too, hence
    // the change back to black before each row.
    painter.setPen(QPen(RuleColour, 0));
    painter.drawLine(row.bottomLeft(), row.bottomRight());
    for (int r = first; r < first + count; ++r) {
        row.translate(0, rowHeight);
        painter.setPen(Qt::black);
        drawCells(painter, row, widths, rows[r], firstLeft);
        painter.setPen(QPen(RuleColour, 0));
        painter.drawLine(row.bottomLeft(), row.bottomRight());
    }
    painter.setPen(Qt::black);
    return row.bottom();
}

void drawChart(QPainter& painter, const SeriesReport& report, const QRectF& target)
{
    // The series chart as on the series page, with the report's German texts.
    SeriesChartView view;
    // The two lists are paired by index; a missing flight point reads as (0, 0) and is drawn as a
    // flight of 0 s.
    for (qsizetype i = 0; i < report.contactPoints.size(); ++i)
        view.addSeriesPoint(int(report.contactPoints[i].x()), report.contactPoints[i].y(),
                            report.flightPoints.value(i).y());
    view.fillFinished();
    QChart* chart = view.chart();
    chart->setTitle(QStringLiteral("Seriensprünge"));
    view.jumpAxis()->setTitleText(QStringLiteral("Sprung"));
    view.timeAxis()->setTitleText(QStringLiteral("Zeit [s]"));
    chart->setBackgroundVisible(false);
    // On paper a legend names the colours.
    view.contactSeries()->setName(QStringLiteral("Kontaktzeit"));
    view.flightSeries()->setName(QStringLiteral("Flugzeit"));
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The report supplies no height points, so the legend must not name that line.
    for (QLegendMarker* marker : chart->legend()->markers(view.heightSeries()))
        marker->setVisible(false);
    chart->resize(ChartLayoutSize);
    // The view is never shown and no event loop runs in between, so pending layout requests are
    // delivered by hand. Otherwise the chart could be rendered with the geometry from before the
    // resize and the new titles.
    QCoreApplication::sendPostedEvents(chart, QEvent::LayoutRequest);
    chart->layout()->activate();
    chart->scene()->render(&painter, target, QRectF(QPointF(0, 0), ChartLayoutSize),
                           Qt::KeepAspectRatio);
}

// Returns the y below the heading and leaves the bold 12 point font set, so callers choose their
// own font afterwards.
double drawHeading(QPainter& painter, const Page& page, double y, const QString& text)
{
    painter.setFont(reportFont(12, true));
    painter.drawText(QRectF(0, y, page.width(), page.mm(HeadingMm)),
                     int(Qt::AlignLeft | Qt::AlignVCenter), text);
    return y + page.mm(HeadingMm);
}

// Returns the y where the table's heading belongs; it has to equal firstPageTableTop, from which
// the rows were counted.
double drawFirstPageHead(QPainter& painter, const SeriesReport& report, const Page& page)
{
    painter.setFont(reportFont(16, true));
    painter.drawText(QRectF(0, 0, page.width(), page.mm(TitleMm)),
                     int(Qt::AlignLeft | Qt::AlignTop), report.title);
    double y = page.mm(TitleMm);
    painter.setFont(reportFont(10));
    for (const ReportFact& fact : report.facts) {
        const QRectF line(0, y, page.width(), page.mm(FactRowMm));
        painter.drawText(line, int(Qt::AlignLeft | Qt::AlignVCenter),
                         fact.caption + QLatin1Char(':'));
        // Values start 35 mm from the left whatever the caption's length, so they stand in one
        // column.
        painter.drawText(line.adjusted(page.mm(35), 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
                         fact.value);
        y += page.mm(FactRowMm);
    }
    y += page.mm(GapMm);

    y = drawHeading(painter, page, y, QStringLiteral("Kennwerte"));
    painter.setFont(reportFont(10));
    if (report.statisticsRows.isEmpty()) {
        painter.drawText(QRectF(0, y, page.width(), page.mm(NoteMm)),
                         int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
                         report.statisticsNote);
        y += page.mm(NoteMm);
    } else {
        // Of the 150 mm the caption column gets 46.5 mm and each of the three figures 34.5 mm.
        const QRectF area(0, y, page.mm(150), 0);
        drawTable(painter, area, page.mm(FigureRowMm), {0.31, 0.23, 0.23, 0.23},
                  report.statisticsHeader, report.statisticsRows, 0,
                  int(report.statisticsRows.size()), true);
        y += page.mm(FigureRowMm) * (1 + report.statisticsRows.size());
    }
    y += page.mm(GapMm);

    y = drawHeading(painter, page, y, QStringLiteral("Diagramm"));
    drawChart(painter, report, QRectF(0, y, page.width(), page.mm(ChartMm)));
    y += page.mm(ChartMm) + page.mm(GapMm);
    return y;
}

// `pages` is the final total, so the caller must know it before the first page is drawn.
void drawFooter(QPainter& painter, const SeriesReport& report, const Page& page, int number,
                int pages)
{
    painter.setFont(reportFont(8));
    painter.setPen(QPen(RuleColour, 0));
    const double top = page.height() - page.mm(FooterMm) * 0.6;
    painter.drawLine(QPointF(0, top), QPointF(page.width(), top));
    painter.setPen(Qt::black);
    const QRectF line(0, top, page.width(), page.height() - top);
    painter.drawText(line, int(Qt::AlignLeft | Qt::AlignBottom), report.title);
    painter.drawText(line, int(Qt::AlignRight | Qt::AlignBottom),
                     QStringLiteral("Seite %1 von %2").arg(number).arg(pages));
}

} // namespace

// The margins are left, top, right and bottom; they leave about 175 by 270 mm.
QPageLayout seriesReportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 15, 12),
                       QPageLayout::Millimeter);
}

QList<ReportPageRows> SeriesReportPainter::tablePages(const QPagedPaintDevice& device) const
{
    const Page page(device);
    const TableLayout layout = tableLayout(m_report, page);
    // With 13 rows per block on the first page and 54 later, 100 rows fall into 26 and 74.
    return paginateRows(int(m_report.tableRows.size()), layout.firstBlockRows * TableBlocks,
                        layout.blockRows * TableBlocks);
}

namespace {

// Where the table ends on page `p` of `pages`: the lowest of its blocks.
double tableBottom(const QList<ReportPageRows>& pages, int p, const TableLayout& layout,
                   const Page& page, bool tableOnFirstPage)
{
    const double top = p == 0 ? layout.firstTop : 0;
    const ReportPageRows rows = pages[p];
    if (rows.count == 0 && !(p == 0 && tableOnFirstPage))
        return top;
    const int perBlock = p == 0 ? layout.firstBlockRows : layout.blockRows;
    // The left block is filled first and is therefore the lowest. 20 rows at 13 per block stand as
    // 13 and 7, so the table ends after 14 rows, header included.
    return top + page.mm(HeadingMm) + page.mm(TableRowMm) * (1 + std::min(perBlock, rows.count));
}

void drawClosingLines(QPainter& painter, const Page& page, double y, const QStringList& lines)
{
    painter.setFont(reportFont(10));
    for (const QString& text : lines) {
        painter.drawText(QRectF(0, y, page.width(), page.mm(FactRowMm)),
                         int(Qt::AlignLeft | Qt::AlignVCenter), text);
        y += page.mm(FactRowMm);
    }
}

} // namespace

// Returns at least 1 after drawing, since even an empty table has a page; 0 therefore clearly
// means that the painter did not start.
int SeriesReportPainter::paint(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const Page page(device);
    const TableLayout layout = tableLayout(m_report, page);
    QList<ReportPageRows> pages = tablePages(device);
    // A table that does not start on the first page starts on the second.
    const bool tableOnFirstPage = layout.firstBlockRows > 0 || m_report.tableRows.isEmpty();
    const QList<double> columns = {0.13, 0.29, 0.29, 0.29};
    // On the A4 layout this is (175 - 8) / 2 = 83.5 mm.
    const double blockWidth = (page.width() - page.mm(BlockGapMm)) / TableBlocks;
    // The timing check's line follows the table, on a page of its own when
    // the last one is full.
    const int lastPage = int(pages.size()) - 1;
    const double closingTop =
        tableBottom(pages, lastPage, layout, page, tableOnFirstPage) + page.mm(GapMm);
    const QStringList closingLines = m_report.closingLines();
    const bool closingLine = !closingLines.isEmpty();
    // After a completely filled page the gap alone already passes the body's bottom, so the lines
    // move to an extra page, which the page total has to include.
    const bool closingPage =
        closingLine && closingTop + closingLines.size() * page.mm(FactRowMm) > page.bodyBottom();
    const int pageCount = int(pages.size()) + (closingPage ? 1 : 0);

    for (int p = 0; p < pages.size(); ++p) {
        // The device starts with its first page open; a call before page 0 would leave a blank
        // sheet.
        if (p > 0)
            device.newPage();
        double y = 0;
        if (p == 0)
            y = drawFirstPageHead(painter, m_report, page);
        const ReportPageRows rows = pages[p];
        // An empty table still gets its heading and header row on the first page.
        if (rows.count > 0 || (p == 0 && tableOnFirstPage)) {
            const bool firstTablePage = p == 0 || (p == 1 && !tableOnFirstPage);
            y = drawHeading(painter, page, y,
                            firstTablePage ? QStringLiteral("Tabelle (Zeiten in s, Höhen in cm)")
                                           : QStringLiteral("Tabelle (Fortsetzung)"));
            const int perBlock = p == 0 ? layout.firstBlockRows : layout.blockRows;
            painter.setFont(reportFont(9));
            for (int b = 0; b < TableBlocks; ++b) {
                // Rows run down the left block, then the right. For a page with rows 26 to 99 and
                // 54 per block, the left block holds 26 to 79 and the right one the remaining 20.
                const int first = rows.first + b * perBlock;
                const int count = std::min(perBlock, rows.first + rows.count - first);
                // The left block is drawn even without rows, for its header; an empty right block
                // is left out.
                if (count <= 0 && b > 0)
                    break;
                const QRectF area(b * (blockWidth + page.mm(BlockGapMm)), y, blockWidth, 0);
                drawTable(painter, area, page.mm(TableRowMm), columns, m_report.tableHeader,
                          m_report.tableRows, first, std::max(0, count), false);
            }
        }
        if (p == lastPage && closingLine && !closingPage)
            drawClosingLines(painter, page, closingTop, closingLines);
        drawFooter(painter, m_report, page, p + 1, pageCount);
    }
    if (closingPage) {
        device.newPage();
        drawClosingLines(painter, page, 0, closingLines);
        drawFooter(painter, m_report, page, pageCount, pageCount);
    }
    painter.end();
    return pageCount;
}

bool writeSeriesReportPdf(const SeriesReport& report, const QString& path, QString* errorMessage)
{
    // The whole PDF is built in memory, so the file at `path` is not touched when painting fails.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the writer's life before the buffer is read.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(seriesReportPageLayout());
        // A finer resolution changes the precision of the coordinates, not the layout, which is in
        // millimetres.
        writer.setResolution(600);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Plenvik"));
        if (SeriesReportPainter(report).paint(writer) == 0) {
            if (errorMessage)
                *errorMessage = QCoreApplication::translate(
                    "SeriesReport", "Der Bericht konnte nicht erstellt werden.");
            return false;
        }
    }
    return WriteFileAtomically(path, buffer.data(), errorMessage);
}
