#!/usr/bin/env bash
# Pictures of the demo board's web page, as headless Chromium shows it on a
# desktop (1280x800) and on a phone (390x844), for docs/web.md and the
# README, so that they stay true to what zavi-web writes.
#
#   scripts/render-web.sh BUILD [DIRECTORY]     (DIRECTORY: docs/)
#
# Writes web-desktop.png and web-phone.png. Uses Chromium; as root it is
# installed when missing (and run without its sandbox, which refuses root).
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD [DIRECTORY]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
output=${2:-$(cd "$(dirname "$0")/.." && pwd)/docs}
zavi_web="$build/bin/zavi-web"
make_board="$build/bin/make_board"
for program in "$zavi_web" "$make_board"; do
    if [ ! -x "$program" ]; then
        echo "render-web: $program is missing; build the project first (make programs)." >&2
        exit 1
    fi
done

chromium=${ZAVI_CHROMIUM:-}
if [ -z "$chromium" ]; then
    if ! command -v chromium >/dev/null; then
        "$(dirname "$0")/install-deps.sh" chromium
    fi
    chromium=$(command -v chromium)
fi
sandbox=()
if [ "$(id -u)" -eq 0 ]; then
    sandbox=(--no-sandbox)
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$make_board" --root "$scratch" --nodes 8 --callers 1,2,4,5,7 --node 1 --demo >/dev/null
# The page as the demo's caller, of level 20, would see it.
(cd "$scratch/host" && "$zavi_web" --config "$scratch/bin/ZAVI.CFG" --level 20 \
    --html "$scratch/who.html")

shoot() {
    "$chromium" --headless --disable-gpu --hide-scrollbars --no-first-run \
        --user-data-dir="$scratch/profile" "${sandbox[@]}" \
        --window-size="$1" --screenshot="$2" "file://$scratch/who.html" >/dev/null 2>&1
    echo "render-web: wrote $2"
}
shoot 1280,800 "$output/web-desktop.png"
shoot 390,844 "$output/web-phone.png"
