#!/bin/sh
# A fleet on this machine, measured (bench/BridgeFleet.cpp): one broker of its own, PANELS
# panels on pseudo-terminals and as many bridges. At the panel's pace (a frame a second) for
# 100, 300 and 1,000 panels, then 100 with the line full (24 frames a second). Each run reports
# whether every panel's changes arrived, the messages per second through the broker, each
# bridge's CPU and memory, the broker's, and the latency from a changed frame's last byte to a
# subscriber. A thousand panels take some 2,000 descriptors in the benchmark and as many in the
# broker (the benchmark raises its soft limit to the hard one), and 1.6 GB of memory the
# bridges' own. Exit status 1 when a change went missing. About 4 minutes with the defaults; not
# part of CI.
# Usage: scripts/bridge-fleet.sh [SECONDS]   (60; a Release build in build/, or BUILD=folder;
# FLEETS="100 300" for other sizes)
set -eu
build=${BUILD:-build}
seconds=${1:-60}
status=0
for panels in ${FLEETS:-100 300 1000}; do
    "$build/bench/rxp4417-bridge-fleet" "$panels" "$seconds" 1 || status=1
    echo
done
"$build/bench/rxp4417-bridge-fleet" 100 "$seconds" 24 || status=1
exit $status
