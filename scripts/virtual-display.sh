# Sourced by the scripts that take a window's picture: checks for the tools, makes the
# scratch folder $scratch, removed at exit with every process whose id is added to $pids,
# and starts a virtual display of $screen pixels (WIDTHxHEIGHT), exported as DISPLAY.
for tool in Xvfb xwd xdotool /usr/bin/convert; do
    command -v "$tool" >/dev/null ||
        { echo "$0: $tool is missing: apt-get install xvfb x11-apps xdotool imagemagick" >&2; exit 1; }
done

scratch=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 3 -nolisten tcp -screen 0 "${screen}x24" 3>"$scratch/display" 2>/dev/null &
pids="$pids $!"
until [ -s "$scratch/display" ]; do sleep 0.1; done
DISPLAY=:$(cat "$scratch/display")
export DISPLAY
