#!/usr/bin/env bash
# Runs DOSBox without a window on DRIVE, mounted as C:, with a batch file of
# the LINEs, on the small machine the DOS figures are taken on: MEMORY_MB of
# memory, no upper memory and no EMS, DOSBox's plain interpreting core at
# CYCLES ("fixed 20000", "max"), no sound. DOSBox ends with the batch, or
# after SECONDS; the run fails, with DOSBox's last lines, when the batch did
# not reach its end.
#
#   scripts/dosbox-batch.sh DRIVE CYCLES MEMORY_MB SECONDS LINE...
set -euo pipefail

if [ $# -lt 5 ]; then
    echo "usage: $0 DRIVE CYCLES MEMORY_MB SECONDS LINE..." >&2
    exit 2
fi
drive=$(cd "$1" && pwd)
cycles=$2
memory_mb=$3
seconds=$4
shift 4

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
printf '%s\r\n' "@echo off" "$@" "echo done > \\BATCH.END" "exit" >"$drive/RUN.BAT"
cat >"$home/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
memsize=$memory_mb
[dos]
umb=false
ems=false
[cpu]
core=normal
cycles=$cycles
[mixer]
nosound=true
[autoexec]
mount c "$drive"
c:
\\RUN.BAT
CONF
rm -f "$drive/BATCH.END"
(cd "$home" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$home" \
    timeout -k 5 "$seconds" dosbox -conf "$home/dosbox.conf" >"$home/dosbox.log" 2>&1) || true
if [ ! -f "$drive/BATCH.END" ]; then
    echo "$(basename "$0"): DOSBox did not run the batch to its end:" >&2
    tail -5 "$home/dosbox.log" >&2
    exit 1
fi
rm -f "$drive/BATCH.END"
