#pragma once

#include <QString>
#include <QtGlobal>

class QLabel;
struct AppSettings;
struct CellNote;
struct SeriesStore;

// How the pages show how sure a timed value is: a doubtful value (less sure
// than the settings' limit) gets "≈" before its text, and every value whose
// uncertainty is known says it in its tooltip.

// Why the values of this laptop may be late: the computer's pauses between
// reads of the modem status, or the clock of the adapter that samples.
QString UncertaintyCause(const AppSettings& settings);
// "±100,5 ms, Lesepause des Rechners" for a doubtful value, "±0,05 ms"
// for a sure one, empty when unknown.
QString TimedValueToolTip(qint64 uncertaintyNs, const AppSettings& settings);
// Shows `text` in `label`, marked and explained as above.
void ShowTimedValue(QLabel* label, const QString& text, qint64 uncertaintyNs,
                    const AppSettings& settings);
// The same for a height from a flight time of `flightSeconds`: its tooltip
// gives the height's own uncertainty and the flight time's.
void ShowHeightValue(QLabel* label, const QString& text, double flightSeconds,
                     qint64 flightUncertaintyNs, const AppSettings& settings);
// The height's tooltip as above ("±0,4 cm (Flugzeit ±0,50 ms)"); empty when unknown.
QString HeightToolTip(double flightSeconds, qint64 flightUncertaintyNs,
                      const AppSettings& settings);
// The note of a cell of the series table (column 1 contact, 2 flight,
// 3 height of jump `row`).
CellNote SeriesCellNote(const SeriesStore& store, int column, int row, const AppSettings& settings);
