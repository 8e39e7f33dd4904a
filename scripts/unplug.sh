#!/bin/sh
# The monitor window's device unplugged and plugged back CYCLES times (default 100) on Qt's
# offscreen platform, the simulator playing the panel under one link name: prints a table of
# the boxes, descriptors, threads and memory, the CPU time once idle, and the checks
# (bench/Unplug.cpp); exits 1 when one fails. Run after building (the README's commands);
# BUILD_DIR names another build folder.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
exec "$build/bench/rxp4417-unplug" "${1:-100}" "$build/tools/sim/rxp4417-sim"
