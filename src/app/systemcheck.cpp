/*
 * Judges facts gathered elsewhere about the computer and words them as a report; nothing here
 * probes the system itself. CheckSystem builds one line per topic from SystemFacts, each saying
 * whether the thing is there and whether the program needs it. SystemCheckPassed draws the verdict
 * from these two flags, and SystemCheckText prints the lines with that verdict at the end.
 */
#include "systemcheck.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// Gives the free functions below a tr() with the context "SystemCheck". Translations are looked up
// under that name, so changing it would leave the texts untranslated.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(SystemCheck)
};

const QString kSqlitePackage = QStringLiteral("libqt6sql6-sqlite");
const QString kPsqlPackage = QStringLiteral("libqt6sql6-psql");

SystemCheckLine line(bool ok, bool needed, const QString& text)
{
    return SystemCheckLine{ok, needed, text};
}

// One of the two desktop plugins is enough, and they are named in the order of this list, not of
// the facts. Example: "offscreen" and "wayland" give "Plattform-Plugin: wayland"; "offscreen"
// alone counts as missing, as it shows no window.
SystemCheckLine platformLine(const SystemFacts& facts)
{
    QStringList desktop;
    for (const QString& name : {QStringLiteral("xcb"), QStringLiteral("wayland")}) {
        if (facts.platformPlugins.contains(name))
            desktop << name;
    }
    if (!desktop.isEmpty())
        return line(true, true, Texts::tr("Plattform-Plugin: %1").arg(desktop.join(QStringLiteral(", "))));
    return line(false, true,
                Texts::tr("Plattform-Plugin: fehlt, das Fenster kann nicht erscheinen. "
                          "Paket qt6-qpa-plugins installieren."));
}

SystemCheckLine sqliteLine(const SystemFacts& facts)
{
    if (facts.sqlDrivers.contains(QStringLiteral("QSQLITE")))
        return line(true, true, Texts::tr("Datenbanktreiber SQLite: vorhanden"));
    return line(false, true,
                Texts::tr("Datenbanktreiber SQLite: fehlt, Messungen werden nicht gespeichert. "
                          "Paket %1 installieren.")
                    .arg(kSqlitePackage));
}

// The one line whose need depends on the settings: without a chosen server a missing driver is
// optional and does not fail the check, with one it does.
SystemCheckLine psqlLine(const SystemFacts& facts)
{
    if (facts.sqlDrivers.contains(QStringLiteral("QPSQL")))
        return line(true, facts.serverChosen, Texts::tr("Datenbanktreiber PostgreSQL: vorhanden"));
    if (facts.serverChosen)
        return line(false, true,
                    Texts::tr("Datenbanktreiber PostgreSQL: fehlt, der eingestellte Vereinsserver "
                              "ist nicht erreichbar. Paket %1 installieren.")
                        .arg(kPsqlPackage));
    return line(false, false,
                Texts::tr("Datenbanktreiber PostgreSQL: fehlt (nur für einen Vereinsserver nötig: "
                          "Paket %1).")
                    .arg(kPsqlPackage));
}

// An empty version stands for a library that cannot be used.
SystemCheckLine ftdiLine(const SystemFacts& facts)
{
    if (!facts.ftdiVersion.isEmpty())
        return line(true, true, Texts::tr("libftdi: Version %1").arg(facts.ftdiVersion));
    return line(false, true,
                Texts::tr("libftdi: nicht nutzbar, die Matte lässt sich nicht öffnen. "
                          "Paket libftdi1-2 installieren."));
}

// An empty path means that no rule was found; otherwise the path is shown, so the user sees which
// file was found.
SystemCheckLine udevLine(const SystemFacts& facts)
{
    if (!facts.udevRule.isEmpty())
        return line(true, true,
                    Texts::tr("udev-Regel für den Adapter: %1").arg(QDir::toNativeSeparators(facts.udevRule)));
    return line(false, true,
                Texts::tr("udev-Regel für den Adapter: fehlt, ohne Root-Rechte lässt sich die Matte "
                          "nicht öffnen. Das Paket plenvik neu installieren oder "
                          "60-plenvik-ftdi.rules nach /etc/udev/rules.d kopieren."));
}

SystemCheckLine dataLine(const SystemFacts& facts)
{
    const QString folder = QDir::toNativeSeparators(facts.dataFolder);
    if (facts.dataFolderWritable)
        return line(true, true, Texts::tr("Datenordner %1: beschreibbar").arg(folder));
    return line(false, true,
                Texts::tr("Datenordner %1: nicht beschreibbar, Messungen werden nicht gespeichert. "
                          "Rechte des Ordners prüfen.")
                    .arg(folder));
}

// Never needed, so a computer without sound still passes.
SystemCheckLine soundLine(const SystemFacts& facts)
{
    if (!facts.soundOutput.isEmpty())
        return line(true, false, Texts::tr("Tonausgabe: %1").arg(facts.soundOutput));
    return line(false, false,
                Texts::tr("Tonausgabe: keine gefunden (zum Messen nicht nötig; für Töne ein "
                          "Audiogerät oder das Paket pipewire-pulse bzw. pulseaudio)."));
}
} // namespace

QList<SystemCheckLine> CheckSystem(const SystemFacts& facts)
{
    // The order here is the order of the printed report.
    return {platformLine(facts), sqliteLine(facts), psqlLine(facts), ftdiLine(facts),
            udevLine(facts),     dataLine(facts),   soundLine(facts)};
}

// Only a line both needed and not ok fails the check. An empty list passes.
bool SystemCheckPassed(const QList<SystemCheckLine>& lines)
{
    for (const SystemCheckLine& each : lines) {
        if (each.needed && !each.ok)
            return false;
    }
    return true;
}

QString SystemCheckText(const QList<SystemCheckLine>& lines)
{
    QString text;
    for (const SystemCheckLine& each : lines) {
        // `ok` is asked first, so `needed` matters only for what is missing: it separates
        // "[FEHLT]" from "[fehlt, optional]".
        const QString mark = each.ok ? Texts::tr("[ok]") : each.needed ? Texts::tr("[FEHLT]")
                                                                         : Texts::tr("[fehlt, optional]");
        text += mark + QLatin1Char(' ') + each.text + QLatin1Char('\n');
    }
    // Uses the same rule as the marks, so the closing sentence reports a lack exactly when a
    // "[FEHLT]" stands above it. Example: no PostgreSQL driver, no server chosen and no sound
    // output give two "[fehlt, optional]" lines, and with the rest present still "Alles Nötige ist
    // vorhanden."
    text += SystemCheckPassed(lines) ? Texts::tr("Alles Nötige ist vorhanden.\n")
                                     : Texts::tr("Es fehlt etwas, das das Programm braucht.\n");
    return text;
}

