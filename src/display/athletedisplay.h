#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// What the display for the athlete shows, in numbers: the latest result of
// the measuring pages, or the running series.
struct DisplayReading
{
    enum class Mode
    {
        Waiting,       // nothing measured yet
        SingleJump,    // after a single jump
        Contact,       // after a contact
        SeriesRunning, // while a series runs
        SeriesDone     // after a series
    };
    Mode mode = Mode::Waiting;
    QString athlete; // empty: measured without athlete
    // The athlete chosen next when it is not the one whose result is shown
    // (the testing day's turn has moved on); empty otherwise.
    QString nextAthlete;

    // Single jump (s, cm); a contact time of 0 was not measured (a jump
    // from standing shows "----").
    QString kind;    // the kind of jump, translated; empty: a free jump
    QString tryText; // "Versuch 2 von 3" on a testing day, else empty
    double height = 0;
    double flightTime = 0;
    double contactTime = 0;          // also the contact's result
    std::optional<double> bestToday; // the athlete's best jump of this kind today (cm)
    // How far the result (or a running series' last jump) may be off when
    // that is more than the limit ("±100,5 ms"); empty: measured surely.
    QString doubt;

    // Series: seconds left, jumps so far, the last jump; at the end the means.
    int remainingSeconds = 0;
    int jumps = 0;
    double lastHeight = 0;                       // cm
    double lastContactTime = 0;                  // s
    double meanHeight = 0;                       // cm
    std::optional<double> reactiveStrengthIndex; // mean height in m / mean contact time in s
};

// The texts of the display: a line for the athlete and the kind of jump, the
// large value and the smaller lines below it, numbers in `locale`.
struct DisplayTexts
{
    QString athlete;
    QString kind;
    QString value;
    QStringList details;
};

DisplayTexts DisplayTextsFor(const DisplayReading& reading, const QLocale& locale);
