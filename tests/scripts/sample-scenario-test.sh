#!/bin/sh
# The README's picture of a panel with something to show plays what it says: its last frame
# has zone 3 in alarm, zone 5 shorted, zone 4 bypassed, and troubles 3 and 5 present.
set -eu
scenario=$1
simulator=$2
decoder=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$simulator" --scenario "$scenario" --output "$scratch/frames.bin"
"$decoder" "$scratch/frames.bin" 2>/dev/null | tail -n 1 >"$scratch/last.json"
python3 - "$scratch/last.json" <<'CHECK'
import json, sys
frame = json.load(open(sys.argv[1], encoding="utf-8"))
zones = frame["zones"]
found = {
    "alarm": [n for n, zone in enumerate(zones, 1) if zone["alarm"]],
    "line": [(n, zone["state"]) for n, zone in enumerate(zones, 1) if zone["state"] != "Норма"],
    "bypass": [n for n, zone in enumerate(zones, 1) if zone["bypass"]],
    "troubles": [bit for bit in range(10) if frame["troubles"] >> bit & 1],
}
expected = {"alarm": [3], "line": [(5, "КЗ")], "bypass": [4], "troubles": [3, 5]}
if found != expected:
    sys.exit(f"FAILED: the last frame shows {found}, not {expected}")
print("passed")
CHECK
