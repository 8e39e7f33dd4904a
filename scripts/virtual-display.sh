# Sourced by the scripts that take a window's picture: checks for the tools, makes the
# scratch folder $scratch, removed at exit with every process whose id is added to $pids,
# and starts a virtual display of $screen pixels (WIDTHxHEIGHT), exported as DISPLAY. With
# PALETTE=dark the windows take qt6ct's dark colour scheme «darker», as a desktop gives it,
# from a configuration folder in $scratch.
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

if [ "${PALETTE:-}" = dark ]; then
    [ -f /usr/share/qt6ct/colors/darker.conf ] ||
        { echo "$0: qt6ct is missing: apt-get install qt6ct" >&2; exit 1; }
    mkdir -p "$scratch/config/qt6ct"
    printf '[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\nstyle=Fusion\n' \
        >"$scratch/config/qt6ct/qt6ct.conf"
    export XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORMTHEME=qt6ct
fi
