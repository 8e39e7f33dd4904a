#!/bin/sh
# Builds the libFuzzer targets (fuzz/) with clang in build-fuzz/ and runs them all at once,
# SECONDS each (default 600), under AddressSanitizer and UndefinedBehaviorSanitizer. Each
# starts from its seeds in the repository (fuzz/corpus/NAME, samples/) and keeps what it finds
# in build-fuzz/corpus/NAME, outside the repository, for the next run. Prints a table of the
# executions and the coverage of each target; fails on any finding (a crash, a leak, a hang,
# a broken property), whose input is saved as build-fuzz/findings/NAME-*.
#
# Usage: scripts/fuzz.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=build-fuzz

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DRXP4417_FUZZ=ON -DBUILD_TESTING=OFF \
    -DRXP4417_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz >/dev/null

# Target, the longest input worth its time, and its seed folders. An input longer than a target
# reads costs time for nothing (the seeds of samples/ are kilobytes long); each limit holds what
# its target takes: a few dozen frames, two frames' status, a capture of a few records, a
# settings file, a scenario of a few lines.
targets="
frame-assembler 512 samples
status-decoder 256 samples
timed-capture 1024 fuzz/corpus/timed-capture samples
settings-file 512 fuzz/corpus/settings-file
scenario 2048 fuzz/corpus/scenario
"
mkdir -p "$build/findings" "$build/logs"
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions="$PWD/.ci/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
while read -r name max_len seeds; do
    [ -n "$name" ] || continue
    mkdir -p "$build/corpus/$name"
    # shellcheck disable=SC2086
    "$build/fuzz/rxp4417-fuzz-$name" -max_total_time="$seconds" -max_len="$max_len" \
        -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
        "$build/corpus/$name" $seeds >"$build/logs/$name.log" 2>&1 &
    echo $! >"$build/logs/$name.pid"
done <<END
$targets
END

status=0
printf '%-16s %12s %9s %9s %9s  %s\n' target executions per_second coverage features result
while read -r name max_len seeds; do
    [ -n "$name" ] || continue
    log="$build/logs/$name.log"
    result=clean
    wait "$(cat "$build/logs/$name.pid")" || { result="FINDING: $log"; status=1; }
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    cov=$(sed -n 's/.* cov: \([0-9]*\) ft: \([0-9]*\).*/\1 \2/p' "$log" | tail -n 1)
    printf '%-16s %12s %9s %9s %9s  %s\n' "$name" "${runs:-?}" "${speed:-?}" "${cov% *}" \
        "${cov#* }" "$result"
done <<END
$targets
END
exit $status
