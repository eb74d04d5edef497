#pragma once

#include "historyrecords.h"

#include <QList>
#include <QString>

#include <optional>

// The athletes at hand: those of the day in its order, or every athlete by
// name when no day is set. Knows the one chosen among them and finds an
// athlete by what was typed.
class AthleteRoster
{
public:
    void setAthletes(const QList<Athlete>& athletes);
    const QList<Athlete>& athletes() const { return m_athletes; }

    // The position of the athlete in the roster, or -1.
    int indexOf(const std::optional<Athlete>& athlete) const;
    // The neighbour of `current` (-1: none chosen) `step` places on, round
    // the end; nothing for an empty roster.
    std::optional<Athlete> neighbour(const std::optional<Athlete>& current, int step) const;

    // The athlete meant by `typed`: the one of that name (case ignored),
    // else the first whose name starts with it, else the first whose name
    // holds it. Nothing when none does or nothing was typed: never a guess.
    std::optional<Athlete> match(const QString& typed) const;

private:
    QList<Athlete> m_athletes;
};
