#pragma once

#include "testdaytable.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// The athletes of a testing day: those of the day's list in its order, with
// or without a try, then every other athlete with a measurement on it,
// ordered as `athletes` is (by name).
QList<Athlete> TestDayAthletes(const QList<Athlete>& athletes,
                               const QList<MeasurementSummary>& measurementsOfTheDay,
                               const QList<QUuid>& dayList = {});

// The day as CSV, one line per try after a header line: athlete, kind,
// fall height in cm (empty unless a drop jump), date and time (local,
// yyyy-MM-dd HH:mm:ss), jumps, contact time and flight time in s with 3
// decimals, height in cm with 1 decimal (a series: its mean contact time
// and mean height), EKA, RSI, "gültig" or "ungültig", and "ja" in
// "Bester" for the best try, and how far the try's least sure time may be
// off in ms ("Unsicherheit_ms", empty: unknown). Written as the history's export is written
// (formula-safe cells, CR LF, UTF-8).
QByteArray TestDayCsvText(const TestDayTable& table);
bool WriteTestDayCsvFile(const TestDayTable& table, const QString& path, QString* errorMessage);

// The team report's content: per discipline a ranking of the best tries.
struct TeamReportSection
{
    QString title;           // the discipline
    QStringList header;      // "Platz", "Athlet", ...
    QList<QStringList> rows; // one per ranked athlete
};

struct TeamReport
{
    QString title; // "Testtag 17.12.2026"
    QList<TeamReportSection> sections;
};

TeamReport BuildTeamReport(const TestDayTable& table, const QDate& day);
