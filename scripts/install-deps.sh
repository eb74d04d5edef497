#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the program.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n qt6-l10n-tools qt6-tools-dev
  libgl-dev libftdi1-dev libusb-1.0-0-dev
  umockdev libumockdev-dev libglib2.0-dev libcap-dev
  xvfb xauth fonts-dejavu-core
  dpkg-dev file appstream desktop-file-utils
  clang-14 libclang-rt-14-dev
  xdotool imagemagick openbox x11-utils poppler-utils
  libqt6sql6-sqlite libqt6sql6-psql libpq-dev postgresql sqlite3
  libdbus-1-dev ccache libreaderwriterqueue-dev
  mmdebstrap tzdata
  libpulse-dev pulseaudio pulseaudio-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
