#!/usr/bin/env bash
# Runs the randomized sync test (three laptops and a throw-away PostgreSQL
# server) for many rounds, and shrinks the step list of the first round that
# fails to the shortest list that still fails.
#
#   bench/history/run-sync-model.sh BUILD_DIR [FIRST_ROUND] [ROUNDS] [MINUTES]
#
# Rounds are run in batches of 20 until ROUNDS (default 2000) have passed or
# MINUTES (default: no limit) are over. Prints the rounds run, the time taken
# and, for a failure, the shrunk list, which PLENVIK_SYNC_STEPS replays:
#   PLENVIK_SYNC_STEPS="…" BUILD_DIR/tests/history/test_syncmodel randomRoundsEndEqual
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
first=${2:-1}
rounds=${3:-2000}
minutes=${4:-0}
here=$(cd "$(dirname "$0")" && pwd)
server="$here/../../tests/history/postgres-server.sh"
state=$(mktemp /tmp/plenvik-model-pg.XXXXXX)
log=$(mktemp /tmp/plenvik-model-log.XXXXXX)
trap 'bash "$server" cleanup "$state"; rm -f "$log"' EXIT
bash "$server" setup "$state"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 PLENVIK_TEST_DATABASE=postgresql \
  PLENVIK_TEST_PG_STATE="$state" PLENVIK_TEST_PG_SCRIPT="$server"
test_binary="$build/tests/history/test_syncmodel"

# True when the steps given fail.
fails() {
  ! PLENVIK_SYNC_STEPS="$1" "$test_binary" randomRoundsEndEqual > /dev/null 2>&1
}

shrink() {
  local IFS=';'
  read -r -a steps <<< "$1"
  # Leave out ever smaller chunks while the rest still fails.
  local chunk=$(( ${#steps[@]} / 2 ))
  while [ "$chunk" -ge 1 ]; do
    local start=0 removed=0
    while [ "$start" -lt "${#steps[@]}" ]; do
      local rest=("${steps[@]:0:start}" "${steps[@]:start+chunk}")
      if [ ${#rest[@]} -gt 0 ] && fails "${rest[*]}"; then
        steps=("${rest[@]}")
        removed=1
      else
        start=$(( start + chunk ))
      fi
    done
    [ "$removed" -eq 0 ] && chunk=$(( chunk / 2 ))
  done
  echo "${steps[*]}"
}

started=$(date +%s)
done_rounds=0
round=$first
while [ "$done_rounds" -lt "$rounds" ]; do
  batch=$(( rounds - done_rounds < 20 ? rounds - done_rounds : 20 ))
  if ! PLENVIK_SYNC_ROUNDS="$round:$batch" "$test_binary" randomRoundsEndEqual > "$log" 2>&1; then
    failing=$(sed -n 's/.*failed with steps: //p' "$log" | head -n 1)
    failed_round=$(sed -n 's/.*round \([0-9]*\) failed.*/\1/p' "$log" | head -n 1)
    grep -m 1 -A 12 'FAIL!' "$log" || true
    echo "round $failed_round failed after $(( $(date +%s) - started )) s; shrinking its steps …"
    echo "shortest failing steps: $(shrink "$failing")"
    exit 1
  fi
  done_rounds=$(( done_rounds + batch ))
  round=$(( round + batch ))
  if [ "$minutes" -gt 0 ] && [ $(( $(date +%s) - started )) -ge $(( minutes * 60 )) ]; then
    break
  fi
done
echo "$done_rounds rounds from $first passed in $(( $(date +%s) - started )) s"
