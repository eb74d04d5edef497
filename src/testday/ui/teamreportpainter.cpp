/*
 * Lays a team report out page by page on a paged device and puts the same drawing into a PDF file.
 * The layout hangs on one cursor, y, counted in device units from the top of the page: a block is
 * drawn at y and then moves it down, and one that would cross the bottom limit first closes the
 * page. The PDF is built in memory and goes to its path in one last step, so a failed drawing
 * leaves the target file alone.
 */
#include "teamreportpainter.h"

#include "atomicfile.h"
#include "seriesreportpainter.h"

#include <QBuffer>
#include <iterator>
#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

// The widths of the ranking's columns in parts of the page's width.
constexpr double ColumnShare[] = {0.07, 0.29, 0.14, 0.12, 0.14, 0.10, 0.14};

} // namespace

int paintTeamReport(const TeamReport& report, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const double dpi = device.logicalDpiY();
    // At 600 dpi a row of 6.5 mm comes to 6.5 * 600 / 25.4, about 153.5 units.
    auto mm = [dpi](double millimetres) { return millimetres * dpi / 25.4; };
    const double width = device.width();
    // Rows end 12 mm above the foot; the footer takes the lowest 8 mm, so 4 mm stay between them.
    const double bottom = device.height() - mm(12);
    const double rowHeight = mm(6.5);
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(9.5);
    QFont bold = body;
    bold.setBold(true);
    QFont title = body;
    title.setPointSizeF(16);
    title.setBold(true);

    int page = 1;
    double y = 0;
    auto footer = [&] {
        painter.setFont(body);
        painter.drawText(QRectF(0, device.height() - mm(8), width, mm(8)),
                         Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Seite %1").arg(page));
    };
    // The footer goes first: it belongs to the page being left and must carry that page's number,
    // before the count goes up.
    auto newPage = [&] {
        footer();
        device.newPage();
        ++page;
        y = 0;
    };
    // Header cells take two lines where their words need them.
    auto drawRow = [&](const QStringList& cells, const QFont& font, int lines) {
        painter.setFont(font);
        double x = 0;
        // The shares add up to 1, so seven cells fill the width; cells past the seventh are not
        // drawn.
        for (int c = 0; c < cells.size() && c < int(std::size(ColumnShare)); ++c) {
            const double w = ColumnShare[c] * width;
            const int align = (c == 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter |
                              Qt::TextWordWrap;
            painter.drawText(QRectF(x + mm(1), y, w - mm(2), rowHeight * lines), align, cells[c]);
            x += w;
        }
        y += rowHeight * lines;
    };

    painter.setFont(title);
    painter.drawText(QRectF(0, y, width, mm(12)), Qt::AlignLeft | Qt::AlignVCenter, report.title);
    y += mm(16);
    // The 10 mm and four rows asked for below hold the heading, the header's two lines and two
    // body rows.
    for (const TeamReportSection& section : report.sections) {
        // A heading is never left alone at the foot of a page.
        if (y + mm(10) + 4 * rowHeight > bottom)
            newPage();
        QFont heading = bold;
        heading.setPointSizeF(12);
        painter.setFont(heading);
        painter.drawText(QRectF(0, y, width, mm(9)), Qt::AlignLeft | Qt::AlignVCenter,
                         section.title);
        y += mm(10);
        drawRow(section.header, bold, 2);
        painter.drawLine(QPointF(0, y), QPointF(width, y));
        for (const QStringList& row : section.rows) {
            if (y + rowHeight > bottom) {
                newPage();
                drawRow(section.header, bold, 2);
                painter.drawLine(QPointF(0, y), QPointF(width, y));
            }
            drawRow(row, body, 1);
        }
        y += mm(6);
    }
    footer();
    painter.end();
    return page;
}

bool writeTeamReportPdf(const TeamReport& report, const QString& path, QString* errorMessage)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives only in this block, so it is done with the buffer before its data is
        // read. Layout and resolution come before the painting, which takes its measures once at
        // the start.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(seriesReportPageLayout());
        writer.setResolution(600);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Plenvik"));
        if (paintTeamReport(report, writer) == 0) {
            if (errorMessage)
                *errorMessage = QCoreApplication::translate(
                    "TeamReport", "Der Teambericht konnte nicht erstellt werden.");
            return false;
        }
    }
    return WriteFileAtomically(path, buffer.data(), errorMessage);
}
