#!/bin/sh
# Shows the monitor live without a panel: the simulator plays a panel on a new
# pseudo-terminal and the monitor lists that port, already selected; press
# «Подключиться». Runs from a scratch folder whose settings file names the
# simulated port, as a user's settings file names theirs: the port list is
# sorted, and a PC's own /dev/ttyS0 would otherwise come first.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
scratch=$(mktemp -d)
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

mkfifo "$scratch/port"
"$build/tools/sim/rxp4417-sim" --start now >"$scratch/port" &
sim_pid=$!
read -r port <"$scratch/port"
echo "Simulated panel on $port"
printf '[ComPort]\nPort=%s\n' "$port" >"$scratch/rxp4417-monitor.ini"
cd "$scratch"
"$build/src/app/rxp4417-monitor" "$port"
