#!/bin/sh
# scripts/demo.sh with the real simulator and a stand-in for the monitor that
# reports what the monitor would find: its arguments and the settings file in
# its working directory, which the monitor reads at start-up and which selects
# the simulated port in the list.
set -eu
script=$1
simulator=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/build/tools/sim" "$scratch/build/src/app"
ln -s "$simulator" "$scratch/build/tools/sim/rxp4417-sim"
cat >"$scratch/build/src/app/rxp4417-monitor" <<FAKE
#!/bin/sh
{ echo "args: \$*"; cat rxp4417-monitor.ini; pwd; } >"$scratch/seen"
FAKE
chmod +x "$scratch/build/src/app/rxp4417-monitor"

BUILD_DIR="$scratch/build" sh "$script" >"$scratch/out"
port=$(sed -n 's/^Simulated panel on //p' "$scratch/out")
case "$port" in /dev/pts/*) ;; *) echo "FAILED: no simulated port: $(cat "$scratch/out")"; exit 1 ;; esac
expected="args: $port
[ComPort]
Port=$port"
seen=$(head -3 "$scratch/seen")
if [ "$seen" != "$expected" ]; then
    echo "FAILED: the monitor was started with"
    echo "$seen"
    echo "expected"
    echo "$expected"
    exit 1
fi
demo_folder=$(sed -n 4p "$scratch/seen")
if [ -e "$demo_folder" ]; then
    echo "FAILED: the demonstration's folder $demo_folder is left behind"
    exit 1
fi
echo "ok: the monitor starts in a folder whose settings file selects $port"
