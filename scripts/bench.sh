#!/usr/bin/env bash
# Measures the generator on a full board: 999 nodes, every one with a caller,
# once with a user file of 32767 records and once with 10 (the time must not
# depend on the number of users), and a board of one node for the fixed cost.
# Prints the median wall time of a run without the 15 ms closing beep, the
# system calls of a run and per node, and the peak memory.
#
#   scripts/bench.sh BUILD [RUNS]
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD [RUNS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
runs=${2:-7}
zavi="$build/bin/zavi"
make_board="$build/bin/make_board"
run_measured="$build/bin/run_measured"
for program in "$zavi" "$make_board" "$run_measured"; do
    if [ ! -x "$program" ]; then
        echo "bench: $program is missing; build the project first (make build)." >&2
        exit 1
    fi
done

beep_us=15000  # the mandated closing beep of every good run

# System calls are counted with strace; as root it is installed when missing.
have_strace=yes
if ! command -v strace >/dev/null; then
    if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
        echo "Installing strace to count system calls ..."
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq strace >/dev/null 2>&1 ||
            { apt-get update -qq >/dev/null 2>&1 &&
                DEBIAN_FRONTEND=noninteractive apt-get install -y -qq strace >/dev/null 2>&1; } ||
            true
    fi
    command -v strace >/dev/null || have_strace=no
fi

bench="$build/bench"
rm -rf "$bench"
mkdir -p "$bench"

# name nodes users
boards=(
    "large 999 32767"
    "small 999 10"
    "single 1 10"
)
for board in "${boards[@]}"; do
    read -r name nodes users <<<"$board"
    "$make_board" --root "$bench/$name" --nodes "$nodes" --users "$users" --callers all \
        >/dev/null
    cp "$zavi" "$bench/$name/bin/zavi"
done

# The system calls of one run, from strace's summary ("total" line, calls column).
count_calls() {
    local name=$1 summary="$bench/$1.strace"
    if [ "$have_strace" != yes ]; then
        echo "-"
        return
    fi
    if ! (cd "$bench/$name/host" &&
        strace -f -c -o "$summary" "$bench/$name/bin/zavi" </dev/null >/dev/null); then
        echo "-"
        return
    fi
    awk '$NF == "total" { print $4 }' "$summary"
}

# One line of figures per board: median_us peak_kb calls.
declare -A median peak calls
for board in "${boards[@]}"; do
    read -r name nodes users <<<"$board"
    echo "Running the $name board ($nodes nodes, $users users) $runs times ..."
    # One run first, so that every measured run finds the files in the cache.
    "$run_measured" --cwd "$bench/$name/host" --runs 1 -- "$bench/$name/bin/zavi" >/dev/null
    output=$("$run_measured" --cwd "$bench/$name/host" --runs "$runs" -- "$bench/$name/bin/zavi") ||
        {
            echo "bench: zavi failed on the $name board:" >&2
            echo "$output" >&2
            cat "$bench/$name/work/ZAVI.ERR" >&2 2>/dev/null || true
            exit 1
        }
    median[$name]=$(awk '$1 == "median_wall_us" { print $2 }' <<<"$output")
    peak[$name]=$(awk '$1 == "max_maxrss_kb" { print $2 }' <<<"$output")
    calls[$name]=$(count_calls "$name")

    # The bulletin must be whole: 4 header lines, one row per node, 2 footer lines.
    lines=$(tr -cd '\n' <"$bench/$name/display/SFNOD1.BBS" | wc -c)
    if [ "$lines" -ne $((nodes + 6)) ]; then
        echo "bench: the $name board's bulletin has $lines lines, not $((nodes + 6))." >&2
        exit 1
    fi
done

milliseconds() { awk -v us="$1" -v beep="$beep_us" 'BEGIN { printf "%.2f", (us - beep) / 1000 }'; }
per_node() {
    if [ "$1" = "-" ]; then echo "-"; else awk -v c="$1" -v n="$2" 'BEGIN { printf "%.1f", c / n }'; fi
}

echo
echo "zavi benchmark: median of $runs runs, stdout not a terminal (no screen drawn)"
echo "time: wall time of a run less the mandated 15 ms beep"
echo
printf '%-28s %12s %12s %14s %10s\n' "Board" "time (ms)" "peak RSS" "system calls" "per node"
printf '%-28s %12s %12s %14s %10s\n' "-----" "---------" "--------" "------------" "--------"
for board in "${boards[@]}"; do
    read -r name nodes users <<<"$board"
    label="$nodes nodes, $users users"
    [ "$nodes" -eq 1 ] && label="1 node, $users users"
    printf '%-28s %12s %9s kB %14s %10s\n' "$label" "$(milliseconds "${median[$name]}")" \
        "${peak[$name]}" "${calls[$name]}" "$(per_node "${calls[$name]}" "$nodes")"
done
echo
if [ "$have_strace" = yes ] && [ "${calls[large]}" != "-" ] && [ "${calls[single]}" != "-" ]; then
    awk -v a="${calls[large]}" -v b="${calls[single]}" \
        'BEGIN { printf "System calls per additional node (999-node board less 1-node board): %.2f\n", (a - b) / 998 }'
else
    echo "System calls: not counted (strace is missing or cannot trace here)."
fi
awk -v a="${median[large]}" -v b="${median[small]}" \
    'BEGIN { printf "32767 users against 10 users: %+.2f ms (%+.1f%%)\n", (a - b) / 1000, (a - b) * 100 / (b > 15000 ? b - 15000 : 1) }'
echo "Boards and strace summaries: $bench"
