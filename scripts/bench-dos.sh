#!/usr/bin/env bash
# The DOS figures of the benchmark: ZAVI.EXE against MINIMAL.EXE (the floor
# program of bench/minimal_run.c built for DOS) in DOSBox, on a machine of
# the size of a 386 at 33 MHz with 4 MB of memory: cycles=fixed 20000 with
# DOSBox's plain interpreting core, memsize=4. The times are taken inside DOS
# by MEASURE.EXE (bench/dos_measure.c), so that DOSBox's own start is not in
# them, and count in the emulated machine's time.
#
#   large    999 nodes, every one with a caller, 32767 users
#   free     999 nodes, none with a caller
#   single   1 node with a caller (the fixed cost of a run)
#
# Printed: the time of a run beyond the mandated 15 ms beep, the fastest of
# RUNS, with standard output NUL (as the floor program runs); for the large
# board, ZAVI.EXE on the console with the progress screen drawn beside it
# with standard output NUL, the ratios to that and to the floor program, and
# the cells the screen wrote into the text buffer, in all and per node (a
# counting build of ZAVI.EXE, ZAVI_DOS_CELL_COUNT, in DOS_BUILD-cells); the sizes of
# the programs; the least memory each runs the large board in, found by
# MEASURE.EXE taking the rest away: DPMI memory, and DOS's conventional
# memory, with what HDPMI32.EXE keeps of it while it serves (shown by MEM
# before and after HDPMI32 -r). The machine has no upper memory and no EMS,
# so nothing loads high. Every run must end with exit code 0, and both
# programs must write the bulletins the Linux zavi writes on the same board.
#
#   scripts/bench-dos.sh DOS_BUILD BUILD [RUNS]
#
# DOS_BUILD holds ZAVI.EXE, HDPMI32.EXE and bench/ (make dos); BUILD the
# Linux build's zavi and make_board (make build).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 DOS_BUILD BUILD [RUNS]" >&2
    exit 2
fi
dos_build=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
runs=${3:-3}
for file in "$dos_build/ZAVI.EXE" "$dos_build/HDPMI32.EXE" "$dos_build/bench/MINIMAL.EXE" \
    "$dos_build/bench/MEASURE.EXE" "$build/bin/zavi" "$build/bin/make_board"; do
    if [ ! -f "$file" ]; then
        echo "bench-dos: $file is missing; build first (make dos build)." >&2
        exit 1
    fi
done
if ! command -v dosbox >/dev/null; then
    echo "bench-dos: DOSBox is needed (make dos installs it)." >&2
    exit 1
fi

beep_us=15000
max_ratio=1.5
# What the progress screen may add to a run on the console, and what the run
# with it may take against the floor program.
max_screen_ratio=1.10
max_screen_floor_ratio=1.25
memory_mb=4
drive="$dos_build/bench-run"
rm -rf "$drive"
mkdir -p "$drive/RESULTS"
cp "$dos_build/bench/MEASURE.EXE" "$dos_build/HDPMI32.EXE" "$drive/"

# name nodes users callers
boards=(
    "LARGE 999 32767 all"
    "FREE 999 10 none"
    "SINGLE 1 10 all"
)
# The counting build: the same ZAVI.EXE but for the count it leaves in
# C:\CELLS.TXT.
prefix=$(sed -n 's/^ZAVI_DJGPP_PREFIX:PATH=//p' "$dos_build/CMakeCache.txt")
counting_build=$dos_build-cells
echo "Building the counting ZAVI.EXE in $counting_build ..."
cmake -S "$(dirname "$0")/.." -B "$counting_build" \
    -DCMAKE_TOOLCHAIN_FILE="$(cd "$(dirname "$0")/.." && pwd)/cmake/djgpp.cmake" \
    -DZAVI_DJGPP_PREFIX="$prefix" -DZAVI_DOS_CELL_COUNT=ON >/dev/null
cmake --build "$counting_build" --target zavi -j "${JOBS:-2}" >/dev/null

for board in "${boards[@]}"; do
    read -r name nodes users callers <<<"$board"
    "$build/bin/make_board" --root "$drive/$name" --nodes "$nodes" --users "$users" \
        --callers "$callers" >/dev/null
    # The Linux zavi's bulletins on the same board, to hold both DOS programs to.
    cp "$build/bin/zavi" "$drive/$name/bin/zavi"
    (cd "$drive/$name/host" && env -u ZAVI_BOARD_NAME "$drive/$name/bin/zavi" >/dev/null)
    rm "$drive/$name/bin/zavi"
    cp "$drive/$name/display/SFNOD1.BBS" "$drive/RESULTS/$name.BBS"
    cp "$drive/$name/display/SFNOD1.CLR" "$drive/RESULTS/$name.CLR"
    rm "$drive/$name/display/"*
    cp "$dos_build/ZAVI.EXE" "$dos_build/bench/MINIMAL.EXE" "$dos_build/HDPMI32.EXE" \
        "$drive/$name/bin/"
done

# Runs the lines that follow as a batch in DOSBox, at [cpu] cycles $1.
dosbox_run() {
    local cycles=$1
    shift
    "$(dirname "$0")/dosbox-batch.sh" "$drive" "$cycles" "$memory_mb" 900 "$@"
}

echo "Timing in DOSBox ($runs runs each, cycles=fixed 20000, memsize=$memory_mb) ..."
batch=()
for board in "${boards[@]}"; do
    read -r name _ <<<"$board"
    batch+=("cd \\$name\\HOST")
    for program in ZAVI MINIMAL; do
        batch+=("\\MEASURE.EXE \\RESULTS\\${name:0:6}_${program:0:1}.TXT $runs \\$name\\BIN\\$program.EXE > NUL"
            "copy ..\\DISPLAY\\SFNOD1.BBS \\RESULTS\\${name:0:6}_${program:0:1}.BBS > NUL"
            "copy ..\\DISPLAY\\SFNOD1.CLR \\RESULTS\\${name:0:6}_${program:0:1}.CLR > NUL")
    done
done
batch+=("cd \\LARGE\\HOST" "\\MEASURE.EXE \\RESULTS\\CONSOLE.TXT $runs \\LARGE\\BIN\\ZAVI.EXE")
# The counting build beside it, under its own name, and its ZAVI.CFG so too;
# it starts from a cleared screen, as after a host's own.
cp "$counting_build/ZAVI.EXE" "$drive/LARGE/bin/CELLS.EXE"
cp "$drive/LARGE/bin/ZAVI.CFG" "$drive/LARGE/bin/CELLS.CFG"
rm -f "$drive/CELLS.TXT"
batch+=("cls" "\\LARGE\\BIN\\CELLS.EXE")
dosbox_run "fixed 20000" "${batch[@]}"
if [ ! -f "$drive/CELLS.TXT" ]; then
    echo "bench-dos: the counting ZAVI.EXE left no C:\\CELLS.TXT." >&2
    exit 1
fi
cells_written=$(awk '{ print $2 }' "$drive/CELLS.TXT")
cell_frames=$(awk '{ print $4 }' "$drive/CELLS.TXT")

echo "Finding the least memory (DOSBox at full speed) ..."
batch=("cd \\LARGE\\HOST")
for program in ZAVI MINIMAL; do
    batch+=("\\MEASURE.EXE /MEMORY \\RESULTS\\MEMORY_${program:0:1}.TXT \\LARGE\\BIN\\$program.EXE > NUL")
done
batch+=("mem > \\RESULTS\\WITHOUT.TXT" "\\HDPMI32.EXE -r > NUL" "mem > \\RESULTS\\WITH.TXT"
    "\\HDPMI32.EXE -u > NUL")
dosbox_run max "${batch[@]}"

results="$drive/RESULTS"
# The fastest run of a result file, in microseconds; every run must have
# ended with exit code 0.
fastest() {
    if awk '$1 == "run" && $2 != 0 { bad = 1 } END { exit !bad }' "$1"; then
        echo "bench-dos: a run in $1 did not end with exit code 0." >&2
        exit 1
    fi
    awk '$1 == "run" && (m == "" || $3 < m) { m = $3 } END { print m }' "$1"
}
for board in "${boards[@]}"; do
    read -r name _ <<<"$board"
    for program in Z M; do
        for kind in BBS CLR; do
            if ! cmp -s "$results/${name:0:6}_$program.$kind" "$results/$name.$kind"; then
                echo "bench-dos: the $name board's $kind bulletin from" \
                    "$([ $program = Z ] && echo ZAVI.EXE || echo MINIMAL.EXE) is not the Linux zavi's." >&2
                exit 1
            fi
        done
    done
done

ms() { awk -v us="$1" -v beep="$beep_us" 'BEGIN { printf "%.0f", (us - beep) / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" -v beep="$beep_us" 'BEGIN { printf "%.2f", (a - beep) / (b - beep) }'; }
row() { printf '%-46s %10s %12s %7s\n' "$@"; }
declare -A time_us
for board in "${boards[@]}"; do
    read -r name _ <<<"$board"
    time_us[$name.Z]=$(fastest "$results/${name:0:6}_Z.TXT")
    time_us[$name.M]=$(fastest "$results/${name:0:6}_M.TXT")
done
console_us=$(fastest "$results/CONSOLE.TXT")
conventional_kb() { awk '/free conventional memory/ { print $1 }' "$results/$1.TXT"; }
host_kb=$(($(conventional_kb WITHOUT) - $(conventional_kb WITH)))
least() {
    awk -v field="$2" '$1 == "memory" { printf "%d", $field / 1024 }' "$results/MEMORY_$1.TXT"
}

echo
echo "ZAVI.EXE against MINIMAL.EXE in DOSBox: cycles=fixed 20000 (about a 386 at 33 MHz),"
echo "memsize=$memory_mb; the fastest of $runs runs, timed inside DOS, beyond the mandated 15 ms beep"
echo
row "" "ZAVI.EXE" "MINIMAL.EXE" "ratio"
row "" "--------" "-----------" "-----"
row "time, 999 nodes, 32767 users (ms)" "$(ms "${time_us[LARGE.Z]}")" \
    "$(ms "${time_us[LARGE.M]}")" "$(ratio "${time_us[LARGE.Z]}" "${time_us[LARGE.M]}")"
row "time, 999 nodes, none on line (ms)" "$(ms "${time_us[FREE.Z]}")" \
    "$(ms "${time_us[FREE.M]}")" "$(ratio "${time_us[FREE.Z]}" "${time_us[FREE.M]}")"
row "time, 1 node (ms)" "$(ms "${time_us[SINGLE.Z]}")" \
    "$(ms "${time_us[SINGLE.M]}")" "$(ratio "${time_us[SINGLE.Z]}" "${time_us[SINGLE.M]}")"
row "size (bytes)" "$(stat -c %s "$dos_build/ZAVI.EXE")" \
    "$(stat -c %s "$dos_build/bench/MINIMAL.EXE")" ""
row "least DPMI memory, 999 nodes (KB)" "$(least Z 2)" "$(least M 2)" ""
row "least conventional memory, 999 nodes (KB)" "$(least Z 3)" "$(least M 3)" ""
echo "  and HDPMI32.EXE's own, while it serves: $host_kb KB of conventional memory"
echo
echo "ZAVI.EXE with its progress screen on the console, beside the same run with"
echo "standard output NUL (999 nodes, 32767 users; the fastest of $runs runs)"
echo
row "" "screen" "no screen" "ratio"
row "" "------" "---------" "-----"
row "time beyond the beep (ms)" "$(ms "$console_us")" "$(ms "${time_us[LARGE.Z]}")" \
    "$(ratio "$console_us" "${time_us[LARGE.Z]}")"
row "  against MINIMAL.EXE's $(ms "${time_us[LARGE.M]}") ms" "" "" \
    "$(ratio "$console_us" "${time_us[LARGE.M]}")"
row "cells written into the text buffer" "$cells_written" "" ""
row "  per node" "$(awk -v n="$cells_written" 'BEGIN { printf "%.2f", n / 999 }')" "" ""
row "  in frames" "$cell_frames" "" ""
echo
echo "ZAVICFG.EXE: $(stat -c %s "$dos_build/ZAVICFG.EXE") bytes; HDPMI32.EXE: $(stat -c %s "$dos_build/HDPMI32.EXE") bytes"
echo "Boards and results: $drive"

# The figures ZAVI.EXE is held to: the large board and the fixed cost of a
# run, each at most max_ratio times the floor.
failed=0
for name in LARGE SINGLE; do
    if ! awk "BEGIN { exit !($(ratio "${time_us[$name.Z]}" "${time_us[$name.M]}") <= $max_ratio) }"; then
        echo "bench-dos: ZAVI.EXE takes more than $max_ratio times as long as MINIMAL.EXE" \
            "on the ${name,,} board." >&2
        failed=1
    fi
done
if ! awk "BEGIN { exit !($(ratio "$console_us" "${time_us[LARGE.Z]}") <= $max_screen_ratio) }"; then
    echo "bench-dos: the progress screen adds more than $max_screen_ratio times to a run." >&2
    failed=1
fi
if ! awk "BEGIN { exit !($(ratio "$console_us" "${time_us[LARGE.M]}") <= $max_screen_floor_ratio) }"; then
    echo "bench-dos: ZAVI.EXE with its screen takes more than $max_screen_floor_ratio times as" \
        "long as MINIMAL.EXE." >&2
    failed=1
fi
exit "$failed"
