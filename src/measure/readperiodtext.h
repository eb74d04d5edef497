#pragma once

#include <QString>

struct ReadPeriodFigures;
struct AdapterClockFigures;

// The mat test window's line on the timing of adapter and computer, e.g.
// "Abtastung: 0,13 ms (99 %: 0,90 ms)": the mean period between two reads of
// the sampling thread and its 99th percentile, in the locale's notation.
QString readPeriodText(const ReadPeriodFigures& figures);
// The line while there are no figures (no sampling thread, or no reads yet).
QString readPeriodUnknownText();
// The line when the adapter samples the mat on its own clock, e.g.
// "Abtastung im Adapter: 10 000 Hz (gemessen 10 003 Hz, ±0,11 ms)": the rate
// set, the rate its clock was measured at, and the uncertainty of a time.
QString adapterClockText(const AdapterClockFigures& figures);
