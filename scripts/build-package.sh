#!/usr/bin/env bash
# Builds the Debian packages from this source tree the way Debian builds
# them, with dpkg-buildpackage from debian/, and leaves them in OUTDIR:
# zavi_<version>_<arch>.deb, zavi-dbgsym_<version>_<arch>.deb, and the
# .buildinfo and .changes files beside them.
#
#   scripts/build-package.sh OUTDIR [JOBS]
#
# JOBS defaults to $JOBS, else to the number of cores.
# The build runs in a copy of the tree in OUTDIR/source (the files git knows
# of, committed or not, and new ones it does not ignore; without git, the
# tree without its build directories), so that nothing dpkg-buildpackage makes
# lands in the tree and the packages land in OUTDIR, the copy's parent.
# Two builds of the same tree give the same bytes: dpkg takes the time stamp
# of every file from the date of the newest entry in debian/changelog
# (SOURCE_DATE_EPOCH), and the compiler maps the build directory away.
set -euo pipefail

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 OUTDIR [JOBS]" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
jobs=${2:-${JOBS:-$(nproc 2>/dev/null || echo 2)}}
copy="$out/source"

rm -rf "$copy"
rm -f "$out"/*.deb "$out"/*.buildinfo "$out"/*.changes
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # Files deleted but not yet committed are left out.
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
        done | tar --null --no-recursion -T - -cf -) | tar -xf - -C "$copy"
else
    tar -C "$source_dir" --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . |
        tar -xf - -C "$copy"
fi

cd "$copy"
DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b
