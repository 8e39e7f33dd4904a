#!/bin/sh
# The benchmarks' varied stream is the one its script writes, and the simulator plays it:
# a change to the script that was not written out, or a line the simulator refuses,
# fails here rather than in a benchmark run.
set -eu
script=$1
scenario=$2
simulator=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
seed=$(sed -n 's/^# .*--seed \([0-9]*\) --frames \([0-9]*\)$/\1/p' "$scenario")
frames=$(sed -n 's/^# .*--seed \([0-9]*\) --frames \([0-9]*\)$/\2/p' "$scenario")
python3 "$script" --seed "$seed" --frames "$frames" "$scratch/written.jsonl"
if ! cmp -s "$scratch/written.jsonl" "$scenario"; then
    echo "FAILED: $scenario is not what $script --seed $seed --frames $frames writes"
    exit 1
fi
"$simulator" --scenario "$scenario" --output "$scratch/frames.bin" 2>"$scratch/err"
size=$(wc -c <"$scratch/frames.bin")
if [ "$size" -ne $((frames * 80)) ]; then
    echo "FAILED: the simulator sent $size bytes, not $frames frames: $(cat "$scratch/err")"
    exit 1
fi
echo "passed: $frames frames"
