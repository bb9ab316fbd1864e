#!/usr/bin/env bash
# Takes DOSBox's own screenshot of ZAVICFG.EXE's colour editor: the preview
# of the colour bulletin with an area flashing, the palette below it, the
# program waiting for the operator's choice. DOSBox runs on a virtual X
# server (Xvfb); the keys are typed into its window (xdotool), and DOSBox's
# screenshot key (Ctrl-F5) writes the picture, as a sysop would take it.
#
#   scripts/render-dos-setup.sh DOS_BUILD [PNG]     (PNG: docs/dos-setup.png)
#
# As root, Xvfb and xdotool are installed when missing.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 DOS_BUILD [PNG]" >&2
    exit 2
fi
dos_build=$(cd "$1" && pwd)
output=${2:-$(cd "$(dirname "$0")/.." && pwd)/docs/dos-setup.png}
for file in ZAVI.EXE ZAVICFG.EXE HDPMI32.EXE; do
    if [ ! -f "$dos_build/$file" ]; then
        echo "render-dos-setup: $dos_build/$file is missing; build it first (make dos)." >&2
        exit 1
    fi
done
"$(dirname "$0")/install-deps.sh" xvfb xauth xdotool dosbox

scratch=$(mktemp -d)
xvfb_pid=
dosbox_pid=
cleanup() {
    local pid
    for pid in $dosbox_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -p "$scratch/c/ZAVI" "$scratch/captures"
cp "$dos_build/ZAVI.EXE" "$dos_build/ZAVICFG.EXE" "$dos_build/HDPMI32.EXE" "$scratch/c/ZAVI/"
printf '%s\r\n' 'C:\BBS\WORK' 'C:\BBS\DISPLAY' 2 YNS '1;33' '1;34' '1;37' '1;36' '1;36' \
    '1;36' '1;33' '1;36' '1;36' 'Waiting for a call' 0 'Sysop only' 90 >"$scratch/c/ZAVI/ZAVI.CFG"
cat >"$scratch/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
[dosbox]
captures=$scratch/captures
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
cycles=max
[mixer]
nosound=true
[autoexec]
mount c "$scratch/c"
c:
set PATH=C:\\ZAVI
cd \\ZAVI
ZAVICFG.EXE
EOF

# A display of its own: Xvfb tells which one it took.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
exec 3>&-
export DISPLAY=":$(cat "$scratch/display")"
HOME=$scratch SDL_AUDIODRIVER=dummy dosbox -conf "$scratch/dosbox.conf" >"$scratch/dosbox.log" 2>&1 &
dosbox_pid=$!
window=$(timeout 20 xdotool search --sync --name DOSBox | head -1)
sleep 2

# ANSI.SYS there, the path to ZAVI.EXE right, the six settings as they are,
# the colours to be changed: bright white for the title, the rules and the
# column titles as they were, bright magenta for the callers, bright green
# for their towns; the activities flash now.
for key in y y y y y y y y y 7 Return Return Return 5 Return 2 Return; do
    xdotool key --window "$window" "$key" 2>/dev/null
    sleep 0.2
done
sleep 1
# The flashing area is drawn half of the time: of a few screenshots, the
# largest shows it.
for _ in 1 2 3 4 5 6; do
    xdotool key --window "$window" ctrl+F5 2>/dev/null
    sleep 0.3
done
sleep 1
best=$(ls -S "$scratch"/captures/*.png 2>/dev/null | head -1 || true)
if [ -z "$best" ]; then
    echo "render-dos-setup: DOSBox wrote no screenshot:" >&2
    tail -5 "$scratch/dosbox.log" >&2
    exit 1
fi
cp "$best" "$output"
echo "render-dos-setup: wrote $output"
