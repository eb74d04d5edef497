#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (no display needed):
# the normal build's tests, then the whole suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer, then each fuzz target of the file readers
# for a minute. With --quick only the first.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
if [ "${1:-}" = "--quick" ]; then
  quick=1
fi
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
if [ $quick -eq 0 ]; then
  echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  bash scripts/test-sanitize.sh
  echo "== Fuzzing the file readers"
  PLENVIK_FUZZ_RUNS=100000 bash scripts/fuzz.sh 60
  echo "== Normal tests, sanitizer tests and fuzzing passed"
fi
