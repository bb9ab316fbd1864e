#!/usr/bin/env bash
# Lays out a sample board of 8 nodes under BUILD/demo, runs the generator on it
# as the host would (from the host directory, for node 1) and shows the colour
# bulletin it wrote with zavi-view, as a caller sees it.
#
#   scripts/demo.sh BUILD
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
zavi="$build/bin/zavi"
zavi_web="$build/bin/zavi-web"
make_board="$build/bin/make_board"
zavi_view="$build/bin/zavi-view"
for program in "$zavi" "$zavi_web" "$make_board" "$zavi_view"; do
    if [ ! -x "$program" ]; then
        echo "demo: $program is missing; build the project first (make build)." >&2
        exit 1
    fi
done

demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo"
"$make_board" --root "$demo" --nodes 8 --callers 1,2,4,5,7 --node 1 --demo >/dev/null

# The program finds ZAVI.CFG beside its own executable, so it is copied there
# (a symbolic link would lead it to the build directory instead).
cp "$zavi" "$demo/bin/zavi"

echo "Running zavi for node 1 in $demo/host ..."
status=0
(cd "$demo/host" && "$demo/bin/zavi") || status=$?

if [ "$status" -ne 0 ]; then
    echo
    if [ "$status" -eq 255 ]; then
        echo "demo: zavi ended in its fatal error report (exit code 255)." >&2
    else
        echo "demo: zavi ended with exit code $status." >&2
    fi
    # The log is in the work directory, or beside the program (named after
    # it, zavi.ERR) when the work directory could not take it.
    logs=$(find "$demo/work" "$demo/bin" -maxdepth 1 -type f -iname 'zavi.err' 2>/dev/null || true)
    if [ -z "$logs" ]; then
        echo "demo: no error log was written; see the messages above." >&2
    fi
    while IFS= read -r log; do
        [ -n "$log" ] || continue
        echo "--- $log ---" >&2
        "$zavi_view" --no-pause "$log" >&2
    done <<<"$logs"
    exit 1
fi

# The bulletin clears the screen first, as the host would for its caller.
"$zavi_view" "$demo/display/SFNOD1.CLR"
echo
echo "Above: the colour bulletin SFNOD1.CLR, as a caller sees it (zavi-view)."
echo "Files of the demo board:"
echo "  host directory (SFDOORS.DAT):  $demo/host"
echo "  program and ZAVI.CFG:          $demo/bin"
echo "  work directory (SFWHOSON.DAT, SFUSERS.DAT, ZAVI<node>.DAT): $demo/work"
echo "  bulletins SFNOD1.BBS and SFNOD1.CLR: $demo/display"

# The same rows for the web: the page, the list alone for a site's page and
# the JSON document, for a viewer of the demo caller's level, from the host
# directory as the generator runs.
mkdir -p "$demo/web"
(cd "$demo/host" && "$zavi_web" --config "$demo/bin/ZAVI.CFG" --level 20 \
    --html "$demo/web/who.html" --fragment "$demo/web/who-list.html" --json "$demo/web/who.json")
echo "  web page, fragment and JSON document (zavi-web): $demo/web/who.html,"
echo "    $demo/web/who-list.html and $demo/web/who.json"
