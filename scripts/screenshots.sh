#!/usr/bin/env bash
# Makes the pictures of the user guide (docs/anleitung/bilder/*.png) from the
# program itself: starts the built program with the simulated mat under Xvfb
# in a scratch working folder, works it with xdotool like a trainer would
# (menus, Start buttons, pages, dialogs) and saves each window with
# ImageMagick's import. Run it again whenever the windows change.
#
#   bash scripts/screenshots.sh [path to the built plenvik]
#
# Two runs: the first replays examples/serie-30s.txt (single jump, contact,
# a 12-second series for a new athlete, graph, statistics, the series report,
# settings); the second works the mat by hand (--simulate) for the mat test and
# the simulated mat's window, and the timing check.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
program=$(realpath "${1:-$root/build/src/app/plenvik}")
out=$root/docs/anleitung/bilder
[ -x "$program" ] || { echo "Kein Programm unter $program: erst bauen (scripts/build.sh)." >&2; exit 1; }

if [ -z "${PLENVIK_SHOTS_IN_XVFB:-}" ]; then
  exec env PLENVIK_SHOTS_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$program"
fi

# German number format (decimal comma) and the program's German texts.
export LANG=de_DE.UTF-8 LANGUAGE=de QT_QPA_PLATFORM=xcb
unset LC_ALL
mkdir -p "$out"
work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
# The history database of these runs stays in the scratch folder.
export XDG_DATA_HOME=$work/data
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  # The throw-away club server of the last run, if it was started.
  [ -f "$work/pgstate" ] && bash "$root/tests/history/postgres-server.sh" cleanup "$work/pgstate"
  rm -rf "$work"
}
trap cleanup EXIT

# A short series, all graph aids on, the main window right of the simulated
# mat's window (there is no window manager to place them).
printf '[Messung]\r\nPrellSerie=100\r\nZeitSerie=12\r\n\r\n[Grafik]\r\nSerieZeigeMW=1\r\nSerieZeigeYGitter=1\r\nSerieZeigeXGitter=1\r\nSerieZeigeCursor=1\r\n\r\n[Fenster]\r\nMainLeft=420\r\nMainTop=10\r\n' >"$work/Plenvik.INI"

start() {
  (cd "$work" && exec "$program" "$@" >"$work/plenvik.log" 2>&1) &
  app_pid=$!
  main=$(window "Messprogram.*")
  sleep 1
}
stop() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}
# The window whose whole title matches $1 (ASCII: xdotool's pattern does not
# match umlauts), once it is shown.
window() {
  local id
  id=$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) || true
  if [ -z "$id" ]; then
    echo "Fenster \"$1\" erscheint nicht." >&2
    cat "$work/plenvik.log" >&2
    exit 1
  fi
  echo "$id"
}
click() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; sleep 0.3; }
# Main menu: the menu at position $1 (0 = Datei), its item at position $2.
menu() {
  click "$main" 20 9
  for ((i = 0; i < $1; i++)); do xdotool key Right; done
  for ((i = 0; i < $2; i++)); do xdotool key Down; done
  xdotool key Return
  sleep 0.6
}
park() { xdotool mousemove 1270 1010; sleep 0.3; }
shot() {
  import -window "$1" "$out/$2"
  echo "$out/$2: $(identify -format '%wx%h' "$out/$2")"
}
# A question asked over a window of the same title ($1): the newest window of
# that title is the question; saved as $2, then answered with Escape (No).
shot_question() {
  shot "$(xdotool search --onlyvisible --name "^$1\$" | tail -n1)" "$2"
  xdotool key Escape
  sleep 0.4
}

# Without a window manager a dialog gets the keyboard only when given it.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || true; sleep 0.2; }
# In "Athlet wählen" (window $1): a new athlete "name:birth year".
new_athlete() {
  focus "$1"
  xdotool key alt+n
  focus "$(window "Neuer Athlet")"
  xdotool type --delay 40 "${2%%:*}"
  xdotool key Tab
  xdotool type --delay 40 "${2##*:}"
  xdotool key Return
  sleep 0.6
}

# --- First run: the recorded series, started with the simulated mat's
# script button (its lower left corner) right after the program came up.
# Its history is its own, so that the third run starts without athletes.
export XDG_DATA_HOME=$work/data-series
start --simulate="$root/examples/serie-30s.txt"
sim=$(window "Simulierte Kontaktmatte")
eval "$(xdotool getwindowgeometry --shell "$sim")"
click "$sim" 40 $((HEIGHT - 18))

# Einzelmessung: Start while the athlete is in the air; the next contact and
# flight are measured, the landing after it ends the measurement.
click "$main" 63 349
sleep 3
park
shot "$main" einzelmessung.png

# Kontaktzeit (Messung → Kontaktzeit).
menu 1 2
click "$main" 63 349
sleep 2
park
shot "$main" kontaktzeit.png

# The series is measured for an athlete, whom the report names.
menu 3 0
choose=$(window "Athlet w.*hlen")
new_athlete "$choose" "Jana Berger:2009"
focus "$choose"
xdotool key alt+w
sleep 0.5

# Serienmessung (Messung → Serie): 12 seconds from the first contact.
menu 1 3
click "$main" 50 357
sleep 15
park
shot "$main" serienmessung.png

# Grafik (Messung → Grafik): mean lines, grids and the cursor on jump 6.
menu 1 4
xdotool mousemove --window "$main" 250 150
sleep 0.3
xdotool mousemove --window "$main" 252 152
sleep 0.5
shot "$main" grafik.png

# Statistik (Messung → Statistik).
menu 1 5
park
shot "$main" statistik.png

# Bericht (Datei → Bericht als PDF…): the file dialog takes the name, the
# program adds ".pdf"; the guide shows the first page.
# (A menu opened by a click has no current item for Return: keys instead.)
focus "$main"
xdotool key alt+d
sleep 0.3
xdotool key p
sleep 0.6
xdotool type --delay 20 "$work/bericht"
xdotool key Return
for _ in $(seq 50); do [ -s "$work/bericht.pdf" ] && break; sleep 0.2; done
pdftoppm -png -r 70 -f 1 -l 1 -singlefile "$work/bericht.pdf" "$out/bericht"
echo "$out/bericht.png: $(identify -format '%wx%h' "$out/bericht.png")"

# Einstellungen (Optionen → Einstellungen): page "Messungen", then "USB-Anschluss".
menu 2 0
settings=$(window Einstellungen)
shot "$settings" einstellungen-messungen.png
click "$settings" 60 15
shot "$settings" einstellungen-usb.png
# Page "Klang", the last one: three tabs on from "USB-Anschluss".
focus "$settings"
xdotool key ctrl+Tab ctrl+Tab ctrl+Tab
sleep 0.3
shot "$settings" einstellungen-klang.png
xdotool key Escape
stop

# --- Second run: the mat worked by hand in its own window.
start --simulate
sim=$(window "Simulierte Kontaktmatte")
xdotool windowmove "$sim" 0 0
menu 1 0
test=$(window Mattentest)
xdotool mousemove --window "$sim" 200 120 mousedown 1
sleep 0.6
shot "$test" mattentest.png
shot "$sim" simulierte-matte.png
xdotool mouseup 1
focus "$test"
xdotool key Escape
sleep 0.5
# Messung → Zeitmessung prüfen…: the check bridges the simulated mat's wires
# and runs its 20 seconds; the window shows the figures afterwards.
menu 1 7
timing=$(window "Zeitmessung pr.*fen")
focus "$timing"
xdotool key alt+s
sleep 23
park
shot "$timing" zeitmessung-pruefen.png
focus "$timing"
xdotool key Escape
stop

# --- The same with the mat sampled in the (simulated) adapter: the mat test
# window shows the rate set, the rate measured and the uncertainty once the
# fit has settled.
cp "$work/Plenvik.INI" "$work/Plenvik.INI.saved"
printf '[Messung]\r\nPrellSerie=100\r\nZeitSerie=12\r\nAbtastung=10000\r\n\r\n[Fenster]\r\nMainLeft=420\r\nMainTop=10\r\n' >"$work/Plenvik.INI"
start --simulate
sim=$(window "Simulierte Kontaktmatte")
xdotool windowmove "$sim" 0 0
menu 1 0
test=$(window Mattentest)
sleep 3
xdotool mousemove --window "$sim" 200 120 mousedown 1
sleep 0.6
shot "$test" mattentest-adapter.png
xdotool mouseup 1
stop
mv "$work/Plenvik.INI.saved" "$work/Plenvik.INI"

# --- Third run: athletes, measurements by hand and the history, with a club
# server set that cannot be reached (the measurements wait on the laptop).
export XDG_DATA_HOME=$work/data
printf '[Messung]\r\nPrellSerie=80\r\nZeitSerie=6\r\n\r\n[Fenster]\r\nMainLeft=420\r\nMainTop=10\r\n\r\n[Datenbank]\r\nModus=Server\r\nHost=localhost\r\nPort=5499\r\nName=verein\r\nBenutzer=trainer\r\n' >"$work/Plenvik.INI"
start --simulate
sim=$(window "Simulierte Kontaktmatte")
xdotool windowmove "$sim" 0 0
on() { xdotool mousemove --window "$sim" 200 120 mousedown 1; sleep "$1"; }
off() { xdotool mouseup 1; sleep "$1"; }

# Athleten → Athlet wählen…: three new athletes, the last one chosen.
menu 3 0
choose=$(window "Athlet w.*hlen")
for entry in "Ben Graf:2008" "Mia Kaya:2010" "Jana Berger:2009"; do
  new_athlete "$choose" "$entry"
done
shot "$choose" athlet-waehlen.png
# The same name once more: the question before a second "Ben Graf" (No).
focus "$choose"
xdotool key alt+n
focus "$(window "Neuer Athlet")"
xdotool type --delay 40 "ben  graf"
xdotool key Return
sleep 0.8
shot_question "Athlet w.*hlen" athlet-gleicher-name.png
focus "$choose"
xdotool key alt+w
sleep 0.5

# A countermovement jump: the kind is chosen right of the page's buttons
# (the third entry); Start, the athlete steps onto the mat, takes off and
# lands. The page then counts her next try ("Versuch 2 von 3").
click "$main" 370 349
xdotool key Home Down Down Return
sleep 0.3
click "$main" 63 349
on 1.0; off 0.45; on 0.3; off 0.5
park
shot "$main" einzelmessung-cmj.png

# Two drop jumps from 40 cm and a six-second series by hand (the last
# entry, "Drop Jump").
click "$main" 370 349
xdotool key End Return
sleep 0.3
for flight in 0.42 0.48; do
  click "$main" 63 349
  on 0.25; off "$flight"; on 0.3; off 0.5
done
park
shot "$main" einzelmessung-dropjump.png
# Messung → Anzeige für Athleten: the last drop jump, large. Then moved off
# the screen (no window manager to close it), out of the later pictures.
menu 1 6
display=$(window "Anzeige f.*r Athleten")
park
shot "$display" anzeige.png
xdotool windowmove "$display" 1300 0
sleep 0.3
# Strg+Z: the last drop jump invalid at once; Strg+G: why, kept with it.
focus "$main"
xdotool key ctrl+z
sleep 0.3
xdotool key ctrl+g
reason=$(window "Grund f.*r ung.*ltig")
focus "$reason"
xdotool type --delay 40 "Knie angezogen"
sleep 0.3
shot "$reason" grund-ungueltig.png
xdotool key Return
sleep 0.3
menu 1 3
click "$main" 50 357
sleep 0.3
for i in 1 2 3 4 5 6 7; do on 0.22; off 0.45; done
sleep 3

# Optionen → Einstellungen, page "Datenbank".
menu 2 0
settings=$(window Einstellungen)
click "$settings" 60 15
focus "$settings"
xdotool key Right Right
sleep 0.4
shot "$settings" einstellungen-datenbank.png
xdotool key Escape

# Athleten → Verlauf…: the chosen athlete's measurements, the series marked.
menu 3 1
history=$(window Verlauf)
focus "$history"
xdotool key Tab
sleep 0.3
park
shot "$history" verlauf.png
xdotool key Escape

# Athleten → Testtag…: the three athletes ticked for the day.
menu 3 3
day=$(window Testtag)
focus "$day"
for _ in 1 2 3; do xdotool key space Down; sleep 0.2; done
park
shot "$day" testtag.png
xdotool key Return
sleep 0.5
# Athleten → Testtag-Tabelle…: the day's team table, the series chosen below.
menu 3 4
testday=$(window Testtag-Tabelle)
focus "$testday"
park
shot "$testday" testtag-tabelle.png
# "Neu auswerten…" for the series (the chosen athlete's last try, below):
# a debounce time longer than her contacts, the question with the old and
# the new number of jumps; "Nein" keeps the series as it is.
click "$testday" 80 483
focus "$testday"
xdotool key alt+n
debounce=$(window "Neu auswerten")
focus "$debounce"
xdotool key ctrl+a
xdotool type --delay 40 600
xdotool key Return
sleep 1
shot_question "Neu auswerten" testtag-neu-auswerten.png
focus "$testday"
xdotool key Escape
sleep 0.4

# Athleten → Kennwerte… (the menu's last item): Jana Berger's figures of the
# day, her drop jumps from 40 cm and the series among them.
click "$main" 20 9
for _ in 1 2 3; do xdotool key Right; done
xdotool key Up Return
sleep 0.8
figures=$(window Kennwerte)
focus "$figures"
park
shot "$figures" kennwerte.png
xdotool key Escape
sleep 0.4

# Athleten → Athlet wählen… again, Jana Berger (chosen) marked: the question
# of "Löschen…" (No), the choice of "Zusammenführen…" and its question (No).
menu 3 0
choose=$(window "Athlet w.*hlen")
focus "$choose"
xdotool key alt+l
sleep 0.8
shot_question "Athlet w.*hlen" athlet-loeschen.png
focus "$choose"
xdotool key alt+z
merge=$(window "Zusammenf.*hren")
focus "$merge"
shot "$merge" athlet-zusammenfuehren.png
xdotool key Return
sleep 0.8
shot_question "Athlet w.*hlen" athlet-zusammenfuehren-frage.png
focus "$choose"
xdotool key Escape
stop

# A doubtful try on the testing day: the scripted mat lands 3 s after the
# script's start while the program is held (SIGSTOP) for a third of a second,
# as a busy laptop holds its reading. The page asks to repeat the try.
printf 'off 1.0\non 1.5\noff 0.5\non 3\n' >"$work/unsicher.txt"
start --simulate="$work/unsicher.txt"
sim=$(window "Simulierte Kontaktmatte")
xdotool windowmove "$sim" 0 0
eval "$(xdotool getwindowgeometry --shell "$sim")"
click "$main" 63 349
click "$sim" 40 $((HEIGHT - 18))
sleep 2.45
kill -STOP "$app_pid"
sleep 0.35
kill -CONT "$app_pid"
sleep 1.5
park
shot "$main" unsicher-gemessen.png
stop

# --- Fourth run: a throw-away club server (the tests' PostgreSQL cluster on a
# Unix socket): a name that a LATIN1 database refuses, listed in
# "Zurückgestellte Messungen" with the question of "Verwerfen…", and the
# message after a restore from a dump.
pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
bash "$root/tests/history/postgres-server.sh" setup "$work/pgstate"
socket=$(head -n 1 "$work/pgstate")
as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
pg() { as_server_user "$pgbin/$1" -h "$socket" -U plenvik "${@:2}"; }
pg createdb -E LATIN1 --locale=C -T template0 verein_latin1
server_ini() {
  printf '[Messung]\r\nPrellSerie=80\r\nZeitSerie=6\r\n\r\n[Fenster]\r\nMainLeft=420\r\nMainTop=10\r\n\r\n[Datenbank]\r\nModus=Server\r\nHost=%s\r\nPort=5432\r\nName=%s\r\nBenutzer=plenvik\r\n' "$socket" "$1" >"$work/Plenvik.INI"
}
jump() {
  click "$main" 63 349
  on 0.3; off 0.45; on 0.3; off 0.8
}
# A laptop of the server's database $1 with its history in $work/$2, the
# athlete $3 ("name:birth year") created and chosen.
server_laptop() {
  export XDG_DATA_HOME=$work/$2
  server_ini "$1"
  start --simulate
  sim=$(window "Simulierte Kontaktmatte")
  xdotool windowmove "$sim" 0 0
  menu 3 0
  choose=$(window "Athlet w.*hlen")
  new_athlete "$choose" "$3"
  focus "$choose"
  xdotool key alt+w
  sleep 0.5
}
server_laptop verein_latin1 data-latin1 "Anna Schulz:2010"
jump
menu 3 0
choose=$(window "Athlet w.*hlen")
focus "$choose"
xdotool key alt+n
focus "$(window "Neuer Athlet")"
# The L with stroke is not in LATIN1; xdotool types it only in a UTF-8 locale.
LC_ALL=C.UTF-8 xdotool type --delay 40 "Łucja Nowak"
xdotool key Tab
xdotool type --delay 40 2011
xdotool key Return
focus "$(window Fehler)"
xdotool key Return
sleep 0.4
focus "$choose"
xdotool key alt+w
sleep 0.5
jump
# Athleten → Zurückgestellte Messungen…
menu 3 2
setaside=$(window "Zur.*ckgestellte Messungen")
park
shot "$setaside" zurueckgestellt.png
# The first row (the athlete) chosen, then "Verwerfen…": its question (No).
click "$setaside" 200 90
eval "$(xdotool getwindowgeometry --shell "$setaside")"
click "$setaside" 150 $((HEIGHT - 23))
sleep 0.5
shot_question "Zur.*ckgestellte Messungen" zurueckgestellt-verwerfen.png
focus "$setaside"
xdotool key Escape
stop

# A restore from a dump: the laptop's measurement made after the dump is
# sent again, and the laptop says once what happened.
server_laptop plenvik data-restore "Mia Kaya:2010"
jump
sleep 1
pg pg_dump -Fc plenvik >"$work/plenvik.dump"
jump
sleep 1
pg dropdb --force plenvik
pg createdb plenvik
pg pg_restore -d plenvik <"$work/plenvik.dump"
menu 3 0
restored=$(window Plenvik)
shot "$restored" server-zurueckgespielt.png
xdotool key Return
sleep 0.4
focus "$(window "Athlet w.*hlen")"
xdotool key Escape
stop

# Another club's database chosen (here written into Plenvik.INI before a
# start): the laptop asks whether the first server's rows go there too.
pg createdb zweiter_verein
server_ini zweiter_verein
start --simulate
copy=$(window "Anderer Vereinsserver")
shot "$copy" server-wechseln.png
xdotool key Escape
stop
