#!/usr/bin/env bash
# Installs the built Debian package into a fresh Debian 12 root, as a new user
# would on a clean system, and checks that it works there: first without its
# recommended packages, then with them. In each: `plenvik --check` passes, and
# one scripted single jump on the simulated mat, worked through the real X11
# platform plugin on a virtual display, ends up in the history database.
# Last, with the SQLite driver removed, the check fails naming its package
# and the program says so at start.
#
#   check-fresh-root.sh BUILD_DIR SCRATCH_DIR VERSION
#
# The fresh root (mmdebstrap --variant=apt bookworm, a folder) and the downloaded
# packages are kept in a cache folder ($PLENVIK_TESTROOT_CACHE, by default
# ~/.cache/plenvik-testroot), so a second run neither bootstraps nor
# downloads again. Needs root (chroot, mounts). Exit code 77 (skipped) only
# when the Debian mirror cannot be reached.
set -uo pipefail
build=$(cd "$1" && pwd)
scratch=$2
version=$3
mirror=http://deb.debian.org/debian
security=http://deb.debian.org/debian-security
cache=${PLENVIK_TESTROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plenvik-testroot}
base=$cache/bookworm-apt
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
step() { echo "== $(date +%T) $*"; }

if [ "$(id -u)" -ne 0 ]; then
  echo "FAIL: the fresh-root test needs root (chroot and mounts)" >&2
  exit 1
fi
for tool in mmdebstrap xvfb-run xdotool openbox sqlite3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

mirror_reachable() {
  timeout 20 bash -c 'exec 3<>/dev/tcp/deb.debian.org/80' 2>/dev/null
}

rm -rf "$scratch"
mkdir -p "$scratch" "$cache/archives/partial"
scratch=$(cd "$scratch" && pwd)

# The package.
deb=$(bash "$(dirname "$0")/build-deb.sh" "$build" "$scratch/out" "$version") || exit 1

# The fresh root, made once and kept.
if [ ! -d "$base" ]; then
  if ! mirror_reachable; then
    echo "SKIP: the Debian mirror deb.debian.org cannot be reached, so no fresh Debian 12 root can be made" >&2
    exit 77
  fi
  step "making a fresh Debian 12 root (once; kept in $cache)"
  if ! mmdebstrap --variant=apt --mode=root --format=directory bookworm "$base.tmp" \
      "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
      "deb $security bookworm-security main" >"$scratch/mmdebstrap.log" 2>&1; then
    tail -n 30 "$scratch/mmdebstrap.log" >&2
    rm -rf "$base.tmp"
    echo "FAIL: mmdebstrap could not make a Debian 12 root" >&2
    exit 1
  fi
  mv "$base.tmp" "$base"
fi

root=$scratch/root
mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -l "${mounts[$i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT
bind() { mkdir -p "$2" && mount --bind "$1" "$2" && mounts+=("$2"); }

step "copying the fresh root"
cp -a "$base" "$root" || { echo "FAIL: cannot copy $base" >&2; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc" && mounts+=("$root/proc")
bind /dev "$root/dev"
bind "$cache/archives" "$root/var/cache/apt/archives"
# The virtual display's socket folder, seen from the root too.
mkdir -p -m 1777 /tmp/.X11-unix
bind /tmp/.X11-unix "$root/tmp/.X11-unix"
cp "$deb" "$root/tmp/plenvik.deb"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }

step "apt-get update in the root"
if ! in_root apt-get update >"$scratch/apt-update.log" 2>&1; then
  cat "$scratch/apt-update.log" >&2
  if ! mirror_reachable; then
    echo "SKIP: the Debian mirror deb.debian.org cannot be reached from the fresh root" >&2
    exit 77
  fi
  echo "FAIL: apt-get update in the fresh root" >&2
  exit 1
fi

# One single jump measured on the simulated mat inside the root, worked with
# xdotool on a virtual display the root's program draws on.
measure_single_jump() {
  local label=$1 home=$scratch/home-$label
  rm -rf "$root/root/.local/share/Plenvik"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    root=$1
    openbox --sm-disable >/dev/null 2>&1 &
    i=0
    while [ $i -lt 100 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      sleep 0.1; i=$((i + 1))
    done
    # The display'"'"'s key, where the program in the root can read it.
    cp "$XAUTHORITY" "$root/tmp/xauthority"
    mkdir -p -m 700 "$root/tmp/runtime"
    chroot "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/root DISPLAY="$DISPLAY" \
      XAUTHORITY=/tmp/xauthority XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=xcb \
      plenvik --simulate=/usr/share/plenvik/examples/single-jump.txt &
    program=$!
    window() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1; }
    main=$(window "Messprogram.*") || true
    sim=$(window "Simulierte Kontaktmatte") || true
    if [ -z "$main" ] || [ -z "$sim" ]; then
      echo "the program window did not appear" >&2
      kill $program 2>/dev/null; exit 1
    fi
    sleep 1
    # Start on the single-jump page, then play the script into it: the
    # athlete lands, takes off and lands again.
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool mousemove --window "$main" 63 349 click 1
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$sim")"
    xdotool mousemove --window "$sim" 40 $((HEIGHT - 18)) click 1
    sleep 4
    # What the page shows, kept beside the logs.
    import -window root "$2" 2>/dev/null || true
    # Closed as a user does: the window manager asks the window to close.
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key alt+F4
    # "Wollen Sie das Programm wirklich beenden?" – Ja. Without Qt'"'"'s German
    # texts (a recommended package) the button is Qt'"'"'s English "Yes".
    timeout 10 xdotool search --sync --onlyvisible --name "^Beenden\$" >/dev/null && sleep 0.5
    xdotool key alt+j
    sleep 1
    kill -0 $program 2>/dev/null && xdotool key alt+y
    for i in $(seq 50); do kill -0 $program 2>/dev/null || break; sleep 0.2; done
    kill $program 2>/dev/null && { echo "the program did not end when closed" >&2; exit 1; }
    wait $program
  ' sh "$root" "$scratch/screen-$label.png" >"$scratch/run-$label.log" 2>&1
  local rc=$?
  local db=$root/root/.local/share/Plenvik/verlauf.sqlite
  if [ $rc -ne 0 ]; then
    cat "$scratch/run-$label.log" >&2
    fail "$label: the program could not be worked through its window (exit $rc)"
  elif [ ! -f "$db" ]; then
    cat "$scratch/run-$label.log" >&2
    fail "$label: no history database $db after a single jump"
  else
    local kept
    kept=$(sqlite3 "$db" "SELECT COUNT(*) || ' ' || ROUND(MAX(flight_time), 2) FROM measurements WHERE jump_count = 1")
    # single-jump.txt flies 0.498 s after a 0.212 s contact.
    [ "$kept" = "1 0.5" ] || fail "$label: history holds '$kept' single jumps/flight time, expected '1 0.5'"
    echo "$label: single jump kept in the history ($kept)"
  fi
}

check_installed() {
  local label=$1
  out=$(in_root plenvik --check 2>&1)
  rc=$?
  echo "--- plenvik --check ($label)"
  echo "$out"
  [ $rc -eq 0 ] || fail "$label: plenvik --check exited with $rc"
  measure_single_jump "$label"
}

step "installing the package without recommended packages"
if in_root apt-get install -y --no-install-recommends /tmp/plenvik.deb >"$scratch/install-plain.log" 2>&1; then
  check_installed "ohne-empfohlene"
else
  cat "$scratch/install-plain.log" >&2
  fail "apt-get install --no-install-recommends of the package"
fi
grep -q '\[ok\] Datenbanktreiber SQLite' <<<"${out:-}" ||
  fail "without recommends the SQLite driver is not there"

step "installing the recommended packages too"
if in_root apt-get install -y /tmp/plenvik.deb >"$scratch/install-full.log" 2>&1; then
  # apt installs recommends of a package only when it installs that package:
  # reinstall so that they come now.
  recommends=$(in_root dpkg-query -W -f='${Recommends}' plenvik | sed 's/([^)]*)//g; s/ *| *[^ ,]*//g; s/,/ /g')
  in_root apt-get install -y $recommends >>"$scratch/install-full.log" 2>&1 ||
    { cat "$scratch/install-full.log" >&2; fail "apt-get install of the recommended packages: $recommends"; }
  check_installed "mit-empfohlenen"
  grep -q '\[ok\] Datenbanktreiber PostgreSQL' <<<"${out:-}" ||
    fail "with recommends the PostgreSQL driver is not there"
else
  cat "$scratch/install-full.log" >&2
  fail "apt-get install of the package with recommends"
fi

# A driver taken away after the installation: the check names its package
# and fails, and the program says so once at start and goes on.
step "without the SQLite driver"
in_root dpkg -r --force-depends libqt6sql6-sqlite >"$scratch/remove-sqlite.log" 2>&1 ||
  { cat "$scratch/remove-sqlite.log" >&2; fail "dpkg -r libqt6sql6-sqlite"; }
out=$(in_root plenvik --check 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "without the SQLite driver plenvik --check exited with $rc, not 1"
grep -q '\[FEHLT\] Datenbanktreiber SQLite.*libqt6sql6-sqlite' <<<"$out" ||
  fail "without the SQLite driver plenvik --check did not name libqt6sql6-sqlite: $out"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  root=$1
  cp "$XAUTHORITY" "$root/tmp/xauthority"
  chroot "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/root DISPLAY="$DISPLAY" \
    XAUTHORITY=/tmp/xauthority XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=xcb plenvik --simulate &
  program=$!
  box=$(timeout 30 xdotool search --sync --onlyvisible --name "^Fehler\$" | head -n1)
  import -window root "$2" 2>/dev/null || true
  kill $program 2>/dev/null; wait $program 2>/dev/null
  [ -n "$box" ]
' sh "$root" "$scratch/screen-ohne-sqlite.png" >"$scratch/run-ohne-sqlite.log" 2>&1 ||
  { cat "$scratch/run-ohne-sqlite.log" >&2; fail "without the SQLite driver no message appeared at start"; }

[ $status -eq 0 ] && echo "fresh Debian 12 root: package installs and works with and without recommends"
exit $status
