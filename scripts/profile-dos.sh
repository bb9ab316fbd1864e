#!/usr/bin/env bash
# Where ZAVI.EXE spends its time on a small machine: a profiling build of it
# (ZAVI_DOS_PROFILE, with the sampler of bench/dos_sampler.c) runs the
# benchmark's large board (999 nodes, every one with a caller, 32767 users)
# in DOSBox at cycles=fixed 20000, and the samples are named by the
# functions they fell in, most first.
#
#   scripts/profile-dos.sh DOS_BUILD BUILD [console] [ROWS]
#
# DOS_BUILD is a DOS build (make dos), whose toolchain the profiling build
# in DOS_BUILD-profile uses; BUILD the Linux build's make_board. With
# "console" the progress screen is drawn, as in a door on the node's
# screen; without it standard output is NUL. ROWS functions are shown
# (default 30).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 4 ]; then
    echo "usage: $0 DOS_BUILD BUILD [console] [ROWS]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
dos_build=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
redirect="> NUL"
if [ "${3:-}" = console ]; then
    redirect=""
    shift
fi
rows=${3:-30}
prefix=$(sed -n 's/^ZAVI_DJGPP_PREFIX:PATH=//p' "$dos_build/CMakeCache.txt")
if [ -z "$prefix" ] || [ ! -x "$build/bin/make_board" ]; then
    echo "profile-dos: build first (make dos build)." >&2
    exit 1
fi

profile_build=$dos_build-profile
cmake -S "$source_dir" -B "$profile_build" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/djgpp.cmake" \
    -DZAVI_DJGPP_PREFIX="$prefix" -DZAVI_DOS_PROFILE=ON >/dev/null
cmake --build "$profile_build" --target zavi -j "${JOBS:-2}" >/dev/null

drive=$profile_build/run
rm -rf "$drive"
"$build/bin/make_board" --root "$drive" --nodes 999 --users 32767 --callers all >/dev/null
cp "$profile_build/ZAVI.EXE" "$profile_build/HDPMI32.EXE" "$drive/bin/"
"$(dirname "$0")/dosbox-batch.sh" "$drive" "fixed 20000" 4 300 "cd \\HOST" \
    "\\BIN\\ZAVI.EXE $redirect"
if [ ! -f "$drive/SAMPLES.TXT" ]; then
    echo "profile-dos: the profiled run wrote no samples." >&2
    exit 1
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$prefix/bin/i386-pc-msdosdjgpp-nm" -n -C "$profile_build/bin/zavi.exe" |
    awk '$2 ~ /^[tTwW]$/ { address = $1; $1 = ""; $2 = ""; sub(/^  /, ""); print address "\t" $0 }' \
        >"$home/symbols"
python3 - "$drive/SAMPLES.TXT" "$home/symbols" "$rows" <<'PY'
import bisect, sys
samples, symbols, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
names = []
for line in open(symbols):
    address, name = line.rstrip("\n").split("\t", 1)
    names.append((int(address, 16), name))
names.sort()
starts = [address for address, _ in names]
lines = open(samples).read().split("\n")
head = lines[0].split()
total, outside = int(head[5]), int(head[7])
counts = {}
for line in lines[1:]:
    if not line:
        continue
    address, count = line.split()
    at = bisect.bisect_right(starts, int(address, 16)) - 1
    name = names[at][1] if at >= 0 else "?"
    counts[name] = counts.get(name, 0) + int(count)
print(f"{total} samples at 1000 Hz ({total / 1000:.2f} s of the machine's time), "
      f"{outside} of them outside ZAVI.EXE (DOS, BIOS, DPMI host)")
for name, count in sorted(counts.items(), key=lambda item: -item[1])[:rows]:
    print(f"{count:6d} {100 * count / total:5.1f}%  {name[:110]}")
PY
