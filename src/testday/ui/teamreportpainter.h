#pragma once

#include "testdayfiles.h"

#include <QString>

class QPagedPaintDevice;

// Draws the team report onto `device` (its page layout set): the title,
// then per discipline its ranking as a table, a new page where one is full;
// every page ends with its number. Returns the number of pages (0 when the
// painter could not start).
int paintTeamReport(const TeamReport& report, QPagedPaintDevice& device);

// Writes the team report as an A4 PDF file, atomically: a failure leaves
// any file at `path` as it was. On failure false and a German message.
bool writeTeamReportPdf(const TeamReport& report, const QString& path, QString* errorMessage);
