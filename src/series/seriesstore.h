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

    // All entries and the count to 0.
    void ClearSeries()
    {
        SeriesContact.fill(0);
        SeriesFlight.fill(0);
        SeriesHeight.fill(0);
        SeriesCount = 0;
    }
};
