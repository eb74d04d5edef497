// The scripts of the simulated mat: phases on and off the mat, and their file format.
#include "simulatedmatbackend.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// The error text in parse() gives the limit as 1 000 000 phases: at an hour each they add up to
// 3.6e18 ns, below the 9.22e18 a qint64 holds. add() sums without a check of its own, so a change
// to either limit has to keep this true.
constexpr double MaxPhaseSeconds = 3600.0;
static_assert(MatScript::MaxPhases * qint64(MaxPhaseSeconds) * 1'000'000'000 <
                  std::numeric_limits<qint64>::max(),
              "the phases of a script must add up without overflow");

} // namespace

// Each phase starts where the one before it ends, so the starts rise, as the binary search in
// pressedAt() needs. "on 2" and "off 3" give the starts 0 and 2e9 and a total of 5e9 ns. Durations
// must be above zero; parse() lets no others through.
void MatScript::add(bool pressed, qint64 durationNs)
{
    m_phases.push_back(Phase{pressed, m_totalNs, durationNs});
    m_totalNs += durationNs;
}

bool MatScript::pressedAt(qint64 ns) const
{
    if (ns < 0 || m_phases.empty())
        return false;
    if (ns >= m_totalNs) {
        if (!loops)
            return false;
        // The total already belongs to the next round: with 5e9 ns in all, 7e9 becomes 2e9, the
        // first moment of the second phase.
        ns %= m_totalNs;
    }
    // The last phase that starts at or before `ns`.
    auto it = std::upper_bound(m_phases.begin(), m_phases.end(), ns,
                               [](qint64 t, const Phase& p) { return t < p.startNs; });
    // The first phase starts at 0 and `ns` is not negative here, so the search cannot return
    // begin() and there is a phase before it.
    return std::prev(it)->pressed;
}

bool MatScript::parse(const QString& text, MatScript& script, QString* errorMessage)
{
    auto fail = [errorMessage](int line, const QString& what) {
        if (errorMessage)
            *errorMessage = SimulatedMatBackend::tr("Zeile %1: %2").arg(line).arg(what);
        return false;
    };

    // Filled aside and moved out at the end, so a failed parse leaves the caller's script as it
    // was.
    MatScript result;
    // Also the flag for a "loop" seen: lines count from 1, so 0 means none yet.
    int loopLine = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        QString line = lines[i];
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // Cut before the line is split at ';', so a ';' inside a comment starts no statement.
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        for (const QString& statement : line.split(QLatin1Char(';'))) {
            const QStringList words = statement.split(blanks, Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;

            const QString keyword = words[0].toLower();
            // Tested before the keyword is looked at, so a second "loop" is refused here too, even
            // on the same line.
            if (loopLine != 0)
                return fail(lineNumber, SimulatedMatBackend::tr(
                                            "Nach „loop“ (Zeile %1) darf nichts mehr folgen.")
                                            .arg(loopLine));
            if (keyword == QLatin1String("loop")) {
                if (words.size() > 1)
                    return fail(lineNumber,
                                SimulatedMatBackend::tr("Nach „loop“ steht zu viel: „%1“.")
                                    .arg(words.mid(1).join(QLatin1Char(' '))));
                if (result.isEmpty())
                    return fail(
                        lineNumber,
                        SimulatedMatBackend::tr(
                            "„loop“ braucht davor mindestens eine Phase („on …“ oder „off …“)."));
                loopLine = lineNumber;
                continue;
            }
            if (keyword != QLatin1String("on") && keyword != QLatin1String("off")) {
                return fail(lineNumber, SimulatedMatBackend::tr(
                                            "„%1“ ist keine Anweisung. Erlaubt sind „on Sekunden“, "
                                            "„off Sekunden“ und „loop“.")
                                            .arg(words[0]));
            }
            if (words.size() < 2)
                return fail(lineNumber,
                            SimulatedMatBackend::tr("Nach „%1“ fehlt die Dauer in Sekunden.")
                                .arg(words[0]));
            if (words.size() > 2)
                return fail(lineNumber,
                            SimulatedMatBackend::tr("Nach der Dauer steht zu viel: „%1“.")
                                .arg(words.mid(2).join(QLatin1Char(' '))));

            QString number = words[1];
            // Both decimal signs are accepted: "0,215" becomes 0.215 and then 215000000 ns,
            // whatever the locale of the system.
            number.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            const double seconds = QLocale::c().toDouble(number, &ok);
            const qint64 ns = ok ? qRound64(seconds * 1e9) : 0;
            // The negated range also refuses NaN, for which both comparisons are false. `ns` is
            // tested as well because a tiny positive number can round to nothing: 0.0000000004 s
            // is 0.4 ns and gives 0, a phase without length.
            if (!ok || !(seconds > 0.0 && seconds <= MaxPhaseSeconds) || ns <= 0) {
                return fail(lineNumber, SimulatedMatBackend::tr(
                                            "„%1“ ist keine gültige Dauer: erwartet wird eine Zahl "
                                            "von Sekunden über 0 und höchstens 3600, z. B. 0,215.")
                                            .arg(words[1]));
            }
            // Tested before the phase is added, so the sum checked by the static_assert is never
            // exceeded.
            if (qsizetype(result.phases().size()) >= MaxPhases)
                return fail(lineNumber,
                            SimulatedMatBackend::tr("Das Skript hat mehr als 1 000 000 Phasen."));
            result.add(keyword == QLatin1String("on"), ns);
        }
    }
    // Reached by a text of blanks and comments only; a lone "loop" has already failed above with
    // its line number.
    if (result.isEmpty()) {
        if (errorMessage)
            *errorMessage = SimulatedMatBackend::tr(
                "Das Skript enthält keine Phase: es braucht mindestens eine "
                "Zeile „on Sekunden“ oder „off Sekunden“.");
        return false;
    }
    result.loops = loopLine != 0;
    script = std::move(result);
    return true;
}
