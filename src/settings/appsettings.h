#pragma once

#include <QString>
#include <QtGlobal>

// Where the history is kept besides the laptop's own database: nowhere, or
// a club's PostgreSQL server. No password is ever kept here.
struct DatabaseSettings
{
    bool server = false; // "Modus": "Lokal" or "Server"
    QString host;
    qint32 port = 5432;
    QString name; // database name
    QString user;

    bool operator==(const DatabaseSettings&) const = default;
};

// The tones for the athlete (section [Klang], written only once changed).
struct SoundSettings
{
    bool enabled = true;       // "Ein"
    qint32 volume = 70;        // "Lautstaerke", percent 0–100
    bool landingClick = false; // "Landung": a click at each landing

    bool operator==(const SoundSettings&) const = default;
};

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
    // How the mat is read: 0 through the modem status (the default), else
    // sampled in the adapter on its own clock at this rate (Hz).
    qint32 Abtastung = 0;
    // "Messunsicherheit höchstens" (µs): a timed value less sure than this
    // is doubtful. Written only once it differs from the default.
    qint32 Messunsicherheit = 1000;
    qint32 MainLeft = 10;
    qint32 MainTop = 10;
    // Section [Datenbank], written only once a server has been chosen.
    DatabaseSettings Datenbank;
    // Section [Klang], written only once a value differs from the default.
    SoundSettings Klang;

    bool operator==(const AppSettings&) const = default;
};
