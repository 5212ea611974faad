#!/usr/bin/env bash
# Installs what is missing, builds, prepares a demo home folder (demo-home/) and starts
# ScaleDesk on it. Without a display it starts under a virtual X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

home=${SCALEDESK_DEMO_HOME:-$root/demo-home}
"$root/build/src/cli/scaledesk-cli" --home "$home" init

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting ScaleDesk under Xvfb."
    exec xvfb-run -a "$root/build/src/gui/scaledesk" --home "$home" "$@"
fi
exec "$root/build/src/gui/scaledesk" --home "$home" "$@"
