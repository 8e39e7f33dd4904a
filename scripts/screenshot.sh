#!/bin/sh
# Takes the README's picture of the window (docs/monitor.png, or the file named):
# the monitor of the build folder on a virtual display, fed by the simulator's
# demonstration, caught with a trouble, an open zone line and an SMS going out. Run it again
# whenever the window changes. Needs Xvfb, xwd, xdotool and ImageMagick
# (apt-get install xvfb x11-apps xdotool imagemagick).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=${1:-$top/docs/monitor.png}
screen=1280x1024
. "$top/scripts/virtual-display.sh"

# Half a second a frame: 16 start-up frames, then the demonstration's minute, whose
# steps 33 and 34 have the GPRS error (trouble 9), zone 5's line open, zone 4
# bypassed and an access SMS going out: half a second either side of 25 s.
mkfifo "$scratch/port"
"$build/tools/sim/rxp4417-sim" --start 2024-03-15T08:30:00 --seed 7 --interval 500 --wait-reader \
    >"$scratch/port" &
pids="$pids $!"
read -r port <"$scratch/port"
# The simulated port is the one the window selects, as a settings file would name it.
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
# The connect button, in the window's own coordinates.
xdotool mousemove --window "$window" 688 124 click 1
sleep 25
xwd -silent -id "$window" | /usr/bin/convert xwd:- "$out"
echo "$out"
