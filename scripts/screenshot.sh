#!/bin/sh
# Takes the README's picture of the window (docs/monitor.png, or the file named): the monitor
# of the build folder on a virtual display, shown the simulator's demonstration up to one
# moment of it, on a line that then stays silent. By default the moment is 08:46:26, in the
# seventeenth minute: zone 2 in alarm, zone 4 bypassed, the balance low and an SMS going out.
# Run it again whenever the window changes. Needs Xvfb, xwd, xdotool, ImageMagick and Python 3
# (apt-get install xvfb x11-apps xdotool imagemagick python3), and qt6ct for PALETTE=dark.
#
# Usage: [FRAMES=N] [SCENARIO=FILE] [PALETTE=dark] [STALE=1] scripts/screenshot.sh [FILE]
#   FRAMES: the demonstration's first N frames (default 987; 1009 ends at 08:46:48, zone 5's
#   line open with two troubles); SCENARIO: the simulator's scenario file played instead of
#   the demonstration (samples/alarm-and-troubles.jsonl has an alarm, a short and two
#   troubles at once, which the demonstration never shows together); PALETTE=dark: with qt6ct's dark colour scheme «darker», as
#   a desktop gives it; STALE=1: taken once the frames have stopped for 5 s and the window
#   shows them faded.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=${1:-$top/docs/monitor.png}
frames=${FRAMES:-987}
screen=1280x1024
command -v python3 >/dev/null || { echo "$0: python3 is missing: apt-get install python3" >&2; exit 1; }
. "$top/scripts/virtual-display.sh"

# The demonstration's frames, one a second of its clock, made at once.
"$build/tools/sim/rxp4417-sim" --output "$scratch/frames" --count "$frames" \
    --start 2024-03-15T08:30:00 --seed 7 ${SCENARIO:+--scenario "$SCENARIO"} 2>/dev/null
# The line: a pseudo-terminal held open as a panel's cable is, in raw mode as the monitor sets
# it; the frames are written once the monitor has opened it (the file go), then it is silent.
python3 - "$scratch" <<'EOF' &
import os, pty, sys, time, tty
scratch = sys.argv[1]
master, slave = pty.openpty()
tty.setraw(slave)
with open(os.path.join(scratch, "port.name"), "w") as name:
    name.write(os.ttyname(slave) + "\n")
while not os.path.exists(os.path.join(scratch, "go")):
    time.sleep(0.05)
with open(os.path.join(scratch, "frames"), "rb") as frames:
    os.write(master, frames.read())
open(os.path.join(scratch, "sent"), "w").close()
while True:
    time.sleep(60)
EOF
pids="$pids $!"
until [ -s "$scratch/port.name" ]; do sleep 0.1; done
port=$(cat "$scratch/port.name")
# The line is the port the window selects, as a settings file would name it.
printf '[ComPort]\nPort=%s\n' "$port" >"$scratch/rxp4417-monitor.ini"

# Listing the serial ports opens the machine's /dev/ttyS* devices, one of which may be
# its console: in a private mount namespace they are /dev/null.
start_monitor() {
    cd "$scratch"
    if ls /dev/ttyS* >/dev/null 2>&1; then
        if [ "$(id -u)" -eq 0 ]; then namespace="--mount --propagation private"; else
            namespace="--map-root-user --mount"; fi
        # shellcheck disable=SC2086
        exec unshare $namespace sh -c \
            'for device in /dev/ttyS*; do mount --bind /dev/null "$device"; done; exec "$@"' \
            sh "$build/src/app/rxp4417-monitor" "$port"
    fi
    exec "$build/src/app/rxp4417-monitor" "$port"
}
start_monitor &
pids="$pids $!"
window=$(xdotool search --sync --name "Монитор RXP4417")
# The connect button, in the window's own coordinates; the port is open a moment later.
xdotool mousemove --window "$window" 688 124 click 1
sleep 1
touch "$scratch/go"
until [ -e "$scratch/sent" ]; do sleep 0.1; done
# The last frame shown and the counters refreshed; or, for STALE, the 5 s of silence passed.
if [ "${STALE:-}" = 1 ]; then sleep 7; else sleep 1.5; fi
xwd -silent -id "$window" | /usr/bin/convert xwd:- -strip "$out"
echo "$out"
