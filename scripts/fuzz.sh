#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs
# each for a bounded time on its starting corpus (fuzz/corpus/<name>/ for fuzz_<name>). New
# inputs go to build-fuzz/corpus/<target>/, so the starting inputs in the repository
# stay as they are; a crash, a leak, an input that takes more than 10 s or
# any allocation above 512 MB fails the run and leaves its input in
# build-fuzz/artifacts/.
#
#   bash scripts/fuzz.sh [seconds per target (default 60)] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
# At most this many inputs per target (-1: no cap). Under AddressSanitizer the
# fuzzing process grows by one or two KB per input whatever the target does
# (seen with all three), so a bounded run keeps far below the 512 MB limit on a
# fast machine as well; the limit itself stays to catch a reader that
# allocates by a hostile count.
max_runs=${PLENVIK_FUZZ_RUNS:--1}
shift || true
bash scripts/install-deps.sh

build=$root/build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_PROJECT_Plenvik_INCLUDE="$root/fuzz/fuzz.cmake" >/dev/null
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for t in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$t" .cpp)")
  done
fi
cmake --build "$build" --target "${targets[@]}"

# A smaller quarantine than ASan's 256 MB keeps the tool's own memory from
# crowding the 512 MB limit, which is meant for what the readers allocate.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0:quarantine_size_mb=64"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

status=0
summary=()
mkdir -p "$build/artifacts" "$build/logs"
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus"
  log=$build/logs/$t.log
  echo "== $t: $seconds s"
  rc=0
  "$build/$t" -max_total_time="$seconds" -runs="$max_runs" -rss_limit_mb=512 -malloc_limit_mb=512 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
    "$corpus" "fuzz/corpus/${t#fuzz_}" >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n1)
  if [ $rc -ne 0 ]; then
    tail -n 60 "$log"
    status=1
    summary+=("$t: FAILED (exit $rc) after ${runs:-?} runs, peak RSS ${peak:-?} MB; input in $build/artifacts/")
  else
    summary+=("$t: ${runs:-?} runs (within $seconds s), 0 crashes, peak RSS ${peak:-?} MB, corpus $(ls "$corpus" | wc -l) inputs")
  fi
done
printf '%s\n' "${summary[@]}"
exit $status
