#!/usr/bin/env bash
# Starts (start) or stops (stop) a throw-away PostgreSQL server for the storage tests:
# its own cluster under $PGTEST_DIR (default /tmp/scaledesk-pgtest) on 127.0.0.1:$PGTEST_PORT,
# with trust authentication on loopback only. Prints the URL the tests read from
# SCALEDESK_TEST_PG_URL.
set -euo pipefail

dir=${PGTEST_DIR:-/tmp/scaledesk-pgtest}
port=${PGTEST_PORT:-55432}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "PostgreSQL server binaries not found (install the postgresql package)" >&2; exit 1; }

# PostgreSQL refuses to run as root: run it as the postgres user when we are root.
as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-start}" in
start)
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        mkdir -p "$dir"
        [ "$(id -u)" = 0 ] && chown postgres:postgres "$dir"
        as_owner "$bindir/initdb" -D "$dir/data" -U scaledesk --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
    fi
    if ! as_owner "$bindir/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
            -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c full_page_writes=off" start >/dev/null
    fi
    echo "postgresql://scaledesk@127.0.0.1:$port/postgres"
    ;;
stop)
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast stop >/dev/null 2>&1 || true
    ;;
*)
    echo "usage: $0 [start|stop]" >&2
    exit 2
    ;;
esac
