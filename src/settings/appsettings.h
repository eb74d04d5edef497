#pragma once

#include <QtGlobal>

// The persisted settings. The settings file reads and writes them; everything
// else reads and changes this record in memory, and a change takes effect at once.
struct AppSettings
{
    qint32 PrellSerie = 100; // debounce time after each change of the mat, ms
    qint32 ZeitSerie = 30;   // duration of a series, s
    bool SerieZeigeMW = false;
    bool SerieZeigeYGitter = false;
    bool SerieZeigeXGitter = false;
    bool SerieZeigeCursor = false;
    qint32 MainLeft = 10;
    qint32 MainTop = 10;

    bool operator==(const AppSettings&) const = default;
};
