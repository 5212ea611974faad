#!/usr/bin/env bash
# Installs what is missing, builds, prepares a demo home folder (demo-home/) with a simulated
# scale (scaledesk-sim on UDP 127.0.0.1:5100, its state in demo-home/sim-state/) and starts
# ScaleDesk on it. Without a display it starts under a virtual X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

bin=$root/build/src
home=${SCALEDESK_DEMO_HOME:-$root/demo-home}
port=${SCALEDESK_DEMO_PORT:-5100}
fresh=0
[ -f "$home/iap.ini" ] || fresh=1
"$bin/cli/scaledesk-cli" --home "$home" init
# A new demo home starts with 100 sample PLUs; an existing one keeps its list.
if [ "$fresh" = 1 ]; then
    "$bin/cli/scaledesk-cli" --home "$home" plu rebuild 100 >/dev/null
    echo "100 sample PLUs are in the demo database: Refresh in ScaleDesk's toolbar shows them."
fi

# The demo talks to the simulated scale over UDP on this machine.
cli() { "$bin/cli/scaledesk-cli" --home "$home" config set COMMUNICATION "$@"; }
cli COM 0 && cli USEUDP 1 && cli IP 127.0.0.1 && cli PORT "$port" && cli TIMEOUT 1000

"$bin/sim/scaledesk-sim" --state "$home/sim-state" --udp "127.0.0.1:$port" --quiet >/dev/null &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
echo "Simulated scale on udp 127.0.0.1:$port (state in $home/sim-state)."

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting ScaleDesk under Xvfb."
    xvfb-run -a "$bin/gui/scaledesk" --home "$home" "$@"
else
    "$bin/gui/scaledesk" --home "$home" "$@"
fi
