#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time each, starting
# from the seed corpus in fuzz/corpus/<target>/. What the fuzzer finds on the
# way goes into <build>/corpus/<target>/ (the seeds stay as they are); an
# input that breaks a target is kept as <build>/findings/<target>-crash-...
# and ends the script with a failure.
#
# usage: scripts/fuzz.sh BUILD_DIR SECONDS_PER_TARGET
set -euo pipefail
build=${1:?usage: scripts/fuzz.sh BUILD_DIR SECONDS_PER_TARGET}
seconds=${2:?usage: scripts/fuzz.sh BUILD_DIR SECONDS_PER_TARGET}
root=$(cd "$(dirname "$0")/.." && pwd)

mkdir -p "$build/findings"
failed=()
for seeds in "$root"/fuzz/corpus/*/; do
    target=$(basename "$seeds")
    program="$build/fuzz/$target"
    if [ ! -x "$program" ]; then
        echo "fuzz: no program $program for the seeds in $seeds" >&2
        failed+=("$target")
        continue
    fi
    mkdir -p "$build/corpus/$target"
    echo "fuzz: $target for ${seconds}s"
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$program" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$build/findings/$target-" -print_final_stats=1 \
        "$build/corpus/$target" "$seeds" >"$build/$target.log" 2>&1; then
        echo "fuzz: $target failed; see $build/$target.log and $build/findings/" >&2
        tail -n 30 "$build/$target.log" >&2
        failed+=("$target")
        continue
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$build/$target.log" | tail -n 1
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failed: ${failed[*]}" >&2
    exit 1
fi
