#pragma once

#include <QtGlobal>

#include <array>

inline constexpr int SeriesCapacity = 1000;

// The jumps of the current series, indexed 1..SeriesCapacity (entry 0 is
// unused). Jump i is contact i followed by flight i; entries 1..SeriesCount
// are valid, and a count below 1 means an empty series.
struct SeriesStore
{
    std::array<long double, SeriesCapacity + 1> SeriesContact{};
    std::array<long double, SeriesCapacity + 1> SeriesFlight{};
    std::array<long double, SeriesCapacity + 1> SeriesHeight{};
    qint32 SeriesCount = 0;
    // How far each contact and flight time may be off (ns): the sum of the
    // uncertainties of its two changes; -1 unknown (a series loaded from a
    // values file).
    std::array<qint64, SeriesCapacity + 1> SeriesContactUncertainty{};
    std::array<qint64, SeriesCapacity + 1> SeriesFlightUncertainty{};

    SeriesStore() { clearUncertainties(); }

    // All entries and the count to 0 (the uncertainties to unknown).
    void ClearSeries()
    {
        SeriesContact.fill(0);
        SeriesFlight.fill(0);
        SeriesHeight.fill(0);
        SeriesCount = 0;
        clearUncertainties();
    }
    void clearUncertainties()
    {
        SeriesContactUncertainty.fill(-1);
        SeriesFlightUncertainty.fill(-1);
    }
};
