#!/usr/bin/env bash
# Measures the generator against the floor of its I/O: bench/minimal_run.c, a
# small C program that makes the reads and writes a run must make (and the
# beep) and nothing else, built here. Both run on the same boards, laid out
# by make_board, and must write the same bulletins:
#
#   large    999 nodes, every one with a caller, 32767 users
#   small    999 nodes, every one with a caller, 10 users
#   free     999 nodes, none with a caller
#   single   1 node with a caller (the fixed cost of a run)
#   single0  1 node without a caller
#
# With standard output not a terminal it prints, side by side: the time of a
# run beyond the mandated 15 ms beep (the fastest of RUNS) and the ratio of the
# two programs; the system calls of a run (strace -c), per caller row and per
# row without a caller; the peak memory; the time with 32767 users against 10
# users. Then zavi on the large board with its progress screen drawn on a
# pseudo-terminal beside the same run with standard output not a terminal,
# timed in the same rounds: both times, their ratio, and the writes to the
# terminal and their bytes, in all and per node.
#
#   scripts/bench.sh BUILD [RUNS]
#
# ZAVI_PROGRAM=path measures that zavi instead of BUILD/bin/zavi (an older
# build, say), with the tools of BUILD.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD [RUNS]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
runs=${2:-31}
zavi=${ZAVI_PROGRAM:-$build/bin/zavi}
make_board="$build/bin/make_board"
run_measured="$build/bin/run_measured"
for program in "$zavi" "$make_board" "$run_measured"; do
    if [ ! -x "$program" ]; then
        echo "bench: $program is missing; build the project first (make build)." >&2
        exit 1
    fi
done

beep_us=15000  # the mandated closing beep of every good run
max_peak_kb=4096
max_users_percent=5
max_fixed_ratio=1.5
# What the progress screen may add to a run on a terminal.
max_screen_ratio=1.10
max_screen_bytes_per_node=64
max_screen_writes_per_node=1

# System calls are counted with strace; as root it is installed when missing.
if ! command -v strace >/dev/null; then
    "$(dirname "$0")/install-deps.sh" strace || true
    if ! command -v strace >/dev/null; then
        echo "bench: strace is needed to count system calls." >&2
        exit 1
    fi
fi

bench="$build/bench"
rm -rf "$bench"
mkdir -p "$bench"

# The floor program, with the board name zavi was built with.
board_name=$(sed -n 's/^ZAVI_BOARD_NAME:STRING=//p' "$build/CMakeCache.txt")
minimal="$bench/minimal_run"
${CC:-cc} -O2 -Wall -Wextra -DBOARD_NAME="\"${board_name:-this BBS}\"" \
    -o "$minimal" "$source_dir/bench/minimal_run.c"

# name nodes users callers
boards=(
    "large 999 32767 all"
    "small 999 10 all"
    "free 999 10 none"
    "single 1 10 all"
    "single0 1 10 none"
)
for board in "${boards[@]}"; do
    read -r name nodes users callers <<<"$board"
    "$make_board" --root "$bench/$name" --nodes "$nodes" --users "$users" \
        --callers "$callers" >/dev/null
    cp "$zavi" "$bench/$name/bin/zavi"
    cp "$minimal" "$bench/$name/bin/minimal_run"
done

# The system calls of one run of `program` on `board` (strace's "total").
count_calls() {
    local board=$1 program=$2 summary="$bench/$1.$2.strace"
    (cd "$bench/$board/host" &&
        strace -f -c -o "$summary" "$bench/$board/bin/$program" </dev/null >/dev/null)
    awk '$NF == "total" { print $4 }' "$summary"
}

# One run of `program` on `board`: "wall_us maxrss_kb bytes"; with a third
# argument --pty, on a pseudo-terminal, the bytes being those it was sent.
run_once() {
    local board=$1 program=$2 output
    output=$("$run_measured" ${3:-} --cwd "$bench/$board/host" --runs 1 -- \
        "$bench/$board/bin/$program") || {
        echo "bench: $program failed on the $board board:" >&2
        echo "$output" >&2
        cat "$bench/$board/work/ZAVI.ERR" >&2 2>/dev/null || true
        exit 1
    }
    awk '$1 == "run" { print $6, $8, $10 }' <<<"$output"
}

programs=(zavi minimal_run)
declare -A calls
for board in "${boards[@]}"; do
    read -r name nodes users callers <<<"$board"
    echo "Checking the $name board ($nodes nodes, $users users, callers: $callers) ..."
    run_once "$name" zavi >/dev/null
    cp "$bench/$name/display/SFNOD1.BBS" "$bench/$name/zavi.bbs"
    cp "$bench/$name/display/SFNOD1.CLR" "$bench/$name/zavi.clr"
    lines=$(tr -cd '\n' <"$bench/$name/zavi.bbs" | wc -c)
    if [ "$lines" -ne $((nodes + 6)) ]; then
        echo "bench: the $name board's bulletin has $lines lines, not $((nodes + 6))." >&2
        exit 1
    fi
    run_once "$name" minimal_run >/dev/null
    if ! cmp -s "$bench/$name/display/SFNOD1.BBS" "$bench/$name/zavi.bbs" ||
        ! cmp -s "$bench/$name/display/SFNOD1.CLR" "$bench/$name/zavi.clr"; then
        echo "bench: minimal_run wrote other bulletins than zavi on the $name board." >&2
        exit 1
    fi
    for program in "${programs[@]}"; do
        calls[$name.$program]=$(count_calls "$name" "$program")
    done
done

# Every board and program once per round, so that whatever else the machine
# does falls on all of them alike. A run's time is the fastest of its rounds:
# other work on the machine only ever adds to it.
echo "Timing $runs rounds ..."
for round in $(seq "$runs"); do
    for board in "${boards[@]}"; do
        read -r name _ <<<"$board"
        for program in "${programs[@]}"; do
            run_once "$name" "$program" >>"$bench/$name.$program.runs"
        done
    done
    run_once large zavi --pty >>"$bench/large.pty.runs"
done
declare -A time_us peak_kb
for board in "${boards[@]}"; do
    read -r name _ <<<"$board"
    for program in "${programs[@]}"; do
        time_us[$name.$program]=$(awk 'NR == 1 || $1 < m { m = $1 } END { print m }' \
            "$bench/$name.$program.runs")
        peak_kb[$name.$program]=$(awk '$2 > m { m = $2 } END { print m }' "$bench/$name.$program.runs")
    done
done

# The writes of a run with the screen drawn (strace on the pseudo-terminal).
"$run_measured" --pty --cwd "$bench/large/host" --runs 1 -- "$(command -v strace)" \
    -o "$bench/pty.strace" -e trace=write -e signal=none "$bench/large/bin/zavi" >/dev/null
pty_writes=$(grep -c '^write(1,' "$bench/pty.strace" || true)
pty_time_us=$(awk 'NR == 1 || $1 < m { m = $1 } END { print m }' "$bench/large.pty.runs")
pty_bytes=$(awk '$3 > m { m = $3 } END { print m }' "$bench/large.pty.runs")

ms() { awk -v us="$1" -v beep="$beep_us" 'BEGIN { printf "%.2f", (us - beep) / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" -v beep="${3:-0}" 'BEGIN { printf "%.2f", (a - beep) / (b - beep) }'; }
per_row() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { printf "%.2f", (a - b) / n }'; }
percent() {
    awk -v a="$1" -v b="$2" -v beep="$beep_us" 'BEGIN { printf "%+.1f", (a - b) * 100 / (b - beep) }'
}
row() { printf '%-44s %12s %12s %8s\n' "$@"; }

echo
echo "zavi against minimal_run: the fastest of $runs rounds, stdout not a terminal"
echo "times are the wall time of a run beyond the mandated 15 ms beep"
echo
row "" "zavi" "minimal_run" "ratio"
row "" "----" "-----------" "-----"
row "time, 999 nodes, 32767 users (ms)" "$(ms "${time_us[large.zavi]}")" \
    "$(ms "${time_us[large.minimal_run]}")" \
    "$(ratio "${time_us[large.zavi]}" "${time_us[large.minimal_run]}" "$beep_us")"
row "time, 999 nodes, 10 users (ms)" "$(ms "${time_us[small.zavi]}")" \
    "$(ms "${time_us[small.minimal_run]}")" \
    "$(ratio "${time_us[small.zavi]}" "${time_us[small.minimal_run]}" "$beep_us")"
row "  32767 users against 10 users (%)" \
    "$(percent "${time_us[large.zavi]}" "${time_us[small.zavi]}")" \
    "$(percent "${time_us[large.minimal_run]}" "${time_us[small.minimal_run]}")" ""
row "system calls, 999 nodes, 32767 users" "${calls[large.zavi]}" "${calls[large.minimal_run]}" \
    "$(ratio "${calls[large.zavi]}" "${calls[large.minimal_run]}")"
row "  per caller row" "$(per_row "${calls[large.zavi]}" "${calls[free.zavi]}" 999)" \
    "$(per_row "${calls[large.minimal_run]}" "${calls[free.minimal_run]}" 999)" ""
row "  per row without a caller" "$(per_row "${calls[free.zavi]}" "${calls[single0.zavi]}" 998)" \
    "$(per_row "${calls[free.minimal_run]}" "${calls[single0.minimal_run]}" 998)" ""
row "fixed cost: 1 node, system calls" "${calls[single.zavi]}" "${calls[single.minimal_run]}" \
    "$(ratio "${calls[single.zavi]}" "${calls[single.minimal_run]}")"
row "fixed cost: 1 node, time (ms)" "$(ms "${time_us[single.zavi]}")" \
    "$(ms "${time_us[single.minimal_run]}")" \
    "$(ratio "${time_us[single.zavi]}" "${time_us[single.minimal_run]}" "$beep_us")"
peak() {
    local most=0 value
    for board in large small free single single0; do
        value=${peak_kb[$board.$1]}
        [ "$value" -gt "$most" ] && most=$value
    done
    echo "$most"
}
row "peak memory, any board (kB)" "$(peak zavi)" "$(peak minimal_run)" ""
echo
echo "zavi with its progress screen on a pseudo-terminal, beside the same run with"
echo "standard output not a terminal (999 nodes, 32767 users; the fastest of $runs rounds, the most bytes of any)"
echo
row "" "screen" "no screen" "ratio"
row "" "------" "---------" "-----"
row "time beyond the beep (ms)" "$(ms "$pty_time_us")" "$(ms "${time_us[large.zavi]}")" \
    "$(ratio "$pty_time_us" "${time_us[large.zavi]}" "$beep_us")"
row "writes to the terminal" "$pty_writes" "" ""
row "  per node" "$(per_row "$pty_writes" 0 999)" "" ""
row "bytes to the terminal" "$pty_bytes" "" ""
row "  per node" "$(per_row "$pty_bytes" 0 999)" "" ""
echo
echo "Boards, bulletins and strace summaries: $bench"

# The figures the generator is held to.
failed=0
check() {
    if ! awk "BEGIN { exit !($2) }"; then
        echo "bench: $1" >&2
        failed=1
    fi
}
check "the fixed cost is more than $max_fixed_ratio times the system calls of minimal_run" \
    "$(ratio "${calls[single.zavi]}" "${calls[single.minimal_run]}") <= $max_fixed_ratio"
check "the fixed cost is more than $max_fixed_ratio times the time of minimal_run" \
    "$(ratio "${time_us[single.zavi]}" "${time_us[single.minimal_run]}" "$beep_us") <= $max_fixed_ratio"
check "a caller row makes more than 4 system calls" \
    "$(per_row "${calls[large.zavi]}" "${calls[free.zavi]}" 999) <= 4"
check "the peak memory is above $max_peak_kb kB" "$(peak zavi) <= $max_peak_kb"
check "the progress screen adds more than $max_screen_ratio times to a run on a terminal" \
    "$(ratio "$pty_time_us" "${time_us[large.zavi]}" "$beep_us") <= $max_screen_ratio"
check "the progress screen sends more than $max_screen_bytes_per_node bytes per node" \
    "$(per_row "$pty_bytes" 0 999) <= $max_screen_bytes_per_node"
check "the progress screen makes more than $max_screen_writes_per_node write per node" \
    "$(per_row "$pty_writes" 0 999) <= $max_screen_writes_per_node"
users_percent=$(percent "${time_us[large.zavi]}" "${time_us[small.zavi]}")
check "32767 users take more than $max_users_percent% longer than 10 users" \
    "${users_percent#+} <= $max_users_percent && ${users_percent#+} >= -$max_users_percent"
exit "$failed"
