#!/bin/sh
# A fleet on this machine, measured (bench/BridgeFleet.cpp): one broker of its own, PANELS
# panels on pseudo-terminals and as many bridges, first at the panel's pace (a frame a
# second), then with the line full (24 frames a second). Each run reports whether every
# panel's changes arrived, the messages per second through the broker, each bridge's CPU and
# memory, and the latency from a changed frame's last byte to a subscriber. Exit status 1 when
# a change went missing. About 2.5 minutes with the defaults; not part of CI.
# Usage: scripts/bridge-fleet.sh [PANELS [SECONDS]]   (100 and 60; a Release build in build/,
# or BUILD=folder)
set -eu
build=${BUILD:-build}
panels=${1:-100}
seconds=${2:-60}
status=0
for rate in 1 24; do
    "$build/bench/rxp4417-bridge-fleet" "$panels" "$seconds" "$rate" || status=1
    echo
done
exit $status
