#!/usr/bin/env bash
# Makes the DOS edition's archive from a DOS build (make dos):
#
#   scripts/dos-zip.sh BUILD_DOS        ->  BUILD_DOS/zavi-dos-<version>.zip
#
# It holds ZAVI.EXE, ZAVICFG.EXE, HDPMI32.EXE, ZAVI.DOC, LICENSE, NOTICES.TXT
# and FILE_ID.DIZ, every name 8.3. The texts are kept in packaging/dos/ as
# UTF-8 with LF line ends and go into the archive as DOS text: code page 437
# and CR LF. ZAVI.DOC is checked to hold no line over 79 characters (80
# columns with the cursor after it), FILE_ID.DIZ to keep the boards' rule of
# at most 10 lines of 45 characters.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DOS" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
texts=$source_dir/packaging/dos

cache_value() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
version=$(cache_value CMAKE_PROJECT_VERSION)
prefix=$(cache_value ZAVI_DJGPP_PREFIX)
if [ -z "$version" ] || [ -z "$prefix" ]; then
    echo "dos-zip: $build is no DOS build (make dos makes one)" >&2
    exit 1
fi
for program in ZAVI.EXE ZAVICFG.EXE HDPMI32.EXE; do
    if [ ! -f "$build/$program" ]; then
        echo "dos-zip: $build/$program is missing (make dos builds it)" >&2
        exit 1
    fi
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# UTF-8 text, LF lines, as DOS text: code page 437 (iconv refuses a
# character it lacks), CR LF.
dos_text() {
    iconv -f UTF-8 -t CP437 | sed 's/$/\r/'
}

# Fails when a line of the UTF-8 text `file` has more than `width` characters
# or the file more than `lines` lines.
check_shape() {
    local file=$1 width=$2 lines=$3
    python3 - "$file" "$width" "$lines" <<'PY'
import sys
path, width, most = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lines = open(path, encoding="utf-8").read().rstrip("\n").split("\n")
too_wide = [n for n, line in enumerate(lines, 1) if len(line) > width]
if too_wide or len(lines) > most:
    sys.exit(f"dos-zip: {path}: {len(lines)} lines (at most {most}), "
             f"lines over {width} characters: {too_wide or 'none'}")
PY
}

check_shape "$texts/ZAVI.DOC.txt" 79 100000
dos_text <"$texts/ZAVI.DOC.txt" >"$stage/ZAVI.DOC"

# One version in it, the programs' own (the archive's name holds the
# release's).
check_shape "$texts/FILE_ID.DIZ.txt" 45 10
dos_text <"$texts/FILE_ID.DIZ.txt" >"$stage/FILE_ID.DIZ"

dos_text <"$source_dir/LICENSE" >"$stage/LICENSE"
# DJGPP's terms, verbatim as its licence asks, after our notices.
{
    dos_text <"$texts/NOTICES.TXT.txt"
    tr -d '\r' <"$prefix/licences/COPYING.DJ" | dos_text
} >"$stage/NOTICES.TXT"

cp "$build/ZAVI.EXE" "$build/ZAVICFG.EXE" "$build/HDPMI32.EXE" "$stage/"

for name in "$stage"/*; do
    name=$(basename "$name")
    if ! [[ $name =~ ^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$ ]]; then
        echo "dos-zip: $name is no 8.3 DOS name" >&2
        exit 1
    fi
done

archive=$build/zavi-dos-$version.zip
rm -f "$archive"
(cd "$stage" && zip -q -X "$archive" ZAVI.EXE ZAVICFG.EXE HDPMI32.EXE ZAVI.DOC LICENSE \
    NOTICES.TXT FILE_ID.DIZ)
echo "$archive"
