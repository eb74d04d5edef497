#pragma once

#include <QString>
#include <QtGlobal>

class QLocale;

// How sure a timed value is. A contact or flight time is bounded by two
// changes of the mat, each seen some time after it happened (how long the
// read before had not seen it yet, or one sample period and the clock's
// scatter in the adapter): the value may be off by the sum of the two.
// Uncertainties are in ns; a negative one is unknown (values kept before
// they were noted, or loaded from a file), shown and counted as before.

// The uncertainty of the height (cm) of a flight of `flightSeconds` that may
// be off by `flightUncertaintyNs`: h = t² · 981 / 8, so dh = 2 · h · dt / t.
// Negative when unknown.
double HeightUncertaintyCm(double flightSeconds, qint64 flightUncertaintyNs);

// A value is doubtful when its uncertainty is known and above `limitUs`.
bool IsDoubtful(qint64 uncertaintyNs, qint32 limitUs);

// "±100,5 ms", "±0,12 ms" (two decimals below 10 ms), with the decimal
// separator of `locale`.
QString UncertaintyText(qint64 uncertaintyNs, const QLocale& locale);

// What goes before a doubtful value.
QString DoubtMark();
