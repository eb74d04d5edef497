#!/usr/bin/env bash
# Builds the Debian package with CPack into OUT_DIR and prints its path; on
# failure says why on stderr and exits 1. Shared by the package tests.
#
#   build-deb.sh BUILD_DIR OUT_DIR VERSION
set -uo pipefail
build=$1
out=$2
version=$3
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out.cpack.log" 2>&1; then
  cat "$out.cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
deb=$(ls "$out"/plenvik_"$version"_*.deb 2>/dev/null | head -n1)
if [ -z "$deb" ]; then
  ls -l "$out" >&2
  echo "FAIL: no package plenvik_${version}_<arch>.deb" >&2
  exit 1
fi
echo "$deb"
