#!/usr/bin/env bash
# Renders the colour bulletin of the demo board as a PNG picture, the way a
# caller's ANSI terminal with the PC font shows it, so that the picture in the
# README stays true to what the generator writes.
#
#   scripts/render-bulletin.sh BUILD [PNG]     (PNG: docs/bulletin.png)
#
# Uses ansilove; as root it is installed when missing.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD [PNG]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
output=${2:-$(cd "$(dirname "$0")/.." && pwd)/docs/bulletin.png}
zavi="$build/bin/zavi"
make_board="$build/bin/make_board"
for program in "$zavi" "$make_board"; do
    if [ ! -x "$program" ]; then
        echo "render-bulletin: $program is missing; build the project first (make programs)." >&2
        exit 1
    fi
done

if ! command -v ansilove >/dev/null; then
    "$(dirname "$0")/install-deps.sh" ansilove
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$make_board" --root "$scratch" --nodes 8 --callers 1,2,4,5,7 --node 1 --demo >/dev/null
cp "$zavi" "$scratch/bin/zavi"
(cd "$scratch/host" && "$scratch/bin/zavi" >/dev/null)

# The host's own control bytes (clear, header mark, pause) are not drawn.
tr -d '\003\014\020' <"$scratch/display/SFNOD1.CLR" >"$scratch/SFNOD1.ans"
ansilove -q -c 80 -f 80x25 -t ans -o "$output" "$scratch/SFNOD1.ans"
echo "render-bulletin: wrote $output"
