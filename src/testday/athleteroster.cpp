/*
 * Keeps the athletes in the order given and finds one by id, by a step from another, or by typed
 * name; both searches run from the front, so that order decides between several that fit.
 */
#include "athleteroster.h"

void AthleteRoster::setAthletes(const QList<Athlete>& athletes)
{
    m_athletes = athletes;
}

int AthleteRoster::indexOf(const std::optional<Athlete>& athlete) const
{
    if (!athlete)
        return -1;
    for (int index = 0; index < m_athletes.size(); ++index)
        if (m_athletes[index].id == athlete->id)
            return index;
    return -1;
}

std::optional<Athlete> AthleteRoster::neighbour(const std::optional<Athlete>& current,
                                                int step) const
{
    const int count = int(m_athletes.size());
    if (count == 0)
        return std::nullopt;
    const int index = indexOf(current);
    // With nobody found to start from, a step forward begins at the first athlete and a step back
    // at the last.
    if (index < 0)
        return m_athletes[step >= 0 ? 0 : count - 1];
    // % keeps the sign in C++, hence the added count: index 0, step -1 of 5 gives -1, then 4.
    return m_athletes[((index + step) % count + count) % count];
}

std::optional<Athlete> AthleteRoster::match(const QString& typed) const
{
    const QString wanted = typed.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    const auto first = [this](auto fits) -> std::optional<Athlete> {
        for (const Athlete& athlete : m_athletes)
            if (fits(athlete.name.trimmed()))
                return athlete;
        return std::nullopt;
    };
    // Each pass covers the whole list before a looser one runs: "ann" finds Anna even when
    // Marianne stands before her.
    if (auto exact = first(
            [&](const QString& name) { return name.compare(wanted, Qt::CaseInsensitive) == 0; }))
        return exact;
    if (auto start = first(
            [&](const QString& name) { return name.startsWith(wanted, Qt::CaseInsensitive); }))
        return start;
    return first([&](const QString& name) { return name.contains(wanted, Qt::CaseInsensitive); });
}
