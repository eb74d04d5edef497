#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the history tests, listening only on a
# Unix socket in a temporary folder. Never runs the server as root: as root
# the commands run as the "postgres" system user.
#
#   postgres-server.sh setup STATE     new cluster, started; STATE records its folder
#   postgres-server.sh stop STATE      stops the server, keeps the cluster
#   postgres-server.sh start STATE     starts it again
#   postgres-server.sh cleanup STATE   stops the server and removes everything
#
# The tests read the socket folder from STATE (first line). The user
# "plenvik" gets in without a password; "plenvik_passwort" only with the
# password "Sprung-2026".
set -euo pipefail
command=$1
state=$2
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pgbin" ]; then
  echo "PostgreSQL is not installed (Debian package postgresql; scripts/install-deps.sh)" >&2
  exit 1
fi

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

folder() { head -n 1 "$state"; }

start_server() {
  local dir
  dir=$(folder)
  # fsync off: the cluster lives only for this test run.
  as_server_user "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-k $dir -c listen_addresses= -c fsync=off -c max_connections=40" start > /dev/null
}

cleanup() {
  [ -f "$state" ] || return 0
  local dir
  dir=$(folder)
  if [ -d "$dir/data" ]; then
    as_server_user "$pgbin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop > /dev/null 2>&1 || true
  fi
  rm -rf "$dir" "$state"
}

case "$command" in
  setup)
    cleanup
    dir=$(mktemp -d /tmp/plenvik-pg.XXXXXX)
    chmod 755 "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
    echo "$dir" > "$state"
    as_server_user "$pgbin/initdb" -D "$dir/data" -U plenvik -A trust --no-sync -E UTF8 \
      --locale=C.UTF-8 > "$dir/initdb.log"
    start_server
    as_server_user "$pgbin/createdb" -h "$dir" -U plenvik plenvik
    # A user that must give its password (scram-sha-256), as on a club server.
    as_server_user "$pgbin/psql" -h "$dir" -U plenvik -d plenvik -q \
      -c "CREATE ROLE plenvik_passwort LOGIN SUPERUSER PASSWORD 'Sprung-2026'"
    as_server_user sh -c "sed -i '1i local all plenvik_passwort scram-sha-256' '$dir/data/pg_hba.conf'"
    as_server_user "$pgbin/pg_ctl" -D "$dir/data" reload > /dev/null
    ;;
  start)
    start_server
    ;;
  stop)
    as_server_user "$pgbin/pg_ctl" -D "$(folder)/data" -m fast -w -t 30 stop > /dev/null
    ;;
  cleanup)
    cleanup
    ;;
  *)
    echo "usage: $0 setup|start|stop|cleanup STATE" >&2
    exit 2
    ;;
esac
