#!/bin/sh
# Instructions the monitor's window spends on each frame from the panel, counted by
# callgrind (valgrind), which counts the same on a busy machine as on a quiet one: the
# monitor of the build folder on a virtual display, fed a scenario by the simulator over
# a pseudo-terminal, five frames a second; the count starts once the port is open and the
# first frames are shown, and covers every thread of the program.
#
# Usage: scripts/window-instructions.sh [SCENARIO [SECONDS]]
#   (default bench/varied-values.jsonl, 20 s; BUILD_DIR=build). Prints
#   "frames=N instructions=M per_frame=P"; PROFILE=FILE keeps callgrind's profile there,
#   for callgrind_annotate. Needs valgrind, Xvfb, xwd, xdotool and
#   ImageMagick (apt-get install valgrind xvfb x11-apps xdotool imagemagick).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
scenario=$(realpath "${1:-$top/bench/varied-values.jsonl}")
seconds=${2:-20}
screen=1280x1024
command -v valgrind >/dev/null || { echo "$0: valgrind is missing: apt-get install valgrind" >&2; exit 1; }
. "$top/scripts/virtual-display.sh"

"$build/tools/sim/rxp4417-sim" --scenario "$scenario" --loop --interval 200 --seed 1 \
    --link "$scratch/port" >/dev/null 2>&1 &
pids="$pids $!"
until [ -L "$scratch/port" ]; do sleep 0.1; done
printf '[ComPort]\nPort=%s\n' "$scratch/port" >"$scratch/rxp4417-monitor.ini"

# The machine's /dev/ttyS* hidden behind /dev/null: listing the ports opens them.
(
    cd "$scratch"
    if [ "$(id -u)" -eq 0 ]; then namespace="--mount --propagation private"; else
        namespace="--map-root-user --mount"; fi
    # shellcheck disable=SC2086
    exec unshare $namespace sh -c \
        'for device in /dev/ttyS*; do [ -e "$device" ] && mount --bind /dev/null "$device"; done; exec "$@"' \
        sh valgrind --tool=callgrind --instr-atstart=no --compress-strings=no \
        --callgrind-out-file="$scratch/callgrind.out" "$build/src/app/rxp4417-monitor" \
        "$scratch/port" >/dev/null 2>"$scratch/valgrind.log"
) &
monitor=$!
pids="$pids $monitor"
window=$(xdotool search --sync --name "Монитор RXP4417")
xdotool mousemove --window "$window" 688 124 click 1
sleep 5
callgrind_control -i on "$monitor" >/dev/null 2>&1
sleep "$seconds"
callgrind_control -i off "$monitor" >/dev/null 2>&1
# SIGTERM closes the window as its close button does; callgrind writes its files at the end.
kill "$monitor"
wait "$monitor" || true
# Every thread's file: the totals, and the frames shown (calls of the decoding handler).
cat "$scratch"/callgrind.out* | awk '
    /^totals:/ { total += $2 }
    /^cfn=/ { frame = ($0 ~ /TForm1::ProcessPacket\(\)/) }
    /^calls=/ { if (frame) { split($1, c, "="); frames += c[2] }; frame = 0 }
    END { printf "frames=%d instructions=%d per_frame=%d\n", frames, total, frames ? total / frames : 0 }'
if [ -n "${PROFILE:-}" ]; then cp "$scratch/callgrind.out" "$PROFILE"; fi
