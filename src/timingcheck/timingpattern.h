#pragma once

#include <QtGlobal>

#include <vector>

// The timing check's course of RTS: 200 changes over about 20 s at
// irregular intervals of 40 to 160 ms, the same on every run (no random
// generator: the intervals follow the golden ratio's fractional parts, which
// spread evenly without repeating). Offsets in ns from the pattern's start;
// the first change comes after a short lead. An even count: RTS ends raised.
namespace TimingPattern {
inline constexpr int Changes = 200;
inline constexpr qint64 LeadNs = 100'000'000;
inline constexpr qint64 ShortestNs = 40'000'000;
inline constexpr qint64 LongestNs = 160'000'000;

std::vector<qint64> offsetsNs(int changes = Changes);
} // namespace TimingPattern
