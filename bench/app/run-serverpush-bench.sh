#!/usr/bin/env bash
# Runs bench_serverpush against a throw-away PostgreSQL server (on a Unix
# socket in a temporary folder, removed again at the end).
#   bench/app/run-serverpush-bench.sh BUILD_DIR [--changes N] [--laptops N] [--idle SECONDS]
set -euo pipefail
build=${1:-build}
shift || true
here=$(cd "$(dirname "$0")" && pwd)
server="$here/../../tests/history/postgres-server.sh"
state=$(mktemp /tmp/plenvik-bench-pg.XXXXXX)
trap 'bash "$server" cleanup "$state"' EXIT
bash "$server" setup "$state"

"$build/bench/app/bench_serverpush" --postgres "$(head -n 1 "$state")" "$@"
