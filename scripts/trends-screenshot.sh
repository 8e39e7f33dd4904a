#!/bin/sh
# Takes the README's picture of the trends window (docs/trends.png, or the file named): the
# trends window of the build folder on a virtual display, showing half an hour of the
# simulator's demonstration, the pointer on a moment with the mains lost and the balance
# low. Run it again whenever the window changes. Needs Xvfb, xwd, xdotool and ImageMagick
# (apt-get install xvfb x11-apps xdotool imagemagick), and qt6ct for PALETTE=dark (qt6ct's
# dark colour scheme «darker», as a desktop gives it).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=${1:-$top/docs/trends.png}
screen=1600x1000
. "$top/scripts/virtual-display.sh"

# Half an hour of the demonstration, a frame a second, a few frames damaged on the line.
"$build/tools/sim/rxp4417-sim" --output "$scratch/panel.capture" --timed --count 1800 \
    --interval 1000 --seed 4417 --corrupt 0.002 2>/dev/null
# The window's texts with the decimal comma, as a Russian desktop shows them.
# Its first size, not the one it was left with by a user (kept under the configuration folder).
(cd "$scratch" && LANG=ru_RU.UTF-8 XDG_CONFIG_HOME="$scratch/config" \
    exec "$build/tools/trends/rxp4417-trends" panel.capture 2>/dev/null) &
pids="$pids $!"
window=$(xdotool search --sync --onlyvisible --class rxp4417-trends | head -n 1)
sleep 1
# The crosshair at 12:21, in the window's own coordinates, reached as a hand moves the mouse.
for x in 1020 1030 1040 1046; do
    xdotool mousemove --window "$window" "$x" 240
    sleep 0.2
done
sleep 1
xwd -silent -id "$window" | /usr/bin/convert xwd:- -strip "$out"
echo "$out"
