#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program. Without an FTDI
# adapter attached it starts with the simulated mat (the program says so).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
args=("$@")
if [ ${#args[@]} -eq 0 ] && ! grep -qsx 0403 /sys/bus/usb/devices/*/idVendor; then
  echo "Keine FTDI-Kontaktmatte gefunden: Start mit simulierter Matte." >&2
  args=(--simulate)
fi
exec ./build/src/app/plenvik "${args[@]}"
