#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are missing. As root it
# runs apt-get; otherwise it names what is missing and fails. Recommended
# packages are left out: what a step needs is named, and the recommends of
# some (chromium's pull in systemd, dbus, polkitd and udev) only add noise in
# a container.
#
# With ZAVI_NO_INSTALL=1 it checks nothing and installs nothing: for another
# distribution than Debian (no dpkg-query, no apt-get), or a machine whose
# tools were put there otherwise. A tool that is then missing is named by the
# step that needs it (CMake, a script, a test that is skipped saying why).
set -euo pipefail
if [ "${ZAVI_NO_INSTALL:-}" = 1 ]; then
    exit 0
fi
if ! command -v dpkg-query >/dev/null; then
    echo "No dpkg-query here to look for the Debian packages $*." >&2
    echo "Install them (or what your distribution calls them) and set ZAVI_NO_INSTALL=1." >&2
    exit 1
fi
missing=()
for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them, as root, with: apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
echo "Installing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
