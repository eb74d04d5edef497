#!/usr/bin/env bash
# Builds everything with AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer into build-asan/ and runs the whole test suite
# there. Any sanitizer report fails the run, also one from a process whose
# exit status a test does not look at: AddressSanitizer and LeakSanitizer
# write their reports to log files, UndefinedBehaviorSanitizer's are found in
# the tests' output; all are printed at the end.
#
#   bash scripts/test-sanitize.sh [extra ctest arguments, e.g. -R test_series]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-asan
bash scripts/install-deps.sh

# -O1 and line tables only (-g1): the sanitizers' reports keep their files
# and lines, and the build takes far less time than with -O2 -g.
cmake -S . -B "$build" -G Ninja -DPLENVIK_SANITIZE=ON -DPLENVIK_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
cmake --build "$build"

logs=$build/sanitizer-logs
rm -rf "$logs" "$build"/Testing/Temporary/LastTest*.log
mkdir -p "$logs"
# The package test is left out: it checks packaging, which the normal run
# covers, and a package of sanitized binaries is no product.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1:log_path=$logs/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$build" --output-on-failure -j2 -LE packaging "$@" || status=$?

reports=$(find "$logs" -type f | sort)
if [ -n "$reports" ]; then
  for f in $reports; do
    echo "=== sanitizer report $f"
    cat "$f"
  done
  echo "sanitizer report files: $(wc -l <<<"$reports") (any report fails the run)" >&2
  [ $status -ne 0 ] || status=1
fi
# UndefinedBehaviorSanitizer (GCC) writes to stderr whatever log_path says:
# look for its reports in the output ctest kept of every test.
ub=$(grep -h "runtime error:" "$build"/Testing/Temporary/LastTest*.log 2>/dev/null | sort -u || true)
if [ -n "$ub" ]; then
  echo "=== UndefinedBehaviorSanitizer reports"
  echo "$ub"
  [ $status -ne 0 ] || status=1
fi
exit $status
