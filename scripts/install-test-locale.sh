#!/usr/bin/env bash
# Makes the Latin-1 locale en_US.ISO-8859-1 that the terminal tests run the
# programs in, where the system has no ISO-8859-1 locale yet: as root, the
# Debian way, a line in /etc/locale.gen and then locale-gen (from the
# package locales, which `make deps` installs first). Otherwise it changes
# nothing: the tests then make a locale of their own with localedef, into a
# directory that LOCPATH names, or skip that case, saying why.
#
# With ZAVI_NO_INSTALL=1 it changes nothing, as scripts/install-deps.sh.
set -euo pipefail
if [ "${ZAVI_NO_INSTALL:-}" = 1 ]; then
    exit 0
fi
if locale -a 2>/dev/null | grep -qi '\.iso88591$'; then
    exit 0
fi
if [ "$(id -u)" -ne 0 ] || [ ! -f /etc/locale.gen ] || ! command -v locale-gen >/dev/null; then
    exit 0
fi
echo "Making the locale en_US.ISO-8859-1 for the terminal tests (locale-gen)"
if ! grep -qx 'en_US ISO-8859-1' /etc/locale.gen; then
    echo 'en_US ISO-8859-1' >>/etc/locale.gen
fi
locale-gen >/dev/null
