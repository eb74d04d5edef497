#!/bin/sh
# Runs a test program on a virtual X display (Xvfb, 1280 × 1024) with the
# openbox window manager, which decorates windows with a title bar and frame
# as a desktop does. Exit code: the program's.
set -eu
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" sh -c '
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  # Until openbox has taken over the screen (at most 10 s).
  i=0
  while [ $i -lt 100 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    sleep 0.1; i=$((i + 1))
  done
  rc=0
  "$@" || rc=$?
  kill $wm 2>/dev/null || true
  exit $rc
' sh "$@"
