#!/usr/bin/env bash
# Builds the Debian package with CPack, unpacks it with dpkg -x into a scratch
# root and checks it: the file list, the runtime dependencies found by
# dpkg-shlibdeps, the udev rule, the desktop entry and metainfo (validated),
# the guide with its pictures, and that the installed program starts offscreen
# and quits.
#
#   check-package.sh BUILD_DIR SCRATCH_DIR VERSION
set -uo pipefail
build=$(cd "$1" && pwd)
scratch=$2
version=$3
app_id=de.daxo.plenvik
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

rm -rf "$scratch"
mkdir -p "$scratch/home"
scratch=$(cd "$scratch" && pwd)

deb=$(bash "$(dirname "$0")/build-deb.sh" "$build" "$scratch/out" "$version") || exit 1
root=$scratch/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x $deb" >&2; exit 1; }
dpkg-deb -e "$deb" "$scratch/DEBIAN" || { echo "FAIL: dpkg-deb -e $deb" >&2; exit 1; }

# File list: everything the user needs, and nothing else (no headers, static
# libraries or build leftovers).
required=(
  usr/bin/plenvik
  usr/lib/udev/rules.d/60-plenvik-ftdi.rules
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  usr/share/plenvik/anleitung/anleitung.html
)
for f in "${required[@]}"; do
  [ -f "$root/$f" ] || fail "missing in package: /$f"
done
[ -x "$root/usr/bin/plenvik" ] || fail "/usr/bin/plenvik is not executable"
while IFS= read -r f; do
  case "$f" in
    ./usr/bin/plenvik | ./usr/lib/udev/rules.d/60-plenvik-ftdi.rules | \
    "./usr/share/applications/$app_id.desktop" | "./usr/share/metainfo/$app_id.metainfo.xml" | \
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" | \
    ./usr/share/icons/hicolor/[0-9]*x[0-9]*/apps/"$app_id".png | \
    ./usr/share/plenvik/anleitung/* | ./usr/share/plenvik/examples/*) ;;
    *) fail "unexpected file in package: ${f#.}" ;;
  esac
done < <(cd "$root" && find . -type f -o -type l)

# Runtime dependencies: dpkg-shlibdeps found the libraries, and the platform
# plugins that Qt loads at run time are named by hand.
depends=$(sed -n 's/^Depends: //p' "$scratch/DEBIAN/control")
for dep in libqt6widgets6 libqt6charts6 libqt6printsupport6 libftdi1-2 libc6 qt6-qpa-plugins libqt6sql6-sqlite; do
  grep -q "\b$dep\b" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
if readelf -d "$root/usr/bin/plenvik" | grep -Eq 'R(UN)?PATH'; then
  fail "installed program keeps a build RPATH: $(readelf -d "$root/usr/bin/plenvik" | grep -E 'R(UN)?PATH')"
fi

# udev: the FTDI adapter becomes accessible to the logged-in user.
rule=$root/usr/lib/udev/rules.d/60-plenvik-ftdi.rules
if [ -f "$rule" ]; then
  grep -Eq 'ATTRS?\{idVendor\}=="0403"' "$rule" || fail "udev rule does not match FTDI's vendor id 0403"
  grep -q 'TAG+="uaccess"' "$rule" || fail 'udev rule lacks TAG+="uaccess"'
fi

# Desktop entry and metainfo validate, and point at what the package holds.
desktop=$root/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log" >&2; fail "appstreamcli validate"; }
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ "$exec_name" = plenvik ] || fail "desktop entry starts '$exec_name', not plenvik"
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ "$icon_name" = "$app_id" ] || fail "desktop entry names icon '$icon_name', not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "metainfo does not launch $app_id.desktop"

# The guide: every picture and style sheet it refers to is in the package.
guide_dir=$root/usr/share/plenvik/anleitung
if [ -f "$guide_dir/anleitung.html" ]; then
  while IFS= read -r ref; do
    case "$ref" in http:* | https:* | mailto:* | \#*) continue ;; esac
    [ -f "$guide_dir/${ref%%#*}" ] || fail "guide refers to $ref, which the package lacks"
  done < <(grep -oE '(src|href)="[^"]+"' "$guide_dir/anleitung.html" | sed -E 's/^(src|href)="(.*)"$/\2/')
fi

# The installed program starts offscreen, answers and quits by itself: its
# libraries and Qt's platform plugin load, and it prints its usage. It runs in
# a scratch home so that it writes nothing elsewhere.
out=$(cd "$scratch/home" && HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/home" QT_QPA_PLATFORM=offscreen \
      timeout 60 "$root/usr/bin/plenvik" --help 2>"$scratch/run.err")
rc=$?
if [ $rc -ne 0 ]; then
  cat "$scratch/run.err" >&2
  fail "installed plenvik --help exited with $rc"
elif ! grep -q -- '--simulate' <<<"$out"; then
  fail "installed plenvik --help printed no usage: '$out'"
fi
[ -z "$(ls -A "$scratch/home")" ] || fail "plenvik --help left files behind: $(ls -A "$scratch/home")"

if [ $status -eq 0 ]; then
  echo "package $(basename "$deb") ok: $(cd "$root" && find . -type f | wc -l) files"
fi
exit $status
