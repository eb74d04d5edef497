#!/bin/sh
# Runs a command beside a PulseAudio server of its own whose only output is a
# null sink "plenvik_test" (48 kHz, mono). The command finds the server in
# PULSE_SERVER, the sink's monitor in PLENVIK_SOUND_MONITOR and the server's
# process in PLENVIK_SOUND_SERVER_PID (to stop it with SIGSTOP). When the
# server cannot start, the command runs all the same with the reason in
# PLENVIK_SOUND_SERVER_PROBLEM, and a test skips with it.
#
#   with-sound-server.sh COMMAND [ARGUMENTS...]
#
# The server runs as the calling user, also as root (CI containers), with
# its runtime folder in a temporary folder: no system-wide server, no D-Bus,
# no sound card.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/plenvik-sound.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

cat > "$dir/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
load-module module-null-sink sink_name=plenvik_test rate=48000 channels=1
set-default-sink plenvik_test
PA

problem=""
if ! command -v pulseaudio >/dev/null 2>&1; then
  problem="pulseaudio ist nicht installiert (Paket pulseaudio)"
elif ! command -v pactl >/dev/null 2>&1; then
  problem="pactl ist nicht installiert (Paket pulseaudio-utils)"
else
  HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --disable-shm=yes --log-target=file:"$dir/server.log" -F "$dir/server.pa" \
    >/dev/null 2>&1 &
  server=$!
  up=""
  for _ in $(seq 1 100); do
    if PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1; then
      up=yes
      break
    fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$up" ]; then
    problem="PulseAudio startet nicht: $(tail -n 3 "$dir/server.log" 2>/dev/null | tr '\n' ' ')"
  fi
fi

if [ -n "$problem" ]; then
  PLENVIK_SOUND_SERVER_PROBLEM="$problem" "$@"
else
  PULSE_SERVER="unix:$dir/native" PLENVIK_SOUND_MONITOR=plenvik_test.monitor \
    PLENVIK_SOUND_SERVER_PID="$server" "$@"
fi
