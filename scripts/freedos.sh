#!/usr/bin/env bash
# The DOS the FreeDOS tests boot in QEMU: the FreeDOS kernel (KERNEL.SYS and
# its boot sectors), its shell FreeCOM (COMMAND.COM) and SHARE, built from
# pinned sources with Open Watcom, which stays in the cache to build the
# tests' 16-bit DOS programs.
#
#   ZAVI_FREEDOS_SOURCES=/path/to/archives scripts/freedos.sh
#
# prints the prefix on standard output (everything else goes to standard
# error):
#   $prefix/dos/      KERNEL.SYS, COMMAND.COM, SHARE.COM (with the project's
#                     mends, share-lock-fixes.patch), POWEROFF.COM
#   $prefix/stock/    SHARE.COM as its sources have it
#   $prefix/boot/     MBR.BIN (the project's), FAT12.BIN and FAT16.BIN (the
#                     kernel's boot sectors)
#   $prefix/watcom/   Open Watcom: wcl, wcc, wlink for 16-bit DOS programs,
#                     its headers and small-model C library
#   $prefix/licences/ the terms each part is shipped under
#
# Inputs:
#   - Debian packages, installed through scripts/install-deps.sh (as root).
#   - ZAVI_FREEDOS_SOURCES: a directory with these archives, each checked
#     against scripts/freedos/SHA256SUMS (each holds one top directory of its
#     name without the commit):
#       open-watcom-v2-7c523b6.tar.xz  github.com/open-watcom/open-watcom-v2
#                                      at 7c523b6ad4e1e2364555efb2568eebb5131fd495,
#                                      trimmed to what this build reads
#       kernel-d6791ad.tar.xz          github.com/FDOS/kernel
#                                      at d6791add2043c9d7b584d840a8ffaf8829fd2bdc
#       country-7f83e04.tar.xz         github.com/FDOS/country (the kernel's
#                                      submodule) at 7f83e041d00f78b3912c761246930f3b437440f6
#       freecom-29b197f.tar.xz         github.com/FDOS/freecom
#                                      at 29b197fc0f86029c6cbf954a2755eeb0dfe93665
#       share-5fd5922.tar.xz           github.com/FDOS/share
#                                      at 5fd592226cd02d0e93ec7f3d21862bff1aa33a31
#       kitten-bd5695d.tar.xz          github.com/FDOS/kitten (share's submodule)
#                                      at bd5695d82175b79b5b685eb9c0475ad992e7cb70
#       tnyprntf-450ab90.tar.xz        github.com/FDOS/tnyprntf (share's submodule)
#                                      at 450ab904dab1e48ba6632937bc1dbfb4b8b45078
#   - the patch and the assembler sources beside this script.
#
# Without ZAVI_FREEDOS_SOURCES (and no finished build) it says which archives
# it needs and exits with code 3.
#
# Everything is built into $ZAVI_FREEDOS_CACHE/<key> (default
# ${XDG_CACHE_HOME:-~/.cache}/zavi-freedos/<key>). The key is a hash of
# everything that went into it (cache_key in scripts/cached-build.sh, which
# holds the cache and the stages' driver that scripts/dos-toolchain.sh shares,
# says what). A finished build with the same key is used as it is; a build
# interrupted half way is taken up after its last finished stage. Each stage
# has its log, in the work directory while it runs, kept in $prefix/logs.
# JOBS (default: the number of cores) sets the number of parallel jobs.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
NAME=freedos
FILES=$HERE/$NAME
# shellcheck source=scripts/cached-build.sh
. "$HERE/cached-build.sh"

DEBIAN_PACKAGES=(build-essential nasm xz-utils patch)
# The exit code when ZAVI_FREEDOS_SOURCES is not set: nothing can be built,
# and the Makefile has the FreeDOS tests skipped rather than fail.
NO_ARCHIVES=3

# The assembler's version, for the cache key (the host compiler's is there
# already).
tool_versions() {
    dpkg-query -W -f='${Package} ${Version}\n' nasm 2>/dev/null || nasm -v
}

# ---- Stages -------------------------------------------------------------------
# Each runs in the work directory W and installs into PREFIX.

# Unpacks every source afresh: the kernel's country data into the kernel,
# SHARE's two libraries into SHARE, and a second SHARE with the project's
# mends (share-lock-fixes.patch: a lock that holds another whole overlaps it,
# a read refused by a lock leaves the file's entry alone, and four pairs of
# share modes that MS-DOS allows in either order are allowed in both).
unpack_sources() {
    rm -rf "$W/src" && mkdir -p "$W/src" && cd "$W/src"
    unpack() {
        mkdir -p "$2"
        tar -xJf "$ZAVI_FREEDOS_SOURCES/$1.tar.xz" -C "$2" --strip-components=1
    }
    unpack open-watcom-v2-7c523b6 open-watcom-v2
    unpack kernel-d6791ad kernel
    unpack country-7f83e04 kernel/country
    unpack freecom-29b197f freecom
    unpack share-5fd5922 share
    unpack kitten-bd5695d share/kitten
    unpack tnyprntf-450ab90 share/tnyprntf
    mkdir mended
    cp -R share mended/share
    (cd mended && patch -p1 <"$FILES/share-lock-fixes.patch")
}

# Open Watcom's own scripts (cmnvars.sh) run commands that may fail without
# harm: they run without -e and -u.
watcom_environment() {
    set +eu
    cd "$W/src/open-watcom-v2"
    export OWROOT=$PWD OWTOOLS=GCC OWDOCBUILD=0 OWDISTRBUILD=0 OWGUINOBUILD=1
    # shellcheck disable=SC1091 # Open Watcom's own
    . ./cmnvars.sh >/dev/null
}

# The bootstrap: the host compiler builds wmake and builder, then builder's
# boot block the bootstrap compiler and linker. It runs serially.
watcom_bootstrap() {
    (
        watcom_environment
        ./build.sh boot || exit 1
        [ -x build/binbuild/bwcc ] && [ -x build/binbuild/bwlink ] || {
            tail -n 40 build/binbuild/bootx.log
            exit 1
        }
    )
}

# Only what the DOS builds use: the headers, the C library for 16-bit DOS (all
# memory models) and for 32-bit Linux (host helpers of the kernel and
# FreeCOM), and the Linux programs wcc, wcc386, wlink, wlib, wmake and wcl.
# The library and the programs are built side by side.
watcom_libraries() {
    (
        watcom_environment
        (cd bld/hdr && builder -q rel) || exit 1
        (cd bld/clib && builder -q rel os_dos cpu_i86 .and os_linux cpu_386 .and .or) || exit 1
    )
}
watcom_programs() {
    (
        watcom_environment
        local host="os_linux cpu_x64 .and" part
        for part in watcom wres orl owl dwarf cfloat nwlib wl wmake wcl; do
            (cd "bld/$part" && builder -q rel $host) || exit 1
        done
        for part in cg cc; do
            (cd "bld/$part" && builder -q rel $host target_i86 target_386 .or .and) || exit 1
        done
    )
}
watcom_release() {
    local status=0
    if [ "$JOBS" -ge 2 ]; then
        watcom_libraries >"$W/logs/watcom-libraries.log" 2>&1 &
        local libraries=$!
        watcom_programs >"$W/logs/watcom-programs.log" 2>&1 || status=1
        wait "$libraries" || status=1
    else
        watcom_libraries >"$W/logs/watcom-libraries.log" 2>&1 &&
            watcom_programs >"$W/logs/watcom-programs.log" 2>&1 || status=1
    fi
    if [ $status -ne 0 ]; then
        tail -n 20 "$W"/logs/watcom-{libraries,programs}.log
        return 1
    fi
    local rel=$W/src/open-watcom-v2/rel
    ls -l "$rel"/binl64/{wcc,wcl,wlink,wlib,wmake} "$rel/lib286/dos/clibs.lib"
}

watcom_path() {
    export WATCOM=$W/src/open-watcom-v2/rel
    export PATH=$WATCOM/binl64:$PATH INCLUDE=$WATCOM/h
}

# For an 8086, with FAT32, not packed; the boot sectors by nasm.
freedos_kernel() {
    watcom_path
    cd "$W/src/kernel"
    make -j "$JOBS" all COMPILER=owlinux XUPX= XCPU=86 XFAT=32
    ls -l bin/kernel.sys boot/fat12com.bin boot/fat16com.bin
}

freecom() {
    watcom_path
    cd "$W/src/freecom"
    LNG=english ./build.sh wc
    ls -l command.com
}

# SHARE.COM as its build.bat builds it with Open Watcom: a small-model COM
# program; once as its sources have it, once mended.
share() {
    watcom_path
    local tree
    for tree in "$W/src/share" "$W/src/mended/share"; do
        (
            cd "$tree/src"
            local flags="-I../kitten -I../tnyprntf -q -0 -ms -bt=dos -s -os -d3"
            wcc $flags -fo=share.obj share.c
            wcc $flags -fo=kitten.obj ../kitten/kitten.c
            wcc $flags -fo=tnyprntf.obj ../tnyprntf/tnyprntf.c
            nasm -f obj -I../lmacros/ -D__WATCOM__ amishelp.asm -o amishelp.obj
            wlink system com name share.com file share.obj,kitten.obj,tnyprntf.obj,amishelp.obj \
                option quiet
            ls -l share.com
        )
    done
}

# The project's own: the test machine's MBR and POWEROFF.COM.
boot_programs() {
    mkdir -p "$W/boot"
    nasm -f bin -o "$W/boot/MBR.BIN" "$FILES/mbr.asm"
    nasm -f bin -o "$W/boot/POWEROFF.COM" "$FILES/poweroff.asm"
    ls -l "$W/boot"
}

install_prefix() {
    rm -rf "$PREFIX" && mkdir -p "$PREFIX"/{dos,stock,boot,licences}
    cp "$W/src/kernel/bin/kernel.sys" "$PREFIX/dos/KERNEL.SYS"
    cp "$W/src/freecom/command.com" "$PREFIX/dos/COMMAND.COM"
    cp "$W/src/mended/share/src/share.com" "$PREFIX/dos/SHARE.COM"
    cp "$W/boot/POWEROFF.COM" "$PREFIX/dos/POWEROFF.COM"
    cp "$W/src/share/src/share.com" "$PREFIX/stock/SHARE.COM"
    cp "$W/boot/MBR.BIN" "$PREFIX/boot/MBR.BIN"
    cp "$W/src/kernel/boot/fat12com.bin" "$PREFIX/boot/FAT12.BIN"
    cp "$W/src/kernel/boot/fat16com.bin" "$PREFIX/boot/FAT16.BIN"
    # Open Watcom for the tests' 16-bit programs: its Linux programs, its
    # headers and the DOS C library of the small model.
    local rel=$W/src/open-watcom-v2/rel
    mkdir -p "$PREFIX/watcom/lib286/dos"
    cp -R "$rel/binl64" "$rel/h" "$PREFIX/watcom/"
    cp "$rel/lib286/dos/clibs.lib" "$PREFIX/watcom/lib286/dos/"
    cp "$rel/lib286/dos/"*.obj "$PREFIX/watcom/lib286/dos/" 2>/dev/null || true
    cp "$W/src/kernel/COPYING" "$PREFIX/licences/KERNEL-COPYING.txt"
    cp "$W/src/freecom/license" "$PREFIX/licences/FREECOM-license.txt"
    cp "$W/src/open-watcom-v2/license.txt" "$PREFIX/licences/OPEN-WATCOM-license.txt"
    cp "$W/src/share/kitten/LICENSE" "$PREFIX/licences/KITTEN-LICENSE.txt"
    cp "$W/src/share/tnyprntf/LICENSE" "$PREFIX/licences/TNYPRNTF-LICENSE.txt"
    # SHARE has no licence file; its source says it is under the GNU GPL.
    grep -m 1 -i 'GNU' "$W/src/share/src/share.c" >"$PREFIX/licences/SHARE.txt"
    du -sh "$PREFIX"
}

# ---- Driver -------------------------------------------------------------------

STAGES=(
    "unpack_sources:unpacking the sources, SHARE mended"
    "watcom_bootstrap:Open Watcom's bootstrap (the longest stage, serial)"
    "watcom_release:Open Watcom's compiler, linker and DOS C library"
    "freedos_kernel:the FreeDOS kernel"
    "freecom:FreeCOM"
    "share:SHARE, stock and mended"
    "boot_programs:the MBR and POWEROFF.COM"
    "install_prefix:installing"
)

main() {
    require_debian_packages FreeDOS
    open_cache "${ZAVI_FREEDOS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zavi-freedos}"
    if ! build_complete; then
        require_archives ZAVI_FREEDOS_SOURCES "make test-freedos" "$NO_ARCHIVES"
        build_stages FreeDOS "about 4 minutes, most of it Open Watcom's serial bootstrap"
        # The stages' logs stay with the build.
        cp -R "$W/logs" "$PREFIX/logs"
        finish_build build
    fi
    echo "$PREFIX"
}

main "$@"
