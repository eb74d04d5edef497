#!/usr/bin/env bash
# Builds the device layer's tests with ThreadSanitizer into build-tsan/ and
# runs them: the sampling thread, its hand-over to the window's thread, and
# libftdi on emulated adapters with the thread. Any report fails the run.
# Not part of the regular test run (it builds the tests once more); run it
# after changing anything the sampling thread touches.
#
#   bash scripts/test-tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-tsan
bash scripts/install-deps.sh

tests=(test_matsampler test_mataccess test_simulatedmatbackend test_libftdibackend)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENVIK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$build" --target "${tests[@]}"

# No watchdog thread in the test runner: it only adds reports from inside Qt.
export QTEST_FUNCTION_TIMEOUT=0
export TSAN_OPTIONS="halt_on_error=1:suppressions=$root/scripts/tsan-suppressions.txt"
export QT_QPA_PLATFORM=offscreen
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
ctest --test-dir "$build" --output-on-failure -R "$regex"
