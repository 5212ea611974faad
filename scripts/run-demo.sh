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
"$bin/cli/scaledesk-cli" --home "$home" init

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
