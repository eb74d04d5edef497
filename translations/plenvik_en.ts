<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>AthleteBar</name>
    <message>
        <source>Athlet</source>
        <translation>Athlete</translation>
    </message>
    <message>
        <source>Athlet suchen</source>
        <translation>Search athlete</translation>
    </message>
    <message>
        <source>Athlet (Strg+L)</source>
        <translation>Athlete (Ctrl+L)</translation>
    </message>
    <message>
        <source>Name eingeben, Eingabe wählt den Athleten (Strg+L)</source>
        <translation>Type a name, Enter chooses the athlete (Ctrl+L)</translation>
    </message>
    <message>
        <source>Voriger Athlet</source>
        <translation>Previous athlete</translation>
    </message>
    <message>
        <source>Voriger Athlet des Tages (Strg+Bild↑)</source>
        <translation>Previous athlete of the day (Ctrl+Page Up)</translation>
    </message>
    <message>
        <source>Nächster Athlet</source>
        <translation>Next athlete</translation>
    </message>
    <message>
        <source>Nächster Athlet des Tages (Strg+Bild↓)</source>
        <translation>Next athlete of the day (Ctrl+Page Down)</translation>
    </message>
    <message>
        <source>%1 von %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>– von %1</source>
        <translation>– of %1</translation>
    </message>
    <message>
        <source>%1, setzt aus</source>
        <translation>%1, sits out</translation>
    </message>
    <message>
        <source>%1 setzt aus (Athleten → Athlet setzt aus)</source>
        <translation>%1 sits out (Athletes → Athlete sits out)</translation>
    </message>
</context>
<context>
    <name>AthleteDialog</name>
    <message>
        <source>Athlet wählen</source>
        <translation>Choose athlete</translation>
    </message>
    <message>
        <source>Suche</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Name suchen</source>
        <translation>Search name</translation>
    </message>
    <message>
        <source>Suche:</source>
        <translation>Search:</translation>
    </message>
    <message>
        <source>Athleten</source>
        <translation>Athletes</translation>
    </message>
    <message>
        <source>&amp;Neu…</source>
        <translation>&amp;New…</translation>
    </message>
    <message>
        <source>&amp;Bearbeiten…</source>
        <translation>&amp;Edit…</translation>
    </message>
    <message>
        <source>&amp;Ohne Athlet</source>
        <translation>With&amp;out athlete</translation>
    </message>
    <message>
        <source>&amp;Wählen</source>
        <translation>&amp;Choose</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Neuer Athlet</source>
        <translation>New athlete</translation>
    </message>
    <message>
        <source>Athlet bearbeiten</source>
        <translation>Edit athlete</translation>
    </message>
    <message>
        <source>&amp;Löschen…</source>
        <translation>&amp;Delete…</translation>
    </message>
    <message>
        <source>&amp;Zusammenführen…</source>
        <translation>&amp;Merge…</translation>
    </message>
    <message>
        <source>Zusammenführen</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>Es gibt bereits „%1“ (Jahrgang %2). Trotzdem anlegen?</source>
        <translation>There is already “%1” (born %2). Create anyway?</translation>
    </message>
    <message>
        <source>Es gibt bereits „%1“. Trotzdem anlegen?</source>
        <translation>There is already “%1”. Create anyway?</translation>
    </message>
    <message>
        <source>„%1“ zusammenführen mit dem Athleten, der bleibt:</source>
        <translation>Merge “%1” with the athlete who stays:</translation>
    </message>
    <message>
        <source>%1 – keine Messungen</source>
        <translation>%1 – no measurements</translation>
    </message>
    <message>
        <source>%1 – 1 Messung, am %2</source>
        <translation>%1 – 1 measurement, on %2</translation>
    </message>
    <message>
        <source>%1 – %2 Messungen, zuletzt %3</source>
        <translation>%1 – %2 measurements, latest %3</translation>
    </message>
    <message>
        <source>Den Athleten „%1“ löschen? Zu diesem Athleten gibt es keine Messungen.</source>
        <translation>Delete the athlete “%1”? There are no measurements of this athlete.</translation>
    </message>
    <message>
        <source>Den Athleten „%1“ und seine Messung vom %2 löschen?</source>
        <translation>Delete the athlete “%1” and the measurement of %2?</translation>
    </message>
    <message>
        <source>Den Athleten „%1“ und seine %2 Messungen löschen? Die letzte ist vom %3.</source>
        <translation>Delete the athlete “%1” and the %2 measurements? The latest is of %3.</translation>
    </message>
    <message>
        <source>Zwei Athleten zusammenführen?

Bleibt: %1
Wird gelöscht: %2

Alle Messungen des gelöschten Athleten gehen zu dem, der bleibt; seinen Jahrgang und seine Notiz übernimmt dieser, wo er selbst keine hat.</source>
        <translation>Merge two athletes?

Stays: %1
Deleted: %2

All measurements of the deleted athlete go to the one who stays, which also takes over its birth year and note where it has none of its own.</translation>
    </message>
</context>
<context>
    <name>AthleteDisplay</name>
    <message>
        <source>%1 cm</source>
        <translation>%1 cm</translation>
    </message>
    <message>
        <source>---- ms</source>
        <translation>---- ms</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Ohne Athlet</source>
        <translation>No athlete</translation>
    </message>
    <message>
        <source>–</source>
        <translation>–</translation>
    </message>
    <message>
        <source>Bereit</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Kein Sprung gemessen</source>
        <translation>No jump measured</translation>
    </message>
    <message>
        <source>Als Nächstes: %1</source>
        <translation>Next up: %1</translation>
    </message>
    <message>
        <source>Freier Sprung</source>
        <translation>Free jump</translation>
    </message>
    <message>
        <source>Flugzeit: %1</source>
        <translation>Flight: %1</translation>
    </message>
    <message>
        <source>Kontaktzeit: %1</source>
        <translation>Contact: %1</translation>
    </message>
    <message>
        <source>Bester Sprung heute: %1</source>
        <translation>Best jump today: %1</translation>
    </message>
    <message>
        <source>Kontaktzeit</source>
        <translation>Contact time</translation>
    </message>
    <message>
        <source>Sprungserie</source>
        <translation>Jump series</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Sprünge: %1</source>
        <translation>Jumps: %1</translation>
    </message>
    <message>
        <source>Letzte Höhe: %1</source>
        <translation>Last height: %1</translation>
    </message>
    <message>
        <source>Letzte Kontaktzeit: %1</source>
        <translation>Last contact: %1</translation>
    </message>
    <message>
        <source>Mittlere Höhe aus %1 Sprüngen</source>
        <translation>Mean height of %1 jumps</translation>
    </message>
    <message>
        <source>RSI: %1</source>
        <translation>RSI: %1</translation>
    </message>
    <message>
        <source>Letzter Sprung unsicher gemessen (%1)</source>
        <translation>Last jump measured uncertainly (%1)</translation>
    </message>
    <message>
        <source>Unsicher gemessen (%1)</source>
        <translation>Measured uncertainly (%1)</translation>
    </message>
</context>
<context>
    <name>AthleteDisplayController</name>
    <message>
        <source>%1 aus %2 cm</source>
        <translation>%1 from %2 cm</translation>
    </message>
</context>
<context>
    <name>AthleteDisplayWindow</name>
    <message>
        <source>Anzeige für Athleten</source>
        <translation>Display for athletes</translation>
    </message>
    <message>
        <source>Vollbild (F11)</source>
        <translation>Full screen (F11)</translation>
    </message>
    <message>
        <source>Dunkle Darstellung (Projektor)</source>
        <translation>Dark style (projector)</translation>
    </message>
</context>
<context>
    <name>AthleteEditDialog</name>
    <message>
        <source>Athlet bearbeiten</source>
        <translation>Edit athlete</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Jahrgang</source>
        <translation>Year of birth</translation>
    </message>
    <message>
        <source>–</source>
        <translation>–</translation>
    </message>
    <message>
        <source>Notiz</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Jahrgang:</source>
        <translation>Year of birth:</translation>
    </message>
    <message>
        <source>Notiz:</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Die Option --simulate ist mehrfach angegeben.</source>
        <translation>The option --simulate is given more than once.</translation>
    </message>
    <message>
        <source>Bei --simulate= fehlt der Name der Skriptdatei.</source>
        <translation>The name of the script file is missing after --simulate=.</translation>
    </message>
    <message>
        <source>Unbekanntes Argument: %1</source>
        <translation>Unknown argument: %1</translation>
    </message>
    <message>
        <source>Die Option --check-timing ist mehrfach angegeben.</source>
        <translation>The option --check-timing is given more than once.</translation>
    </message>
    <message>
        <source>Bei --check-timing fehlt der Name der Ergebnisdatei.</source>
        <translation>--check-timing lacks the name of the result file.</translation>
    </message>
    <message>
        <source>Aufruf: plenvik [--simulate | --simulate=DATEI]
  (ohne Option)     Kontaktmatte am FTDI-USB-Adapter
  --simulate        simulierte Kontaktmatte, von Hand bedient
  --simulate=DATEI  simulierte Kontaktmatte, spielt das Skript DATEI ab
  -h, --help        diese Hilfe
  --check           prüft, ob alles Nötige installiert ist
  --check-timing DATEI
                    prüft die Zeitmessung ohne Fenster (RTS über die Matte
                    oder verbundene Drähte zu CTS) und schreibt das Ergebnis
                    als CSV in DATEI, die Kennzahlen in DATEI-zusammenfassung.csv;
                    Rückgabewert 0: geprüft, 1: keine Änderung gesehen oder
                    Prüfung nicht möglich, 2: falscher Aufruf
</source>
        <translation>Usage: plenvik [--simulate | --simulate=FILE]
  (no option)       contact mat on the FTDI USB adapter
  --simulate        simulated contact mat, worked by hand
  --simulate=FILE   simulated contact mat, plays the script FILE
  -h, --help        this help
  --check           checks that everything needed is installed
  --check-timing FILE
                    checks the timing without a window (RTS through the mat
                    or connected wires to CTS) and writes the result as CSV
                    to FILE, the figures to FILE-zusammenfassung.csv;
                    exit code 0: checked, 1: no change seen or check not
                    possible, 2: wrong call
</translation>
    </message>
</context>
<context>
    <name>ContactTimePage</name>
    <message>
        <source>Ergebnisse</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Ermittelte Werte:</source>
        <translation>Measured values:</translation>
    </message>
    <message>
        <source>Kontaktzeit:</source>
        <translation>Contact:</translation>
    </message>
    <message>
        <source>---- [ms]</source>
        <translation>---- [ms]</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>FEHLER: Keine Kontaktmatte vorhanden!</source>
        <translation>ERROR: No contact mat present!</translation>
    </message>
    <message>
        <source>%1 [ms]</source>
        <translation>%1 [ms]</translation>
    </message>
</context>
<context>
    <name>DatabaseSettingsPage</name>
    <message>
        <source>Lokal (nur dieser Rechner)</source>
        <translation>Local (this computer only)</translation>
    </message>
    <message>
        <source>Lokal</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>Server (PostgreSQL des Vereins)</source>
        <translation>Server (the club&apos;s PostgreSQL)</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Datenbank</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Datenbank:</source>
        <translation>Database:</translation>
    </message>
    <message>
        <source>Benutzer:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>Jede Messung wird zuerst auf diesem Rechner gespeichert.
Das Passwort wird nie gespeichert: es steht in ~/.pgpass,
oder Plenvik fragt einmal je Programmlauf danach.</source>
        <translation>Every measurement is saved on this computer first.
The password is never saved: it is in ~/.pgpass,
or Plenvik asks for it once per run.</translation>
    </message>
</context>
<context>
    <name>DayController</name>
    <message>
        <source>Kein Athlet „%1“ gefunden. Der gewählte Athlet bleibt.</source>
        <translation>No athlete “%1” found. The chosen athlete stays.</translation>
    </message>
    <message>
        <source>Athlet &amp;setzt aus</source>
        <translation>Athlete &amp;sits out</translation>
    </message>
    <message>
        <source>Der gewählte Athlet bekommt heute keine Versuche mehr, bis er wieder mitmacht</source>
        <translation>The chosen athlete gets no more tries today until taking part again</translation>
    </message>
</context>
<context>
    <name>DayStore</name>
    <message>
        <source>Der Testtag lässt sich nicht lesen: %1</source>
        <translation>The testing day cannot be read: %1</translation>
    </message>
    <message>
        <source>Der Testtag lässt sich nicht speichern: %1</source>
        <translation>The testing day cannot be saved: %1</translation>
    </message>
</context>
<context>
    <name>Discipline</name>
    <message>
        <source>Kontaktzeit</source>
        <translation>Contact time</translation>
    </message>
    <message>
        <source>Sprungserie</source>
        <translation>Jump series</translation>
    </message>
    <message>
        <source>%1 %2 cm</source>
        <translation>%1 %2 cm</translation>
    </message>
</context>
<context>
    <name>DoubtfulTries</name>
    <message>
        <source>Messung unsicher (%1, Abtastung im Adapter)</source>
        <translation>Measurement uncertain (%1, sampling in the adapter)</translation>
    </message>
    <message>
        <source>Rechner ausgelastet: Messung unsicher (%1)</source>
        <translation>Computer busy: measurement uncertain (%1)</translation>
    </message>
    <message>
        <source>; F8: Versuch trotzdem zählen</source>
        <translation>; F8: count the try anyway</translation>
    </message>
    <message>
        <source>Kein unsicherer Versuch zum Zählen.</source>
        <translation>No uncertain try to count.</translation>
    </message>
    <message>
        <source>ohne Athlet</source>
        <translation>without athlete</translation>
    </message>
    <message>
        <source>Unsicherer Versuch gezählt (%1)</source>
        <translation>Uncertain try counted (%1)</translation>
    </message>
</context>
<context>
    <name>FiguresController</name>
    <message>
        <source>Erst einen Athleten wählen.</source>
        <translation>Choose an athlete first.</translation>
    </message>
</context>
<context>
    <name>FiguresWindow</name>
    <message>
        <source>Kennwerte</source>
        <translation>Figures</translation>
    </message>
    <message>
        <source>&amp;Tag:</source>
        <translation>&amp;Day:</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>RSI = Sprunghöhe in m / Kontaktzeit in s</source>
        <translation>RSI = jump height in m / contact time in s</translation>
    </message>
    <message>
        <source>Drop-Jump-Profil</source>
        <translation>Drop jump profile</translation>
    </message>
    <message>
        <source>Fallhöhe [cm]</source>
        <translation>Fall height [cm]</translation>
    </message>
    <message>
        <source>Bester RSI</source>
        <translation>Best RSI</translation>
    </message>
    <message>
        <source>Kontaktzeit [ms]</source>
        <translation>Contact time [ms]</translation>
    </message>
    <message>
        <source>Höhe [cm]</source>
        <translation>Height [cm]</translation>
    </message>
    <message>
        <source>Optimal</source>
        <translation>Optimal</translation>
    </message>
    <message>
        <source>Die Höhe, aus der der Athlet auf die Matte fällt</source>
        <translation>The height from which the athlete drops onto the mat</translation>
    </message>
    <message>
        <source>Die Kontaktzeit des Versuchs mit dem besten RSI</source>
        <translation>The contact time of the try with the best RSI</translation>
    </message>
    <message>
        <source>h = g · Tf² / 8 (Tf: Flugzeit) des Versuchs mit dem besten RSI</source>
        <translation>h = g · Tf² / 8 (Tf: flight time) of the try with the best RSI</translation>
    </message>
    <message>
        <source>★: die Fallhöhe mit dem höchsten RSI, bei gleichem RSI die niedrigere</source>
        <translation>★: the fall height with the highest RSI, the lower one on equal RSI</translation>
    </message>
    <message>
        <source>Die Fallhöhe mit dem höchsten RSI, bei gleichem RSI die niedrigere</source>
        <translation>The fall height with the highest RSI, the lower one on equal RSI</translation>
    </message>
    <message>
        <source>RSI über der Fallhöhe</source>
        <translation>RSI over fall height</translation>
    </message>
    <message>
        <source>EUR = h(CMJ) / h(SJ), je der beste gültige Versuch</source>
        <translation>EUR = h(CMJ) / h(SJ), the best valid try of each</translation>
    </message>
    <message>
        <source>Armschwung = (h(CMJ mit Armschwung) − h(CMJ)) / h(CMJ) · 100 %, je der beste gültige Versuch</source>
        <translation>Arm swing = (h(CMJ with arm swing) − h(CMJ)) / h(CMJ) · 100 %, the best valid try of each</translation>
    </message>
    <message>
        <source>P = g² · Tf · T / (4 · n · (T − Tf)); Tf: summierte Flugzeit, T: Serienzeit, n: Zahl der Sprünge</source>
        <translation>P = g² · Tf · T / (4 · n · (T − Tf)); Tf: summed flight time, T: series time, n: number of jumps</translation>
    </message>
    <message>
        <source>Leistung je 5 s</source>
        <translation>Power per 5 s</translation>
    </message>
    <message>
        <source>Ab [s]</source>
        <translation>From [s]</translation>
    </message>
    <message>
        <source>Sprünge</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>Leistung [W/kg]</source>
        <translation>Power [W/kg]</translation>
    </message>
    <message>
        <source>Der erste Kontakt des Fensters, ab dem ersten Kontakt der Serie</source>
        <translation>The window&apos;s first contact, from the series&apos; first contact</translation>
    </message>
    <message>
        <source>Die Sprünge, deren Kontakt im Fenster beginnt</source>
        <translation>The jumps whose contact starts in the window</translation>
    </message>
    <message>
        <source>Ermüdungsindex = 100 · (P erstes Fenster − P letztes Fenster) / P erstes Fenster</source>
        <translation>Fatigue index = 100 · (P first window − P last window) / P first window</translation>
    </message>
    <message>
        <source>Braucht die Körpermasse des Athleten</source>
        <translation>Needs the athlete&apos;s body mass</translation>
    </message>
    <message>
        <source>&amp;Schließen</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Sprungarten im Vergleich</source>
        <translation>Kinds of jump compared</translation>
    </message>
    <message>
        <source>Exzentrischer Nutzungsquotient (CMJ/SJ):</source>
        <translation>Eccentric utilisation ratio (CMJ/SJ):</translation>
    </message>
    <message>
        <source>Anteil des Armschwungs:</source>
        <translation>Share of the arm swing:</translation>
    </message>
    <message>
        <source>Serie</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>Leistung:</source>
        <translation>Power:</translation>
    </message>
    <message>
        <source>Ermüdungsindex:</source>
        <translation>Fatigue index:</translation>
    </message>
    <message>
        <source>Beinsteifigkeit:</source>
        <translation>Leg stiffness:</translation>
    </message>
    <message>
        <source>Athlet: %1</source>
        <translation>Athlete: %1</translation>
    </message>
    <message>
        <source>Optimale Fallhöhe: %1 cm (bester RSI)</source>
        <translation>Optimal fall height: %1 cm (best RSI)</translation>
    </message>
    <message>
        <source>Optimale Fallhöhe: –</source>
        <translation>Optimal fall height: –</translation>
    </message>
    <message>
        <source>RSI [m/s]</source>
        <translation>RSI [m/s]</translation>
    </message>
    <message>
        <source>Serie von %1 Uhr: %2 Sprünge in %3 s</source>
        <translation>Series of %1: %2 jumps in %3 s</translation>
    </message>
    <message>
        <source>Keine gültige Serie an diesem Tag</source>
        <translation>No valid series on this day</translation>
    </message>
    <message>
        <source>W/kg</source>
        <translation>W/kg</translation>
    </message>
    <message>
        <source>kN/m</source>
        <translation>kN/m</translation>
    </message>
</context>
<context>
    <name>ForceVelocity</name>
    <message>
        <source>Kein Profil: Die Körpermasse fehlt.</source>
        <translation>No profile: the body mass is missing.</translation>
    </message>
    <message>
        <source>Kein Profil: Der Streckweg der Beine fehlt.</source>
        <translation>No profile: the push-off distance of the legs is missing.</translation>
    </message>
    <message>
        <source>Kein Profil: Es braucht Sprünge mit mindestens %1 verschiedenen Lasten.</source>
        <translation>No profile: it needs jumps with at least %1 different loads.</translation>
    </message>
    <message>
        <source>Kein Profil: Die Kraft nimmt mit der Geschwindigkeit nicht ab.</source>
        <translation>No profile: the force does not fall as the velocity rises.</translation>
    </message>
</context>
<context>
    <name>GraphPage</name>
    <message>
        <source>Kontaktzeit</source>
        <translation>Contact time</translation>
    </message>
    <message>
        <source>Flugzeit</source>
        <translation>Flight time</translation>
    </message>
    <message>
        <source>Höhe</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Kontaktzeit/Flugzeit</source>
        <translation>Contact time/flight time</translation>
    </message>
    <message>
        <source>Sprung</source>
        <translation>Jump</translation>
    </message>
    <message>
        <source>Zeit [s]</source>
        <translation>Time [s]</translation>
    </message>
    <message>
        <source>Höhe [m]</source>
        <translation>Height [m]</translation>
    </message>
    <message>
        <source>Diagramm der Serie</source>
        <translation>Chart of the series</translation>
    </message>
    <message>
        <source>Bar - Kontaktzeit</source>
        <translation>Bar - contact time</translation>
    </message>
    <message>
        <source>Bar - Flugzeit</source>
        <translation>Bar - flight time</translation>
    </message>
    <message>
        <source>Bar - Höhe</source>
        <translation>Bar - height</translation>
    </message>
    <message>
        <source>Linie - Kontaktzeit/Flugzeit</source>
        <translation>Line - contact time/flight time</translation>
    </message>
    <message>
        <source>Linie - Kontaktzeit/Höhe</source>
        <translation>Line - contact time/height</translation>
    </message>
    <message>
        <source>Werte</source>
        <translation>Values</translation>
    </message>
    <message>
        <source>x:</source>
        <translation>x:</translation>
    </message>
    <message>
        <source>y:</source>
        <translation>y:</translation>
    </message>
    <message>
        <source>Anzeige</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Y-Gitter anzeigen</source>
        <translation>Show Y grid</translation>
    </message>
    <message>
        <source>X-Gitter anzeigen</source>
        <translation>Show X grid</translation>
    </message>
    <message>
        <source>Mittelwerte anzeigen</source>
        <translation>Show means</translation>
    </message>
    <message>
        <source>Cursor anzeigen</source>
        <translation>Show cursor</translation>
    </message>
    <message>
        <source>Keine Daten vorhanden ...</source>
        <translation>No data available ...</translation>
    </message>
    <message>
        <source>Kontaktzeit/Höhe</source>
        <translation>Contact time/height</translation>
    </message>
    <message>
        <source>Zeit [s] / Höhe [cm]</source>
        <translation>Time [s] / height [cm]</translation>
    </message>
    <message>
        <source>Höhe [cm]</source>
        <translation>Height [cm]</translation>
    </message>
</context>
<context>
    <name>HistoryController</name>
    <message>
        <source>Datenbank</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Passwort für %1 (wird nicht gespeichert):</source>
        <translation>Password for %1 (not saved):</translation>
    </message>
    <message>
        <source>Der Verlauf ist nicht verfügbar; Messungen werden im Speicher gehalten.

%1</source>
        <translation>The history is not available; measurements are kept in memory.

%1</translation>
    </message>
    <message>
        <source>Athlet: %1</source>
        <translation>Athlete: %1</translation>
    </message>
    <message>
        <source>–</source>
        <translation>–</translation>
    </message>
    <message>
        <source>Wartend: %1</source>
        <translation>Waiting: %1</translation>
    </message>
    <message>
        <source>Verlauf des Vereinsservers %1</source>
        <translation>History of the club server %1</translation>
    </message>
    <message>
        <source>Server nicht erreichbar – Verlauf dieses Rechners</source>
        <translation>Server not reachable – history of this computer</translation>
    </message>
    <message>
        <source>Verlauf dieses Rechners</source>
        <translation>History of this computer</translation>
    </message>
    <message>
        <source>

Die Passwortdatei %1 wird nicht gelesen, weil andere Benutzer sie lesen dürfen. Abhilfe: chmod 600 %1</source>
        <translation>

The password file %1 is not read because other users may read it. Remedy: chmod 600 %1</translation>
    </message>
    <message>
        <source>Messungen sichern</source>
        <translation>Back up measurements</translation>
    </message>
    <message>
        <source>Verlaufsdatenbank (*.sqlite)</source>
        <translation>History database (*.sqlite)</translation>
    </message>
    <message>
        <source>Die Messungen warten auf diesem Rechner.</source>
        <translation>The measurements are waiting on this computer.</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 ist nicht erreichbar. %2 Plenvik versucht es selbständig wieder.</source>
        <translation>The club server %1 cannot be reached. %2 Plenvik tries again by itself.</translation>
    </message>
    <message>
        <source>Der Datenbanktreiber für PostgreSQL fehlt. Bitte das Paket libqt6sql6-psql installieren (sudo apt install libqt6sql6-psql) und Plenvik neu starten. %1</source>
        <translation>The database driver for PostgreSQL is missing. Please install the package libqt6sql6-psql (sudo apt install libqt6sql6-psql) and restart Plenvik. %1</translation>
    </message>
    <message>
        <source>Auf dem Vereinsserver gibt es die Datenbank „%1“ nicht. Bitte unter „Optionen → Einstellungen → Datenbank“ den Namen prüfen oder die Datenbank auf dem Server anlegen (createdb). %2</source>
        <translation>The club server has no database “%1”. Please check the name under “Options → Settings → Database” or create the database on the server (createdb). %2</translation>
    </message>
    <message>
        <source>Die Datenbank des Vereinsservers %1 stammt von einer neueren Programmversion. Bitte das Programm aktualisieren. %2</source>
        <translation>The database of the club server %1 comes from a newer version of the program. Please update the program. %2</translation>
    </message>
    <message>
        <source>Kein Passwort eingegeben: Der Vereinsserver %1 verlangt ein Passwort. %2 Nach „Optionen → Einstellungen“ und „Ok“ fragt Plenvik erneut nach dem Passwort.</source>
        <translation>No password entered: the club server %1 requires a password. %2 After “Options → Settings” and “OK”, Plenvik asks for the password again.</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat das Passwort abgelehnt. %2 Nach „Optionen → Einstellungen“ und „Ok“ fragt Plenvik erneut nach dem Passwort.</source>
        <translation>The club server %1 refused the password. %2 After “Options → Settings” and “OK”, Plenvik asks for the password again.</translation>
    </message>
    <message>
        <source>Der Benutzer „%1“ hat auf dem Vereinsserver nicht die nötigen Rechte. Bitte auf dem Server die Datenbank diesem Benutzer geben (createdb --owner) oder ihm die Rechte erteilen (GRANT). %2</source>
        <translation>The user “%1” lacks the necessary rights on the club server. Please give this user the database on the server (createdb --owner) or grant the rights (GRANT). %2</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat einen Fehler gemeldet. %2</source>
        <translation>The club server %1 reported an error. %2</translation>
    </message>
    <message>
        <source>%1, zurückgestellt: %2</source>
        <translation>%1, set aside: %2</translation>
    </message>
    <message>
        <source>Messungen, die der Vereinsserver noch nicht hat.</source>
        <translation>Measurements the club server does not have yet.</translation>
    </message>
    <message>
        <source>Letzte Ursache: %1</source>
        <translation>Last cause: %1</translation>
    </message>
    <message>
        <source>Zurückgestellt: %1 (vom Server abgelehnt). „Athleten → Zurückgestellte Messungen…“ zeigt den Grund und sendet sie erneut.</source>
        <translation>Set aside: %1 (refused by the server). “Athletes → Set-aside measurements…” shows the reason and sends them again.</translation>
    </message>
    <message>
        <source>Verlauf des Vereinsservers %1 wird gelesen …</source>
        <translation>Reading the history of the club server %1 …</translation>
    </message>
    <message>
        <source>Die Sicherung kann nicht die Verlaufsdatenbank selbst ersetzen. Bitte einen anderen Namen oder Ordner wählen.</source>
        <translation>The backup cannot replace the history database itself. Please choose another name or folder.</translation>
    </message>
    <message>
        <source>Die Messungen sind gesichert in %1.</source>
        <translation>The measurements are backed up in %1.</translation>
    </message>
    <message>
        <source>Der Datenbanktreiber für SQLite fehlt (Paket libqt6sql6-sqlite). Messungen werden nicht gespeichert.</source>
        <translation>The SQLite database driver is missing (package libqt6sql6-sqlite). Measurements are not saved.</translation>
    </message>
    <message>
        <source>Anderem Athleten zuordnen</source>
        <translation>Move to another athlete</translation>
    </message>
    <message>
        <source>Die Messung gehört zu:</source>
        <translation>The measurement belongs to:</translation>
    </message>
    <message>
        <source>Neu auswerten</source>
        <translation>Evaluate again</translation>
    </message>
    <message>
        <source>Prellzeit für die neue Auswertung [ms] (bisher %1 ms):</source>
        <translation>Debounce time for the new evaluation [ms] (so far %1 ms):</translation>
    </message>
    <message>
        <source>Bisher %1 Sprünge, mit %2 ms Prellzeit %3 Sprünge. Die neue Auswertung übernehmen? Die Rohdaten bleiben erhalten.</source>
        <translation>So far %1 jumps, with a debounce time of %2 ms %3 jumps. Apply the new evaluation? The raw data are kept.</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat einen älteren Stand als zuletzt gesehen; er wurde wohl aus einer Sicherung zurückgespielt. Dieser Rechner hat ihm gesendet, was ihm fehlte; Gelöschtes bleibt gelöscht.</source>
        <translation>The club server %1 is at an older state than last seen; it was probably restored from a backup. This computer has sent it what it lacked; what was deleted stays deleted.</translation>
    </message>
    <message>
        <source>Für diese Messung sind keine Rohdaten gespeichert, die sich neu auswerten ließen.</source>
        <translation>No raw data are kept for this measurement that could be evaluated again.</translation>
    </message>
    <message>
        <source>Während einer Messung lässt sich nichts neu auswerten. Erst Stop drücken.</source>
        <translation>Nothing can be evaluated again while a measurement runs. Press Stop first.</translation>
    </message>
    <message>
        <source>Mit %1 ms Prellzeit lässt sich die Messung nicht auswerten: Die gespeicherten Rohdaten enden mit der Landung, die die Messung beendet hat, und enthalten für diese Prellzeit keine Landung.</source>
        <translation>The measurement cannot be evaluated with a debounce time of %1 ms: the kept raw data end with the landing that ended the measurement and hold no landing for this debounce time.</translation>
    </message>
    <message>
        <source>Ein anderer Rechner hält den Vereinsserver %1 auf: er hat ihn länger als %2 s gesperrt. %3 Plenvik versucht es selbständig wieder.</source>
        <translation>Another computer is holding up the club server %1: it has kept it locked for longer than %2 s. %3 Plenvik tries again by itself.</translation>
    </message>
    <message>
        <source>Der Versuch ist nicht mehr als ungültig markiert.</source>
        <translation>The try is no longer marked invalid.</translation>
    </message>
    <message>
        <source>Grund für ungültig</source>
        <translation>Reason for invalid</translation>
    </message>
    <message>
        <source>Grund (freiwillig):</source>
        <translation>Reason (optional):</translation>
    </message>
    <message>
        <source>Grund</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Anderer Vereinsserver</source>
        <translation>Another club server</translation>
    </message>
    <message>
        <source>Dieser Rechner hat noch keinen Verlauf für den Vereinsserver %1.

Sollen die Athleten und Messungen des bisherigen Servers %2 auf %1 kopiert werden?

Ohne Kopie beginnt dieser Rechner für %1 mit dem, was der Server hat; der Verlauf von %2 bleibt auf diesem Rechner und ist wieder da, sobald %2 gewählt wird.</source>
        <translation>This computer has no history for the club server %1 yet.

Should the athletes and measurements of the previous server %2 be copied to %1?

Without a copy, this computer starts for %1 with what the server has; the history of %2 stays on this computer and is back as soon as %2 is chosen.</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Nicht kopieren</source>
        <translation>Do not copy</translation>
    </message>
    <message>
        <source>Eine Änderung für den Vereinsserver %1 wartet weiter auf diesem Rechner; sie wird gesendet, sobald %1 wieder gewählt ist.</source>
        <translation>One change for the club server %1 keeps waiting on this computer; it is sent as soon as %1 is chosen again.</translation>
    </message>
    <message>
        <source>%1 Änderungen für den Vereinsserver %2 warten weiter auf diesem Rechner; sie werden gesendet, sobald %2 wieder gewählt ist.</source>
        <translation>%1 changes for the club server %2 keep waiting on this computer; they are sent as soon as %2 is chosen again.</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 antwortet nicht: eine Anfrage blieb %2 s ohne Antwort, die Verbindung wurde getrennt. %3 Plenvik versucht es selbständig wieder; bleibt es so, bitte den Server prüfen.</source>
        <translation>The club server %1 does not answer: a request got no answer for %2 s, the connection was closed. %3 Plenvik tries again by itself; if it stays so, please check the server.</translation>
    </message>
</context>
<context>
    <name>HistoryDatabase</name>
    <message>
        <source>Der Datenbanktreiber %1 fehlt (Paket %2).</source>
        <translation>The database driver %1 is missing (package %2).</translation>
    </message>
    <message>
        <source>Der Ordner %1 für die Verlaufsdatenbank lässt sich nicht anlegen.</source>
        <translation>The folder %1 for the history database cannot be created.</translation>
    </message>
    <message>
        <source>Die Verlaufsdatenbank %1 lässt sich nicht öffnen</source>
        <translation>The history database %1 cannot be opened</translation>
    </message>
    <message>
        <source>Die Verlaufsdatenbank %1 lässt sich nicht einrichten</source>
        <translation>The history database %1 cannot be set up</translation>
    </message>
    <message>
        <source>Die Messung lässt sich nicht speichern</source>
        <translation>The measurement cannot be saved</translation>
    </message>
    <message>
        <source>Die Sprünge der Messung lassen sich nicht speichern</source>
        <translation>The jumps of the measurement cannot be saved</translation>
    </message>
    <message>
        <source>Die Rohdaten der Messung lassen sich nicht speichern</source>
        <translation>The raw data of the measurement cannot be saved</translation>
    </message>
    <message>
        <source>Die Verlaufsdatenbank ist nicht geöffnet.</source>
        <translation>The history database is not open.</translation>
    </message>
    <message>
        <source>Die Messung lässt sich nicht speichern: %1</source>
        <translation>The measurement cannot be saved: %1</translation>
    </message>
    <message>
        <source>Die Messung lässt sich nicht lesen</source>
        <translation>The measurement cannot be read</translation>
    </message>
    <message>
        <source>Die Messung ist nicht mehr in der Datenbank.</source>
        <translation>The measurement is no longer in the database.</translation>
    </message>
    <message>
        <source>Die Sprünge der Messung lassen sich nicht lesen</source>
        <translation>The jumps of the measurement cannot be read</translation>
    </message>
    <message>
        <source>Die Rohdaten der Messung lassen sich nicht lesen</source>
        <translation>The raw data of the measurement cannot be read</translation>
    </message>
    <message>
        <source>Die Messungen lassen sich nicht lesen</source>
        <translation>The measurements cannot be read</translation>
    </message>
    <message>
        <source>Die Messung lässt sich nicht löschen</source>
        <translation>The measurement cannot be deleted</translation>
    </message>
    <message>
        <source>Der Athlet lässt sich nicht speichern</source>
        <translation>The athlete cannot be saved</translation>
    </message>
    <message>
        <source>Der Athlet lässt sich nicht lesen</source>
        <translation>The athlete cannot be read</translation>
    </message>
    <message>
        <source>Der Athlet ist nicht in der Datenbank.</source>
        <translation>The athlete is not in the database.</translation>
    </message>
    <message>
        <source>Die Athleten lassen sich nicht lesen</source>
        <translation>The athletes cannot be read</translation>
    </message>
    <message>
        <source>Die Liste der zu sendenden Messungen lässt sich nicht lesen</source>
        <translation>The list of measurements to send cannot be read</translation>
    </message>
    <message>
        <source>Die Messungen lassen sich nicht zum Senden vormerken</source>
        <translation>The measurements cannot be queued for sending</translation>
    </message>
    <message>
        <source>Der Name %1 lässt sich nicht auflösen: keine Antwort innerhalb von %2 Sekunden</source>
        <translation>The name %1 cannot be resolved: no answer within %2 seconds</translation>
    </message>
    <message>
        <source>Der Name %1 lässt sich nicht auflösen: %2</source>
        <translation>The name %1 cannot be resolved: %2</translation>
    </message>
    <message>
        <source>Die Verlaufsdatenbank %1 lässt sich nicht öffnen: %2</source>
        <translation>The history database %1 cannot be opened: %2</translation>
    </message>
    <message>
        <source>Die abgelehnte Messung lässt sich nicht zurückstellen</source>
        <translation>The refused measurement cannot be set aside</translation>
    </message>
    <message>
        <source>Die zurückgestellten Messungen lassen sich nicht lesen</source>
        <translation>The set-aside measurements cannot be read</translation>
    </message>
    <message>
        <source>Die Messung lässt sich nicht erneut vormerken</source>
        <translation>The measurement cannot be queued again</translation>
    </message>
    <message>
        <source>Die Sicherung %1 lässt sich nicht schreiben</source>
        <translation>The backup %1 cannot be written</translation>
    </message>
    <message>
        <source>Die Messung lässt sich nicht als ungültig markieren</source>
        <translation>The measurement cannot be marked invalid</translation>
    </message>
    <message>
        <source>Die Messung lässt sich keinem anderen Athleten zuordnen</source>
        <translation>The measurement cannot be moved to another athlete</translation>
    </message>
    <message>
        <source>Die neue Auswertung lässt sich nicht speichern</source>
        <translation>The new evaluation cannot be saved</translation>
    </message>
    <message>
        <source>Die Änderung lässt sich nicht zum Senden vormerken</source>
        <translation>The change cannot be queued for sending</translation>
    </message>
    <message>
        <source>Die Löschung lässt sich nicht vermerken</source>
        <translation>The deletion cannot be recorded</translation>
    </message>
    <message>
        <source>Die Löschungen lassen sich nicht lesen</source>
        <translation>The deletions cannot be read</translation>
    </message>
    <message>
        <source>Der Athlet lässt sich nicht löschen</source>
        <translation>The athlete cannot be deleted</translation>
    </message>
    <message>
        <source>Die Athleten lassen sich nicht zusammenführen</source>
        <translation>The athletes cannot be merged</translation>
    </message>
    <message>
        <source>Ein Athlet kann nicht mit sich selbst zusammengeführt werden.</source>
        <translation>An athlete cannot be merged with itself.</translation>
    </message>
    <message>
        <source>Die Liste der zu sendenden Änderungen lässt sich nicht lesen</source>
        <translation>The list of changes to send cannot be read</translation>
    </message>
    <message>
        <source>Die gesendete Änderung lässt sich nicht austragen</source>
        <translation>The sent change cannot be removed from the list</translation>
    </message>
    <message>
        <source>Der Stand des Abgleichs lässt sich nicht lesen</source>
        <translation>The sync state cannot be read</translation>
    </message>
    <message>
        <source>Der Stand des Abgleichs lässt sich nicht speichern</source>
        <translation>The sync state cannot be saved</translation>
    </message>
    <message>
        <source>Die Änderungen des Vereinsservers lassen sich nicht übernehmen</source>
        <translation>The club server&apos;s changes cannot be taken over</translation>
    </message>
    <message>
        <source>Der Stand des Vereinsservers lässt sich nicht lesen</source>
        <translation>The club server&apos;s state cannot be read</translation>
    </message>
    <message>
        <source>Der Stand des Vereinsservers lässt sich nicht fortschreiben</source>
        <translation>The club server&apos;s state cannot be advanced</translation>
    </message>
    <message>
        <source>Der Vereinsserver lässt sich nicht lesen</source>
        <translation>The club server cannot be read</translation>
    </message>
    <message>
        <source>Der Vereinsserver hat die Änderung nicht übernommen</source>
        <translation>The club server did not take the change</translation>
    </message>
    <message>
        <source>Die Änderungen des Vereinsservers lassen sich nicht lesen</source>
        <translation>The club server&apos;s changes cannot be read</translation>
    </message>
    <message>
        <source>Der Grund für ungültig lässt sich nicht speichern</source>
        <translation>The reason for invalid cannot be saved</translation>
    </message>
    <message>
        <source>Die Verlaufsdatenbank ist länger als %1 s belegt.</source>
        <translation>The history database has been busy for more than %1 s.</translation>
    </message>
    <message>
        <source>Die Verlaufsdatenbank lässt sich nicht lesen</source>
        <translation>The history database cannot be read</translation>
    </message>
    <message>
        <source>Die Kopie %1 lässt sich nicht einrichten: %2</source>
        <translation>The copy %1 cannot be set up: %2</translation>
    </message>
    <message>
        <source>Der Stand des Abgleichs lässt sich nicht lesen.</source>
        <translation>The state of the synchronisation cannot be read.</translation>
    </message>
    <message>
        <source>%1: Der Vereinsserver hat %2 s lang nicht geantwortet; die Verbindung wurde getrennt.</source>
        <translation>%1: The club server did not answer for %2 s; the connection was closed.</translation>
    </message>
    <message>
        <source>Die zurückgestellte Änderung lässt sich nicht verwerfen</source>
        <translation>The set-aside change cannot be discarded</translation>
    </message>
    <message>
        <source>Sie ist nicht mehr zurückgestellt.</source>
        <translation>It is no longer set aside.</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat das Passwort aus der Passwortdatei %2 abgelehnt. Bitte die Zeile für %3 dort berichtigen (Zeile %4, aufgebaut als Server:Port:Datenbank:Benutzer:Passwort). Plenvik fragt jetzt nach dem Passwort und behält es nur bis zum Ende des Programms.</source>
        <translation>The club server %1 refused the password from the password file %2. Please correct the line for %3 there (line %4, made up as host:port:database:user:password). Plenvik now asks for the password and keeps it only until the program ends.</translation>
    </message>
    <message>
        <source>Der unsichere Versuch lässt sich nicht annehmen</source>
        <translation>The uncertain try cannot be accepted</translation>
    </message>
</context>
<context>
    <name>HistorySchema</name>
    <message>
        <source>Die Version der Verlaufsdatenbank lässt sich nicht lesen: %1</source>
        <translation>The version of the history database cannot be read: %1</translation>
    </message>
    <message>
        <source>Die Verlaufsdatenbank stammt von einer neueren Programmversion (Schema %1, dieses Programm kennt Schema %2). Bitte das Programm aktualisieren; die Datenbank bleibt unverändert.</source>
        <translation>The history database comes from a newer version of the program (schema %1, this program knows schema %2). Please update the program; the database stays unchanged.</translation>
    </message>
    <message>
        <source>Die Verlaufsdatenbank lässt sich nicht einrichten: %1</source>
        <translation>The history database cannot be set up: %1</translation>
    </message>
    <message>
        <source>Die Verlaufsdatenbank lässt sich nicht auf Schema %1 bringen: %2</source>
        <translation>The history database cannot be brought to schema %1: %2</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>Einzelsprung</source>
        <translation>Single jump</translation>
    </message>
    <message>
        <source>Kontakt</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>Serie</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Athleten</source>
        <translation>Athletes</translation>
    </message>
    <message>
        <source>Messungen</source>
        <translation>Measurements</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Art</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Sprünge</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>Beste Höhe [cm]</source>
        <translation>Best height [cm]</translation>
    </message>
    <message>
        <source>Mittlere Höhe [cm]</source>
        <translation>Mean height [cm]</translation>
    </message>
    <message>
        <source>RSI</source>
        <translation>RSI</translation>
    </message>
    <message>
        <source>Höhe über die Zeit</source>
        <translation>Height over time</translation>
    </message>
    <message>
        <source>Beste Höhe</source>
        <translation>Best height</translation>
    </message>
    <message>
        <source>Mittlere Höhe</source>
        <translation>Mean height</translation>
    </message>
    <message>
        <source>Höhe [cm]</source>
        <translation>Height [cm]</translation>
    </message>
    <message>
        <source>In Serie laden</source>
        <translation>Load into series</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Exportieren (CSV)</source>
        <translation>Export (CSV)</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>CSV-Trennzeichen getrennt (*.csv)</source>
        <translation>CSV comma-separated (*.csv)</translation>
    </message>
    <message>
        <source>(ohne Athlet)</source>
        <translation>(without athlete)</translation>
    </message>
    <message>
        <source>Die gewählte Messung wirklich löschen?</source>
        <translation>Really delete the chosen measurement?</translation>
    </message>
    <message>
        <source>Die %1 gewählten Messungen wirklich löschen?</source>
        <translation>Really delete the %1 chosen measurements?</translation>
    </message>
    <message>
        <source>Der Vereinsserver wird gelesen</source>
        <translation>Reading the club server</translation>
    </message>
    <message>
        <source>Sprungart</source>
        <translation>Kind of jump</translation>
    </message>
    <message>
        <source>Mittlere Kontaktzeit [ms]</source>
        <translation>Mean contact time [ms]</translation>
    </message>
    <message>
        <source>EKA</source>
        <translation>EKA</translation>
    </message>
    <message>
        <source>EKA = Flugzeit² / Kontaktzeit, in Sekunden</source>
        <translation>EKA = flight time² / contact time, in seconds</translation>
    </message>
    <message>
        <source>RSI = mittlere Sprunghöhe in m / mittlere Kontaktzeit in s</source>
        <translation>RSI = mean jump height in m / mean contact time in s</translation>
    </message>
    <message>
        <source>Ungültig</source>
        <translation>Invalid</translation>
    </message>
    <message>
        <source>Anderem Athleten zuordnen…</source>
        <translation>Move to another athlete…</translation>
    </message>
    <message>
        <source>Neu auswerten…</source>
        <translation>Evaluate again…</translation>
    </message>
    <message>
        <source>%1 (%2 cm)</source>
        <translation>%1 (%2 cm)</translation>
    </message>
    <message>
        <source>ungültig</source>
        <translation>invalid</translation>
    </message>
    <message>
        <source>Gültig</source>
        <translation>Valid</translation>
    </message>
    <message>
        <source>Ungültig: %1</source>
        <translation>Invalid: %1</translation>
    </message>
    <message>
        <source>Unsicher gemessen (%1): zählt nicht für Bestwert und Mittel</source>
        <translation>Measured uncertainly (%1): counts for neither best nor mean</translation>
    </message>
    <message>
        <source>Unsicher gemessen (%1)</source>
        <translation>Measured uncertainly (%1)</translation>
    </message>
</context>
<context>
    <name>IniFile</name>
    <message>
        <source>Die Datei „%1“ kann nicht gelesen werden: %2</source>
        <translation>The file “%1” cannot be read: %2</translation>
    </message>
    <message>
        <source>Die Datei „%1“ kann nicht geschrieben werden: %2</source>
        <translation>The file “%1” cannot be written: %2</translation>
    </message>
    <message>
        <source>keine gewöhnliche Datei</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>größer als 1 MB</source>
        <translation>larger than 1 MB</translation>
    </message>
</context>
<context>
    <name>JumpKind</name>
    <message>
        <source>Freier Sprung</source>
        <translation>Free jump</translation>
    </message>
    <message>
        <source>Squat Jump</source>
        <translation>Squat jump</translation>
    </message>
    <message>
        <source>Countermovement Jump</source>
        <translation>Countermovement jump</translation>
    </message>
    <message>
        <source>CMJ mit Armschwung</source>
        <translation>CMJ with arm swing</translation>
    </message>
    <message>
        <source>Drop Jump</source>
        <translation>Drop jump</translation>
    </message>
</context>
<context>
    <name>LastTryKeys</name>
    <message>
        <source>Noch kein Versuch gemessen.</source>
        <translation>No try measured yet.</translation>
    </message>
    <message>
        <source>ohne Athlet</source>
        <translation>without athlete</translation>
    </message>
    <message>
        <source>Letzter Versuch wieder gültig (%1)</source>
        <translation>Last try valid again (%1)</translation>
    </message>
    <message>
        <source>Letzter Versuch ungültig (%1); Strg+Y: wieder gültig; Strg+G: Grund</source>
        <translation>Last try invalid (%1); Ctrl+Y: valid again; Ctrl+G: reason</translation>
    </message>
    <message>
        <source>Kein Versuch mit Strg+Z als ungültig markiert.</source>
        <translation>No try marked invalid with Ctrl+Z.</translation>
    </message>
    <message>
        <source>Grund für den ungültigen Versuch gespeichert (%1)</source>
        <translation>Reason for the invalid try saved (%1)</translation>
    </message>
</context>
<context>
    <name>LibFtdiBackend</name>
    <message>
        <source>Keine Berechtigung für den USB-Adapter – udev-Regel 60-plenvik-ftdi.rules installieren (siehe README)</source>
        <translation>No permission for the USB adapter – install the udev rule 60-plenvik-ftdi.rules (see README)</translation>
    </message>
</context>
<context>
    <name>MainStatusBar</name>
    <message>
        <source>DAXO</source>
        <translation>DAXO</translation>
    </message>
    <message>
        <source>SIMULATION – keine echte Kontaktmatte</source>
        <translation>SIMULATION – no real contact mat</translation>
    </message>
    <message>
        <source>Matte bereit</source>
        <translation>Mat ready</translation>
    </message>
    <message>
        <source>Keine Kontaktmatte</source>
        <translation>No contact mat</translation>
    </message>
    <message>
        <source>Matte getrennt</source>
        <translation>Mat disconnected</translation>
    </message>
    <message>
        <source>SIMULATION</source>
        <translation>SIMULATION</translation>
    </message>
</context>
<context>
    <name>MatAccess</name>
    <message>
        <source>Die Kontaktmatte wurde schneller gelesen, als das Programm die Änderungen übernehmen konnte. Verlorene Änderungen: %1. Die Messung ist unvollständig.</source>
        <translation>The mat was read faster than the program could take the changes. Lost changes: %1. The measurement is incomplete.</translation>
    </message>
    <message>
        <source>Der Adapter kann nicht selbst abtasten: Abtastung über den Modemstatus.</source>
        <translation>The adapter cannot sample by itself: reading through the modem status.</translation>
    </message>
    <message>
        <source>Der Datenstrom des Adapters startet nicht: Abtastung über den Modemstatus.</source>
        <translation>The adapter&apos;s stream does not start: reading through the modem status.</translation>
    </message>
    <message>
        <source>Abtastung im Adapter und Modemstatus widersprechen sich: Abtastung über den Modemstatus.</source>
        <translation>Sampling in the adapter and the modem status disagree: reading through the modem status.</translation>
    </message>
    <message>
        <source>Der Adapter hat Abtastwerte verloren, weil der Rechner den Datenstrom nicht schnell genug abgeholt hat. Die Messung wurde abgebrochen.</source>
        <translation>The adapter lost samples because the computer did not fetch its stream fast enough. The measurement was stopped.</translation>
    </message>
</context>
<context>
    <name>MeasurementGate</name>
    <message>
        <source>Es läuft bereits eine Messung („%1“). Erst Stop drücken.</source>
        <translation>A measurement is already running (“%1”). Press Stop first.</translation>
    </message>
</context>
<context>
    <name>MeasurementKeeper</name>
    <message>
        <source>Während einer Serienmessung können keine Werte geladen werden.</source>
        <translation>Values cannot be loaded while a series measurement is running.</translation>
    </message>
</context>
<context>
    <name>MeasurementRecorder</name>
    <message>
        <source>Die Messung konnte nicht in der Verlaufsdatenbank gespeichert werden. Sie bleibt im Speicher und wird nach der nächsten Messung und beim Beenden erneut gespeichert.

%1</source>
        <translation>The measurement could not be saved in the history database. It stays in memory and is saved again after the next measurement and when the program ends.

%1</translation>
    </message>
</context>
<context>
    <name>MessageBoxReport</name>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>PageKeys</name>
    <message>
        <source>Messung starten (%1)</source>
        <translation>Start the measurement (%1)</translation>
    </message>
    <message>
        <source>Messung beenden (%1)</source>
        <translation>Stop the measurement (%1)</translation>
    </message>
    <message>
        <source>Ergebnisse zurücksetzen (%1)</source>
        <translation>Reset the results (%1)</translation>
    </message>
</context>
<context>
    <name>RealChange</name>
    <message>
        <source>Kein typischer Fehler: kein Tag mit mindestens 2 Versuchen.</source>
        <translation>No typical error: no day with at least 2 tries.</translation>
    </message>
    <message>
        <source>Typischer Fehler aus %1 Versuchen an einem Tag (Standardabweichung innerhalb des Tages)</source>
        <translation>Typical error from %1 tries on one day (standard deviation within the day)</translation>
    </message>
    <message>
        <source>Typischer Fehler aus %1 Versuchen an %2 Tagen (Standardabweichung innerhalb der Tage, gepoolt)</source>
        <translation>Typical error from %1 tries on %2 days (standard deviation within the days, pooled)</translation>
    </message>
    <message>
        <source>Keine kleinste messbare Änderung: kein Tag mit mindestens 2 Versuchen.</source>
        <translation>No minimal detectable change: no day with at least 2 tries.</translation>
    </message>
    <message>
        <source>Kleinste messbare Änderung = 1,96 · √2 · typischer Fehler aus %1 Versuchen an einem Tag</source>
        <translation>Minimal detectable change = 1.96 · √2 · typical error from %1 tries on one day</translation>
    </message>
    <message>
        <source>Kleinste messbare Änderung = 1,96 · √2 · typischer Fehler aus %1 Versuchen an %2 Tagen</source>
        <translation>Minimal detectable change = 1.96 · √2 · typical error from %1 tries on %2 days</translation>
    </message>
    <message>
        <source>Keine kleinste bedeutsame Änderung: Bestwerte von nur %1 Athleten, nötig sind mindestens %2.</source>
        <translation>No smallest worthwhile change: bests of only %1 athletes, at least %2 are needed.</translation>
    </message>
    <message>
        <source>Kleinste bedeutsame Änderung = 0,2 · Standardabweichung der Bestwerte von %1 Athleten</source>
        <translation>Smallest worthwhile change = 0.2 · standard deviation of the bests of %1 athletes</translation>
    </message>
</context>
<context>
    <name>ResultsOwners</name>
    <message>
        <source>Ergebnisse</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Ergebnisse: %1</source>
        <translation>Results: %1</translation>
    </message>
    <message>
        <source>„%1“ wurde an einem anderen Rechner gelöscht. Von den angezeigten Messungen ist ein Teil ohne Athlet gespeichert, die anderen sind mit dem Athleten gelöscht.</source>
        <translation>“%1” was deleted on another computer. Of the measurements shown, some are kept without athlete, the others were deleted with the athlete.</translation>
    </message>
    <message>
        <source>„%1“ wurde an einem anderen Rechner gelöscht; die Messungen sind ohne Athlet gespeichert.</source>
        <translation>“%1” was deleted on another computer; the measurements are kept without athlete.</translation>
    </message>
    <message>
        <source>„%1“ wurde an einem anderen Rechner gelöscht; die Messung ist ohne Athlet gespeichert.</source>
        <translation>“%1” was deleted on another computer; the measurement is kept without athlete.</translation>
    </message>
    <message>
        <source>„%1“ wurde an einem anderen Rechner mit seinen Messungen gelöscht; die angezeigten Ergebnisse sind nicht mehr gespeichert.</source>
        <translation>“%1” was deleted on another computer together with their measurements; the results shown are no longer kept.</translation>
    </message>
    <message>
        <source>„%1“ wurde an einem anderen Rechner gelöscht.</source>
        <translation>“%1” was deleted on another computer.</translation>
    </message>
</context>
<context>
    <name>SavePath</name>
    <message>
        <source>Die Datei „%1“ existiert bereits. Ersetzen?</source>
        <translation>The file “%1” already exists. Replace it?</translation>
    </message>
</context>
<context>
    <name>SeriesChartView</name>
    <message>
        <source>Seriensprünge</source>
        <translation>Series jumps</translation>
    </message>
    <message>
        <source>Sprung</source>
        <translation>Jump</translation>
    </message>
    <message>
        <source>Zeit [s]</source>
        <translation>Time [s]</translation>
    </message>
</context>
<context>
    <name>SeriesFiles</name>
    <message>
        <source>Die Datei „%1“ kann nicht geschrieben werden: %2</source>
        <translation>The file “%1” cannot be written: %2</translation>
    </message>
    <message>
        <source>Die Datei „%1“ ist keine Wertedatei einer Serienmessung: %2</source>
        <translation>The file “%1” is not a values file of a series measurement: %2</translation>
    </message>
    <message>
        <source>Die Datei „%1“ kann nicht geöffnet werden: %2</source>
        <translation>The file “%1” cannot be opened: %2</translation>
    </message>
    <message>
        <source>Sie ist größer als %1 MB.</source>
        <translation>It is larger than %1 MB.</translation>
    </message>
    <message>
        <source>Die Datei „%1“ kann nicht gelesen werden: %2</source>
        <translation>The file “%1” cannot be read: %2</translation>
    </message>
    <message>
        <source>Die Spaltenzahl in Zeile 1 ist keine Zahl ohne Vorzeichen.</source>
        <translation>The number of columns in line 1 is not an unsigned number.</translation>
    </message>
    <message>
        <source>Die Zeilenzahl in Zeile 2 ist keine Zahl ohne Vorzeichen.</source>
        <translation>The number of rows in line 2 is not an unsigned number.</translation>
    </message>
    <message>
        <source>Die Spaltenzahl in Zeile 1 ist zu groß.</source>
        <translation>The number of columns in line 1 is too large.</translation>
    </message>
    <message>
        <source>Die Zeilenzahl in Zeile 2 ist zu groß.</source>
        <translation>The number of rows in line 2 is too large.</translation>
    </message>
    <message>
        <source>Sie hat %1 Spalten statt %2.</source>
        <translation>It has %1 columns instead of %2.</translation>
    </message>
    <message>
        <source>Ihr fehlt die Kopfzeile.</source>
        <translation>Its header row is missing.</translation>
    </message>
    <message>
        <source>Sie hat %1 Datenzeilen; eine Serie hat höchstens %2 (%3 Sprünge und der letzte Kontakt).</source>
        <translation>It has %1 data rows; a series has at most %2 (%3 jumps and the last contact).</translation>
    </message>
</context>
<context>
    <name>SeriesMeasurement</name>
    <message>
        <source>Warte auf ersten Kontakt</source>
        <translation>Waiting for the first contact</translation>
    </message>
    <message>
        <source>Messung gestartet</source>
        <translation>Measurement started</translation>
    </message>
    <message>
        <source>Messung beendet</source>
        <translation>Measurement finished</translation>
    </message>
    <message>
        <source>Für Messung =&gt; START</source>
        <translation>To measure =&gt; START</translation>
    </message>
    <message>
        <source>FEHLER: Keine Kontaktmatte vorhanden!</source>
        <translation>ERROR: No contact mat present!</translation>
    </message>
    <message>
        <source>Messung abgebrochen: Lesefehler</source>
        <translation>Measurement stopped: read error</translation>
    </message>
</context>
<context>
    <name>SeriesPage</name>
    <message>
        <source>Serientabelle</source>
        <translation>Series table</translation>
    </message>
    <message>
        <source>Werte speichern</source>
        <translation>Save values</translation>
    </message>
    <message>
        <source>Werte laden</source>
        <translation>Load values</translation>
    </message>
    <message>
        <source>CSV speichern</source>
        <translation>Save CSV</translation>
    </message>
    <message>
        <source>Seriensprünge</source>
        <translation>Series jumps</translation>
    </message>
    <message>
        <source>Fortschritt der Serie</source>
        <translation>Progress of the series</translation>
    </message>
    <message>
        <source>Mattenzustand</source>
        <translation>Mat state</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>ASCII-Werte (*.txt)</source>
        <translation>ASCII values (*.txt)</translation>
    </message>
    <message>
        <source>Während einer Serienmessung können keine Werte geladen werden.</source>
        <translation>Values cannot be loaded while a series measurement is running.</translation>
    </message>
    <message>
        <source>CSV-Trennzeichen getrennt (*.csv)</source>
        <translation>CSV comma-separated (*.csv)</translation>
    </message>
    <message>
        <source>Rohdaten speichern</source>
        <translation>Save raw data</translation>
    </message>
    <message>
        <source>Es gibt noch keine Rohdaten: sie entstehen bei einer Serienmessung.</source>
        <translation>There is no raw data yet: it comes from a series measurement.</translation>
    </message>
    <message>
        <source>Eine Wertedatei enthält keine Rohdaten.</source>
        <translation>A values file holds no raw data.</translation>
    </message>
</context>
<context>
    <name>SeriesReport</name>
    <message>
        <source>Der Bericht konnte nicht erstellt werden.</source>
        <translation>The report could not be created.</translation>
    </message>
</context>
<context>
    <name>ServerHistorySource</name>
    <message>
        <source>Der Vereinsserver antwortet nicht.</source>
        <translation>The club server does not answer.</translation>
    </message>
</context>
<context>
    <name>SetAsideDialog</name>
    <message>
        <source>Zurückgestellte Messungen</source>
        <translation>Set-aside measurements</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Art</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Athlet</source>
        <translation>Athlete</translation>
    </message>
    <message>
        <source>Grund</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Erneut senden</source>
        <translation>Send again</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>–</source>
        <translation>–</translation>
    </message>
    <message>
        <source>Diese Änderungen hat der Vereinsserver abgelehnt. Sie bleiben auf diesem Rechner; „Erneut senden“ schickt die gewählten (ohne Wahl alle) noch einmal, z. B. nachdem ein Name geändert oder die Datenbank umgestellt wurde. „Verwerfen…“ nimmt die gewählte aus der Liste: Der Vereinsserver bekommt sie nie.</source>
        <translation>The club server refused these changes. They stay on this computer; “Send again” sends the chosen ones (all when none is chosen) once more, e.g. after a name was changed or the database was converted. “Discard…” takes the chosen one out of the list: the club server never gets it.</translation>
    </message>
    <message>
        <source>Verwerfen…</source>
        <translation>Discard…</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Nimmt die gewählte Änderung aus der Liste; der Vereinsserver bekommt sie nie</source>
        <translation>Takes the chosen change out of the list; the club server never gets it</translation>
    </message>
</context>
<context>
    <name>SetAsideTexts</name>
    <message>
        <source>Einzelsprung</source>
        <translation>Single jump</translation>
    </message>
    <message>
        <source>Kontakt</source>
        <translation>Contact</translation>
    </message>
    <message>
        <source>Serie</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>Athlet gespeichert</source>
        <translation>Athlete saved</translation>
    </message>
    <message>
        <source>Athlet angelegt</source>
        <translation>Athlete added</translation>
    </message>
    <message>
        <source>Messung gelöscht</source>
        <translation>Measurement deleted</translation>
    </message>
    <message>
        <source>Athlet gelöscht</source>
        <translation>Athlete deleted</translation>
    </message>
    <message>
        <source>Athleten zusammengeführt</source>
        <translation>Athletes merged</translation>
    </message>
    <message>
        <source>Messung korrigiert</source>
        <translation>Measurement corrected</translation>
    </message>
    <message>
        <source>ohne Athlet</source>
        <translation>without athlete</translation>
    </message>
    <message>
        <source>%1 vom %2, %3</source>
        <translation>%1 of %2, %3</translation>
    </message>
    <message>
        <source>Messung: %1</source>
        <translation>Measurement: %1</translation>
    </message>
    <message>
        <source>Eine Messung</source>
        <translation>A measurement</translation>
    </message>
    <message>
        <source>Korrektur der Messung: %1</source>
        <translation>Correction of the measurement: %1</translation>
    </message>
    <message>
        <source>Korrektur einer Messung</source>
        <translation>Correction of a measurement</translation>
    </message>
    <message>
        <source>Athlet „%1“</source>
        <translation>Athlete “%1”</translation>
    </message>
    <message>
        <source>Löschung einer Messung</source>
        <translation>Deletion of a measurement</translation>
    </message>
    <message>
        <source>Löschung eines Athleten</source>
        <translation>Deletion of an athlete</translation>
    </message>
    <message>
        <source>Zusammenführung in den Athleten „%1“</source>
        <translation>Merge into the athlete “%1”</translation>
    </message>
    <message>
        <source>Sie ist zurückgestellt; die anderen Änderungen werden weiter gesendet. „Athleten → Zurückgestellte Messungen…“ zeigt sie mit dem Grund, sendet sie erneut oder verwirft sie.</source>
        <translation>It has been set aside; the other changes are still sent. “Athletes → Set-aside measurements…” shows it with the reason, sends it again or discards it.</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat eine Änderung abgelehnt: %2</source>
        <translation>The club server %1 refused a change: %2</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat eine Messung abgelehnt (%2): %3</source>
        <translation>The club server %1 refused a measurement (%2): %3</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat eine Messung abgelehnt: %2</source>
        <translation>The club server %1 refused a measurement: %2</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat eine Korrektur abgelehnt (%2): %3</source>
        <translation>The club server %1 refused a correction (%2): %3</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat den Athleten „%2“ abgelehnt: %3</source>
        <translation>The club server %1 refused the athlete “%2”: %3</translation>
    </message>
    <message>
        <source>Wird der Athlet geändert (etwa sein Name), geht die neue Fassung an ihrer Stelle.</source>
        <translation>When the athlete is edited (their name, say), the new version goes in its place.</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat eine Löschung abgelehnt (%2): %3</source>
        <translation>The club server %1 refused a deletion (%2): %3</translation>
    </message>
    <message>
        <source>Der Vereinsserver %1 hat eine Zusammenführung abgelehnt (%2): %3</source>
        <translation>The club server %1 refused a merge (%2): %3</translation>
    </message>
    <message>
        <source>Diese zurückgestellte Änderung verwerfen?

%1

Auf diesem Rechner bleibt sie, wie sie ist; der Vereinsserver bekommt sie nie.</source>
        <translation>Discard this set-aside change?

%1

On this computer it stays as it is; the club server never gets it.</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>Die Einstellungen konnten nicht gelesen werden.
%1</source>
        <translation>The settings could not be read.
%1</translation>
    </message>
    <message>
        <source>Die Einstellungen konnten nicht gespeichert werden.
%1</source>
        <translation>The settings could not be saved.
%1</translation>
    </message>
</context>
<context>
    <name>SimulatedMatBackend</name>
    <message>
        <source>Zeile %1: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>Nach „loop“ (Zeile %1) darf nichts mehr folgen.</source>
        <translation>Nothing may follow “loop” (line %1).</translation>
    </message>
    <message>
        <source>Nach „loop“ steht zu viel: „%1“.</source>
        <translation>Too much after “loop”: “%1”.</translation>
    </message>
    <message>
        <source>„loop“ braucht davor mindestens eine Phase („on …“ oder „off …“).</source>
        <translation>“loop” needs at least one phase before it (“on …” or “off …”).</translation>
    </message>
    <message>
        <source>„%1“ ist keine Anweisung. Erlaubt sind „on Sekunden“, „off Sekunden“ und „loop“.</source>
        <translation>“%1” is not a statement. Allowed are “on seconds”, “off seconds” and “loop”.</translation>
    </message>
    <message>
        <source>Nach „%1“ fehlt die Dauer in Sekunden.</source>
        <translation>The duration in seconds is missing after “%1”.</translation>
    </message>
    <message>
        <source>Nach der Dauer steht zu viel: „%1“.</source>
        <translation>Too much after the duration: “%1”.</translation>
    </message>
    <message>
        <source>„%1“ ist keine gültige Dauer: erwartet wird eine Zahl von Sekunden über 0 und höchstens 3600, z. B. 0,215.</source>
        <translation>“%1” is not a valid duration: expected is a number of seconds above 0 and at most 3600, e.g. 0.215.</translation>
    </message>
    <message>
        <source>Das Skript enthält keine Phase: es braucht mindestens eine Zeile „on Sekunden“ oder „off Sekunden“.</source>
        <translation>The script holds no phase: it needs at least one line “on seconds” or “off seconds”.</translation>
    </message>
    <message>
        <source>Die Skriptdatei „%1“ kann nicht gelesen werden: %2</source>
        <translation>The script file “%1” cannot be read: %2</translation>
    </message>
    <message>
        <source>Fehler in der Skriptdatei „%1“:
%2</source>
        <translation>Error in the script file “%1”:
%2</translation>
    </message>
    <message>
        <source>Das Skript hat mehr als 1 000 000 Phasen.</source>
        <translation>The script has more than 1,000,000 phases.</translation>
    </message>
    <message>
        <source>Die Skriptdatei „%1“ ist größer als 16 MB und wird nicht gelesen.</source>
        <translation>The script file “%1” is larger than 16 MB and is not read.</translation>
    </message>
</context>
<context>
    <name>SimulatedMatWindow</name>
    <message>
        <source>Simulierte Kontaktmatte</source>
        <translation>Simulated contact mat</translation>
    </message>
    <message>
        <source>Kontaktmatte</source>
        <translation>Contact mat</translation>
    </message>
    <message>
        <source>Skript neu starten</source>
        <translation>Restart script</translation>
    </message>
    <message>
        <source>Maustaste oder Leertaste gedrückt halten = auf der Matte.</source>
        <translation>Hold the mouse button or the space bar = on the mat.</translation>
    </message>
    <message>
        <source>Auf der Matte</source>
        <translation>On the mat</translation>
    </message>
    <message>
        <source>Nicht auf der Matte</source>
        <translation>Not on the mat</translation>
    </message>
    <message>
        <source>Zeigt den Zustand des abgespielten Skripts</source>
        <translation>Shows the state of the script being played</translation>
    </message>
    <message>
        <source>Maustaste oder Leertaste gedrückt halten = auf der Matte.
Loslassen = nicht auf der Matte.</source>
        <translation>Hold the mouse button or the space bar = on the mat.
Let go = not on the mat.</translation>
    </message>
    <message>
        <source>Maustaste oder Leertaste gedrückt halten = auf der Matte</source>
        <translation>Hold the mouse button or the space bar = on the mat</translation>
    </message>
    <message>
        <source>Skript zu Ende (%1 s): die Matte bleibt frei.</source>
        <translation>Script finished (%1 s): the mat stays free.</translation>
    </message>
    <message>
        <source>Skriptzeit: %1 s</source>
        <translation>Script time: %1 s</translation>
    </message>
    <message>
        <source>Skript starten</source>
        <translation>Start script</translation>
    </message>
    <message>
        <source>Das Skript „%1“ spielt ab, sobald „Skript starten“ gedrückt wird; bis dahin ist die Matte frei. „Skript neu starten“ beginnt es von vorn. Maus und Tastatur ändern hier nichts.</source>
        <translation>The script “%1” plays once “Start script” is pressed; until then the mat is free. “Restart script” starts it again from the top. Mouse and keyboard change nothing here.</translation>
    </message>
    <message>
        <source>Das Skript wartet auf „Skript starten“.</source>
        <translation>The script waits for “Start script”.</translation>
    </message>
</context>
<context>
    <name>SingleJumpPage</name>
    <message>
        <source>Ergebnisse</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Ermittelte Werte:</source>
        <translation>Measured values:</translation>
    </message>
    <message>
        <source>Kontaktzeit:</source>
        <translation>Contact:</translation>
    </message>
    <message>
        <source>Flugzeit:</source>
        <translation>Flight:</translation>
    </message>
    <message>
        <source>Höhe:</source>
        <translation>Height:</translation>
    </message>
    <message>
        <source>EKA:</source>
        <translation>EKA:</translation>
    </message>
    <message>
        <source>---- [ms]</source>
        <translation>---- [ms]</translation>
    </message>
    <message>
        <source>---- [cm]</source>
        <translation>---- [cm]</translation>
    </message>
    <message>
        <source>----</source>
        <translation>----</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>FEHLER: Keine Kontaktmatte vorhanden!</source>
        <translation>ERROR: No contact mat present!</translation>
    </message>
    <message>
        <source>%1 [ms]</source>
        <translation>%1 [ms]</translation>
    </message>
    <message>
        <source>%1 [cm]</source>
        <translation>%1 [cm]</translation>
    </message>
    <message>
        <source>RSI:</source>
        <translation>RSI:</translation>
    </message>
    <message>
        <source>EKA = Flugzeit² / Kontaktzeit, in Sekunden</source>
        <translation>EKA = flight time² / contact time, in seconds</translation>
    </message>
    <message>
        <source>RSI = Sprunghöhe in m / Kontaktzeit in s</source>
        <translation>RSI = jump height in m / contact time in s</translation>
    </message>
    <message>
        <source>Sprungart</source>
        <translation>Kind of jump</translation>
    </message>
    <message>
        <source>Sprungart der nächsten Messung</source>
        <translation>Kind of jump of the next measurement</translation>
    </message>
    <message>
        <source>Fallhöhe</source>
        <translation>Drop height</translation>
    </message>
    <message>
        <source>Fallhöhe des Drop Jumps in cm</source>
        <translation>Drop height of the drop jump in cm</translation>
    </message>
    <message>
        <source> cm</source>
        <translation> cm</translation>
    </message>
    <message>
        <source>Versuch %1 von %2</source>
        <translation>Try %1 of %2</translation>
    </message>
    <message>
        <source>Versuche fertig (%1 von %2)</source>
        <translation>Tries done (%1 of %2)</translation>
    </message>
    <message>
        <source>Als Nächstes %1: %2</source>
        <translation>Next up %1: %2</translation>
    </message>
    <message>
        <source>Unsicher gemessen (%1): Versuch wiederholen</source>
        <translation>Measured uncertainly (%1): repeat the try</translation>
    </message>
    <message>
        <source>F8: den Versuch trotzdem zählen</source>
        <translation>F8: count the try anyway</translation>
    </message>
</context>
<context>
    <name>SoundController</name>
    <message>
        <source>Töne aus</source>
        <translation>Sound off</translation>
    </message>
</context>
<context>
    <name>SoundOutput</name>
    <message>
        <source>Die Tonausgabe ist gestört: Töne aus.</source>
        <translation>The sound output failed: tones off.</translation>
    </message>
    <message>
        <source>Kein Tonausgabegerät gefunden: Töne aus.</source>
        <translation>No sound output found: tones off.</translation>
    </message>
    <message>
        <source>Der Tonserver antwortet nicht: Töne aus.</source>
        <translation>The sound server does not answer: tones off.</translation>
    </message>
</context>
<context>
    <name>SoundSettingsPage</name>
    <message>
        <source>Töne für den Athleten abspielen</source>
        <translation>Play tones for the athlete</translation>
    </message>
    <message>
        <source>Lautstärke [%]</source>
        <translation>Volume [%]</translation>
    </message>
    <message>
        <source>Lautstärke:</source>
        <translation>Volume:</translation>
    </message>
    <message>
        <source>Klick bei jeder Landung</source>
        <translation>Click at each landing</translation>
    </message>
    <message>
        <source>Ein kurzer Ton, wenn eine Messung auf den Athleten wartet,
ein Piepton in jeder der letzten drei Sekunden einer Serie
und ein Schlusston am Ende einer Serie oder eines Sprungs.</source>
        <translation>A short tone when a measurement waits for the athlete,
a beep in each of the last three seconds of a series
and an end tone when a series or a jump ends.</translation>
    </message>
    <message>
        <source>[%]</source>
        <translation>[%]</translation>
    </message>
</context>
<context>
    <name>StatisticsPage</name>
    <message>
        <source>Kontaktzeit</source>
        <translation>Contact time</translation>
    </message>
    <message>
        <source>Flugzeit</source>
        <translation>Flight time</translation>
    </message>
    <message>
        <source>Höhe</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Anzahl:</source>
        <translation>Count:</translation>
    </message>
    <message>
        <source>Minimum:</source>
        <translation>Minimum:</translation>
    </message>
    <message>
        <source>Maximum:</source>
        <translation>Maximum:</translation>
    </message>
    <message>
        <source>Mittelwert:</source>
        <translation>Mean:</translation>
    </message>
    <message>
        <source>Standardabw.:</source>
        <translation>Std. dev.:</translation>
    </message>
    <message>
        <source>Spannweite:</source>
        <translation>Range:</translation>
    </message>
    <message>
        <source>Anzahl</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Mittelwert</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>StdAbw</source>
        <translation>StdDev</translation>
    </message>
    <message>
        <source>Spannweite</source>
        <translation>Range</translation>
    </message>
</context>
<context>
    <name>SystemCheck</name>
    <message>
        <source>Plattform-Plugin: %1</source>
        <translation>Platform plugin: %1</translation>
    </message>
    <message>
        <source>Plattform-Plugin: fehlt, das Fenster kann nicht erscheinen. Paket qt6-qpa-plugins installieren.</source>
        <translation>Platform plugin: missing, the window cannot appear. Install the package qt6-qpa-plugins.</translation>
    </message>
    <message>
        <source>Datenbanktreiber SQLite: vorhanden</source>
        <translation>SQLite database driver: present</translation>
    </message>
    <message>
        <source>Datenbanktreiber SQLite: fehlt, Messungen werden nicht gespeichert. Paket %1 installieren.</source>
        <translation>SQLite database driver: missing, measurements are not saved. Install the package %1.</translation>
    </message>
    <message>
        <source>Datenbanktreiber PostgreSQL: vorhanden</source>
        <translation>PostgreSQL database driver: present</translation>
    </message>
    <message>
        <source>Datenbanktreiber PostgreSQL: fehlt, der eingestellte Vereinsserver ist nicht erreichbar. Paket %1 installieren.</source>
        <translation>PostgreSQL database driver: missing, the chosen club server cannot be reached. Install the package %1.</translation>
    </message>
    <message>
        <source>Datenbanktreiber PostgreSQL: fehlt (nur für einen Vereinsserver nötig: Paket %1).</source>
        <translation>PostgreSQL database driver: missing (needed only for a club server: package %1).</translation>
    </message>
    <message>
        <source>libftdi: Version %1</source>
        <translation>libftdi: version %1</translation>
    </message>
    <message>
        <source>libftdi: nicht nutzbar, die Matte lässt sich nicht öffnen. Paket libftdi1-2 installieren.</source>
        <translation>libftdi: not usable, the mat cannot be opened. Install the package libftdi1-2.</translation>
    </message>
    <message>
        <source>udev-Regel für den Adapter: %1</source>
        <translation>udev rule for the adapter: %1</translation>
    </message>
    <message>
        <source>udev-Regel für den Adapter: fehlt, ohne Root-Rechte lässt sich die Matte nicht öffnen. Das Paket plenvik neu installieren oder 60-plenvik-ftdi.rules nach /etc/udev/rules.d kopieren.</source>
        <translation>udev rule for the adapter: missing, the mat cannot be opened without root rights. Reinstall the package plenvik or copy 60-plenvik-ftdi.rules to /etc/udev/rules.d.</translation>
    </message>
    <message>
        <source>Datenordner %1: beschreibbar</source>
        <translation>Data folder %1: writable</translation>
    </message>
    <message>
        <source>Datenordner %1: nicht beschreibbar, Messungen werden nicht gespeichert. Rechte des Ordners prüfen.</source>
        <translation>Data folder %1: not writable, measurements are not saved. Check the folder&apos;s permissions.</translation>
    </message>
    <message>
        <source>Tonausgabe: %1</source>
        <translation>Sound output: %1</translation>
    </message>
    <message>
        <source>Tonausgabe: keine gefunden (zum Messen nicht nötig; für Töne ein Audiogerät oder das Paket pipewire-pulse bzw. pulseaudio).</source>
        <translation>Sound output: none found (not needed for measuring; for tones a sound device or the package pipewire-pulse or pulseaudio).</translation>
    </message>
    <message>
        <source>[ok]</source>
        <translation>[ok]</translation>
    </message>
    <message>
        <source>[FEHLT]</source>
        <translation>[MISSING]</translation>
    </message>
    <message>
        <source>[fehlt, optional]</source>
        <translation>[missing, optional]</translation>
    </message>
    <message>
        <source>Alles Nötige ist vorhanden.
</source>
        <translation>Everything needed is there.
</translation>
    </message>
    <message>
        <source>Es fehlt etwas, das das Programm braucht.
</source>
        <translation>Something the program needs is missing.
</translation>
    </message>
    <message>
        <source>Das Plattform-Plugin fehlt (Paket qt6-qpa-plugins). Das Fenster kann nicht erscheinen.</source>
        <translation>The platform plugin is missing (package qt6-qpa-plugins). The window cannot appear.</translation>
    </message>
</context>
<context>
    <name>TFormAbout</name>
    <message>
        <source>Info</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Messprogramm zur Erfassung von 
Kontakt-/Flugzeiten sowie der 
daraus berechneten 
Sprunghöhen.</source>
        <translation>Measuring program for recording 
contact and flight times and 
the jump heights computed 
from them.</translation>
    </message>
    <message>
        <source>Software-Version:</source>
        <translation>Software version:</translation>
    </message>
    <message>
        <source>Hardware-Version:</source>
        <translation>Hardware version:</translation>
    </message>
    <message>
        <source>Windows-Version:</source>
        <translation>Windows version:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TFormEinstellungen</name>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>USB-Anschlüsse</source>
        <translation>USB connections</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>USB-Anschluss</source>
        <translation>USB connection</translation>
    </message>
    <message>
        <source>Prellzeit bei Sprung/Kontakt:</source>
        <translation>Debounce time for jump/contact:</translation>
    </message>
    <message>
        <source>Zeit für Serienmessung:</source>
        <translation>Duration of a series measurement:</translation>
    </message>
    <message>
        <source>Prellzeit bei Sprung/Kontakt [ms]</source>
        <translation>Debounce time for jump/contact [ms]</translation>
    </message>
    <message>
        <source>Zeit für Serienmessung [s]</source>
        <translation>Duration of a series measurement [s]</translation>
    </message>
    <message>
        <source>[ms]</source>
        <translation>[ms]</translation>
    </message>
    <message>
        <source>[s]</source>
        <translation>[s]</translation>
    </message>
    <message>
        <source>Messungen</source>
        <translation>Measurements</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbruch</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>USB-Liste (*.txt)</source>
        <translation>USB list (*.txt)</translation>
    </message>
    <message>
        <source>Datenbank</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Klang</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Modemstatus (Standard)</source>
        <translation>Modem status (default)</translation>
    </message>
    <message>
        <source>Im Adapter getaktet</source>
        <translation>Clocked in the adapter</translation>
    </message>
    <message>
        <source>Abtastung</source>
        <translation>Sampling</translation>
    </message>
    <message>
        <source>Abtastrate im Adapter</source>
        <translation>Sampling rate in the adapter</translation>
    </message>
    <message>
        <source>Abtastung:</source>
        <translation>Sampling:</translation>
    </message>
    <message>
        <source>Messunsicherheit höchstens [ms]</source>
        <translation>Measurement uncertainty at most [ms]</translation>
    </message>
    <message>
        <source>Messunsicherheit höchstens:</source>
        <translation>Uncertainty at most:</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>Messprogram für Kontaktmatte</source>
        <translation>Measuring program for contact mats</translation>
    </message>
    <message>
        <source>Einzelmessung</source>
        <translation>Single jump</translation>
    </message>
    <message>
        <source>Kontaktzeit</source>
        <translation>Contact time</translation>
    </message>
    <message>
        <source>Serienmessung</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>Grafik</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>Statistik</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source> – SIMULATION</source>
        <translation> – SIMULATION</translation>
    </message>
    <message>
        <source>Wollen Sie das Programm wirklich beenden?</source>
        <translation>Do you really want to exit the program?</translation>
    </message>
    <message>
        <source>FEHLER: Keine Kontaktmatte vorhanden!</source>
        <translation>ERROR: No contact mat present!</translation>
    </message>
    <message>
        <source>&amp;Datei</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Beenden</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Messung</source>
        <translation>&amp;Measurement</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>&amp;Einzel</source>
        <translation>S&amp;ingle jump</translation>
    </message>
    <message>
        <source>&amp;Kontaktzeit</source>
        <translation>&amp;Contact time</translation>
    </message>
    <message>
        <source>&amp;Serie</source>
        <translation>&amp;Series</translation>
    </message>
    <message>
        <source>&amp;Grafik</source>
        <translation>&amp;Graph</translation>
    </message>
    <message>
        <source>St&amp;atistik</source>
        <translation>St&amp;atistics</translation>
    </message>
    <message>
        <source>&amp;Optionen</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>&amp;Einstellungen</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Anleitung</source>
        <translation>&amp;User guide</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>Simulierte &amp;Matte</source>
        <translation>Simulated &amp;mat</translation>
    </message>
    <message>
        <source>Die Anleitung wurde nicht gefunden: %1</source>
        <translation>The user guide was not found: %1</translation>
    </message>
    <message>
        <source>Die Anleitung %1 konnte nicht geöffnet werden: auf diesem Rechner ist kein Programm zum Anzeigen eingerichtet. Bitte die Datei in einem Browser öffnen.</source>
        <translation>The user guide %1 could not be opened: no program to show it is set up on this computer. Please open the file in a web browser.</translation>
    </message>
    <message>
        <source>Bericht als &amp;PDF…</source>
        <translation>&amp;Report as PDF…</translation>
    </message>
    <message>
        <source>Bericht &amp;drucken…</source>
        <translation>&amp;Print report…</translation>
    </message>
    <message>
        <source>Keine Serie vorhanden: Für einen Bericht zuerst eine Serie messen oder Werte laden.</source>
        <translation>No series: for a report, measure a series or load values first.</translation>
    </message>
    <message>
        <source>PDF-Dokument (*.pdf)</source>
        <translation>PDF document (*.pdf)</translation>
    </message>
    <message>
        <source>Der Bericht konnte nicht gedruckt werden.</source>
        <translation>The report could not be printed.</translation>
    </message>
    <message>
        <source>Einstellungen konnten nicht gespeichert werden. Trotzdem beenden?</source>
        <translation>The settings could not be saved. Exit anyway?</translation>
    </message>
    <message>
        <source>&amp;Athleten</source>
        <translation>&amp;Athletes</translation>
    </message>
    <message>
        <source>Athlet &amp;wählen…</source>
        <translation>&amp;Choose athlete…</translation>
    </message>
    <message>
        <source>&amp;Verlauf…</source>
        <translation>&amp;History…</translation>
    </message>
    <message>
        <source>%1 Messung(en) konnten nicht im Verlauf gespeichert werden und gehen beim Beenden verloren.

%2

Trotzdem beenden?</source>
        <translation>%1 measurement(s) could not be saved in the history and are lost when the program ends.

%2

Exit anyway?</translation>
    </message>
    <message>
        <source>A&amp;nzeige für Athleten</source>
        <translation>&amp;Display for athletes</translation>
    </message>
    <message>
        <source>Messungen &amp;sichern…</source>
        <translation>Back &amp;up measurements…</translation>
    </message>
    <message>
        <source>&amp;Zurückgestellte Messungen…</source>
        <translation>Se&amp;t-aside measurements…</translation>
    </message>
    <message>
        <source>&amp;Testtag…</source>
        <translation>Testing &amp;day…</translation>
    </message>
    <message>
        <source>Testtag-Ta&amp;belle…</source>
        <translation>Testing day ta&amp;ble…</translation>
    </message>
    <message>
        <source>Zeitmessung prüfen</source>
        <translation>Check timing</translation>
    </message>
    <message>
        <source>&amp;Zeitmessung prüfen…</source>
        <translation>&amp;Verify timing…</translation>
    </message>
    <message>
        <source>&amp;Kennwerte…</source>
        <translation>&amp;Figures…</translation>
    </message>
</context>
<context>
    <name>TFormTest</name>
    <message>
        <source>Mattentest</source>
        <translation>Mat test</translation>
    </message>
    <message>
        <source>KONTAKT</source>
        <translation>CONTACT</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Abtastung: %1 ms (99 %: %2 ms)</source>
        <translation>Sampling: %1 ms (99 %: %2 ms)</translation>
    </message>
    <message>
        <source>Abtastung: –</source>
        <translation>Sampling: –</translation>
    </message>
    <message>
        <source>Abtastung im Adapter: %1 Hz</source>
        <translation>Sampling in the adapter: %1 Hz</translation>
    </message>
    <message>
        <source>Abtastung im Adapter: %1 Hz (gemessen %2 Hz, ±%3 ms)</source>
        <translation>Sampling in the adapter: %1 Hz (measured %2 Hz, ±%3 ms)</translation>
    </message>
</context>
<context>
    <name>TeamReport</name>
    <message>
        <source>Der Teambericht konnte nicht erstellt werden.</source>
        <translation>The team report could not be created.</translation>
    </message>
</context>
<context>
    <name>TestDayDialog</name>
    <message>
        <source>Testtag</source>
        <translation>Testing day</translation>
    </message>
    <message>
        <source>Athleten des Tages</source>
        <translation>Athletes of the day</translation>
    </message>
    <message>
        <source>Anhaken, wer heute testet; die Reihenfolge mit „Nach oben“ und „Nach unten“ oder durch Ziehen</source>
        <translation>Tick who tests today; change the order with “Move up” and “Move down” or by dragging</translation>
    </message>
    <message>
        <source>Nach &amp;oben</source>
        <translation>Move &amp;up</translation>
    </message>
    <message>
        <source>Nach oben</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>Nach &amp;unten</source>
        <translation>Move &amp;down</translation>
    </message>
    <message>
        <source>Nach unten</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>Versuche je Sprungart</source>
        <translation>Tries per kind of jump</translation>
    </message>
    <message>
        <source>Versuche %1</source>
        <translation>Tries %1</translation>
    </message>
    <message>
        <source>Reihenfolge</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>reihum</source>
        <translation>in turn</translation>
    </message>
    <message>
        <source>nacheinander</source>
        <translation>one after another</translation>
    </message>
    <message>
        <source>Jeder Athlet einen Versuch, dann der nächste</source>
        <translation>Each athlete one try, then the next</translation>
    </message>
    <message>
        <source>Alle Versuche eines Athleten, dann der nächste</source>
        <translation>All tries of one athlete, then the next</translation>
    </message>
    <message>
        <source>Nächsten Athleten automatisch wählen</source>
        <translation>Choose the next athlete automatically</translation>
    </message>
    <message>
        <source>Reihenfolge:</source>
        <translation>Order:</translation>
    </message>
</context>
<context>
    <name>TestDayPlan</name>
    <message>
        <source>Freier Sprung</source>
        <translation>Free jump</translation>
    </message>
    <message>
        <source>Squat Jump</source>
        <translation>Squat jump</translation>
    </message>
    <message>
        <source>Countermovement Jump</source>
        <translation>Countermovement jump</translation>
    </message>
    <message>
        <source>CMJ mit Armschwung</source>
        <translation>CMJ with arm swing</translation>
    </message>
    <message>
        <source>Drop Jump</source>
        <translation>Drop jump</translation>
    </message>
    <message>
        <source>Kontaktzeit</source>
        <translation>Contact time</translation>
    </message>
    <message>
        <source>Sprungserie</source>
        <translation>Jump series</translation>
    </message>
</context>
<context>
    <name>TestDayWindow</name>
    <message>
        <source>[ms]</source>
        <translation>[ms]</translation>
    </message>
    <message>
        <source>RSI</source>
        <translation>RSI</translation>
    </message>
    <message>
        <source>[cm]</source>
        <translation>[cm]</translation>
    </message>
    <message>
        <source>Testtag-Tabelle</source>
        <translation>Testing day table</translation>
    </message>
    <message>
        <source>&amp;Tag:</source>
        <translation>&amp;Day:</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>Bester Versuch mit ★; ungültige Versuche in Klammern zählen nicht.</source>
        <translation>Best try marked ★; invalid tries in brackets do not count.</translation>
    </message>
    <message>
        <source>Mannschaft</source>
        <translation>Team</translation>
    </message>
    <message>
        <source>Versuche</source>
        <translation>Tries</translation>
    </message>
    <message>
        <source>Art</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Höhe [cm]</source>
        <translation>Height [cm]</translation>
    </message>
    <message>
        <source>Kontaktzeit [ms]</source>
        <translation>Contact time [ms]</translation>
    </message>
    <message>
        <source>EKA</source>
        <translation>EKA</translation>
    </message>
    <message>
        <source>Bester</source>
        <translation>Best</translation>
    </message>
    <message>
        <source>EKA = Flugzeit² / Kontaktzeit, in Sekunden</source>
        <translation>EKA = flight time² / contact time, in seconds</translation>
    </message>
    <message>
        <source>RSI = Sprunghöhe in m / Kontaktzeit in s</source>
        <translation>RSI = jump height in m / contact time in s</translation>
    </message>
    <message>
        <source>Ö&amp;ffnen</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>&amp;Ungültig</source>
        <translation>&amp;Invalid</translation>
    </message>
    <message>
        <source>&amp;Anderem Athleten zuordnen…</source>
        <translation>&amp;Move to another athlete…</translation>
    </message>
    <message>
        <source>&amp;Neu auswerten…</source>
        <translation>Evaluate &amp;again…</translation>
    </message>
    <message>
        <source>&amp;CSV speichern…</source>
        <translation>Save &amp;CSV…</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>CSV-Trennzeichen getrennt (*.csv)</source>
        <translation>CSV comma-separated (*.csv)</translation>
    </message>
    <message>
        <source>PDF-Datei (*.pdf)</source>
        <translation>PDF file (*.pdf)</translation>
    </message>
    <message>
        <source>Athlet</source>
        <translation>Athlete</translation>
    </message>
    <message>
        <source>%1: Versuche</source>
        <translation>%1: tries</translation>
    </message>
    <message>
        <source>%1: Bester %2</source>
        <translation>%1: best %2</translation>
    </message>
    <message>
        <source>%1: Mittel %2</source>
        <translation>%1: mean %2</translation>
    </message>
    <message>
        <source>%1: Mittlere Kontaktzeit [ms]</source>
        <translation>%1: mean contact time [ms]</translation>
    </message>
    <message>
        <source>%1: RSI</source>
        <translation>%1: RSI</translation>
    </message>
    <message>
        <source>★ Bester</source>
        <translation>★ best</translation>
    </message>
    <message>
        <source>ungültig</source>
        <translation>invalid</translation>
    </message>
    <message>
        <source>&amp;Gültig</source>
        <translation>&amp;Valid</translation>
    </message>
    <message>
        <source>Gültig</source>
        <translation>Valid</translation>
    </message>
    <message>
        <source>Ungültig</source>
        <translation>Invalid</translation>
    </message>
    <message>
        <source>Teambericht als &amp;PDF…</source>
        <translation>Team report as &amp;PDF…</translation>
    </message>
    <message>
        <source>Des besten Versuchs</source>
        <translation>Of the best try</translation>
    </message>
    <message>
        <source>%1: Höhe [cm]</source>
        <translation>%1: height [cm]</translation>
    </message>
    <message>
        <source>%1: Kontaktzeit [ms]</source>
        <translation>%1: contact time [ms]</translation>
    </message>
    <message>
        <source>G&amp;rund für ungültig…</source>
        <translation>&amp;Reason for invalid…</translation>
    </message>
    <message>
        <source>Ungültig: %1</source>
        <translation>Invalid: %1</translation>
    </message>
    <message>
        <source>Unsicher gemessen (%1): zählt nicht für Bestwert und Mittel</source>
        <translation>Measured uncertainly (%1): counts for neither best nor mean</translation>
    </message>
</context>
<context>
    <name>TimingCertificates</name>
    <message>
        <source>Die Prüfungen der Zeitmessung lassen sich nicht lesen: %1</source>
        <translation>The timing checks cannot be read: %1</translation>
    </message>
    <message>
        <source>Die Prüfung der Zeitmessung lässt sich nicht speichern: %1</source>
        <translation>The timing check cannot be saved: %1</translation>
    </message>
</context>
<context>
    <name>TimingCheckCommand</name>
    <message>
        <source>%1 von %2 Änderungen geschaltet</source>
        <translation>%1 of %2 changes switched</translation>
    </message>
    <message>
        <source>In der ersten Sekunde hat die Matte keine Änderung gemeldet: Es steht niemand auf der Matte, oder ihre beiden Drähte sind nicht verbunden. Es wurde nichts geschrieben.</source>
        <translation>The mat reported no change in the first second: nobody stands on the mat, or its two wires are not connected. Nothing was written.</translation>
    </message>
    <message>
        <source>Prüfung nicht möglich: %1</source>
        <translation>Check not possible: %1</translation>
    </message>
    <message>
        <source>Geprüft: %1 von %2 Änderungen gesehen, Verzögerung (Median) %3 ms, Streuung (99 %) ±%4 ms, größte ±%5 ms.</source>
        <translation>Checked: %1 of %2 changes seen, delay (median) %3 ms, spread (99 %) ±%4 ms, largest ±%5 ms.</translation>
    </message>
</context>
<context>
    <name>TimingCheckController</name>
    <message>
        <source>Das Ergebnis der Prüfung konnte nicht im Verlauf gespeichert werden. %1</source>
        <translation>The result of the check could not be saved in the history. %1</translation>
    </message>
    <message>
        <source>Der Verlauf ist nicht geöffnet.</source>
        <translation>The history is not open.</translation>
    </message>
</context>
<context>
    <name>TimingCheckRun</name>
    <message>
        <source>Dieser Adapter kann RTS nicht schalten: Die Prüfung ist nur mit der Kontaktmatte am FTDI-Adapter möglich.</source>
        <translation>This adapter cannot switch RTS: the check needs the contact mat on its FTDI adapter.</translation>
    </message>
    <message>
        <source>Die Kontaktmatte lässt sich nicht lesen.</source>
        <translation>The contact mat cannot be read.</translation>
    </message>
    <message>
        <source>Änderungen der Kontaktmatte sind verloren gegangen.</source>
        <translation>Changes of the contact mat were lost.</translation>
    </message>
</context>
<context>
    <name>TimingCheckTexts</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Im Adapter getaktet, %1 Hz</source>
        <translation>Clocked in the adapter, %1 Hz</translation>
    </message>
    <message>
        <source>Modemstatus</source>
        <translation>Modem status</translation>
    </message>
    <message>
        <source>Eine Flugzeit beginnt und endet mit einer Änderung der Matte. Bei %1 ms Flugzeit (%2 cm) ändert eine Streuung von ±%3 an beiden Enden die Höhe um höchstens ±%4 cm. Die Verzögerung ist bei jeder Änderung gleich und fällt aus jeder gemessenen Zeit heraus.</source>
        <translation>A flight time begins and ends with a change of the mat. At a flight time of %1 ms (%2 cm), a spread of ±%3 at both ends changes the height by at most ±%4 cm. The delay is the same for every change and drops out of every time measured.</translation>
    </message>
    <message>
        <source>Nicht gesehen: %1, zusätzlich gesehen: %2. Jede fehlende oder zusätzliche Änderung verfälscht einen Sprung: Kabel und Stecker prüfen und die Prüfung wiederholen.</source>
        <translation>Not seen: %1, seen in addition: %2. Every missing or additional change falsifies a jump: check cable and plugs and repeat the check.</translation>
    </message>
    <message>
        <source>Bereit: jemand steht auf der Matte, oder ihre beiden Drähte sind verbunden.</source>
        <translation>Ready: someone stands on the mat, or its two wires are connected.</translation>
    </message>
    <message>
        <source>Prüfung läuft: %1 von %2 Änderungen geschaltet, %3 gesehen.</source>
        <translation>Check running: %1 of %2 changes switched, %3 seen.</translation>
    </message>
    <message>
        <source>Prüfung beendet.</source>
        <translation>Check finished.</translation>
    </message>
    <message>
        <source>%1 von %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>In der ersten Sekunde hat die Matte keine Änderung gemeldet: Es steht niemand auf der Matte, oder ihre beiden Drähte sind nicht verbunden. Die Prüfung wurde beendet.</source>
        <translation>The mat reported no change in the first second: nobody stands on the mat, or its two wires are not connected. The check was ended.</translation>
    </message>
    <message>
        <source>Prüfung abgebrochen.</source>
        <translation>Check cancelled.</translation>
    </message>
    <message>
        <source>Prüfung nicht möglich: %1</source>
        <translation>Check not possible: %1</translation>
    </message>
</context>
<context>
    <name>TimingCheckWindow</name>
    <message>
        <source>Zeitmessung prüfen</source>
        <translation>Check timing</translation>
    </message>
    <message>
        <source>Die Prüfung schaltet den Ausgang RTS des Adapters 200-mal in 20 Sekunden um und misst über denselben Weg wie jede Messung, wann die Matte die Änderung meldet. Dazu steht jemand ruhig auf der Matte, oder die beiden Drähte der Matte sind miteinander verbunden.</source>
        <translation>The check switches the adapter&apos;s RTS output 200 times in 20 seconds and measures, along the same path as every measurement, when the mat reports the change. For it, someone stands still on the mat, or the mat&apos;s two wires are connected to each other.</translation>
    </message>
    <message>
        <source>Fortschritt</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>Verzögerung (Median):</source>
        <translation>Delay (median):</translation>
    </message>
    <message>
        <source>Streuung (99 %):</source>
        <translation>Spread (99 %):</translation>
    </message>
    <message>
        <source>Streuung (größte):</source>
        <translation>Spread (largest):</translation>
    </message>
    <message>
        <source>Auflösung:</source>
        <translation>Resolution:</translation>
    </message>
    <message>
        <source>Gesehene Änderungen:</source>
        <translation>Changes seen:</translation>
    </message>
    <message>
        <source>Nicht gesehen:</source>
        <translation>Not seen:</translation>
    </message>
    <message>
        <source>Zusätzlich gesehen:</source>
        <translation>Seen in addition:</translation>
    </message>
    <message>
        <source>Lesart:</source>
        <translation>Reading:</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>&amp;Abbrechen</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Schl&amp;ießen</source>
        <translation>C&amp;lose</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>UsbDeviceTree</name>
    <message>
        <source>Die Datei „%1“ kann nicht geschrieben werden: %2</source>
        <translation>The file “%1” cannot be written: %2</translation>
    </message>
</context>
<context>
    <name>ValueDoubt</name>
    <message>
        <source>Abtastung im Adapter</source>
        <translation>sampling in the adapter</translation>
    </message>
    <message>
        <source>Lesepause des Rechners</source>
        <translation>computer&apos;s reading pause</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>±%1 cm (Flugzeit %2)</source>
        <translation>±%1 cm (flight time %2)</translation>
    </message>
</context>
</TS>
