#!/usr/bin/env bash
# The cross toolchain of the DOS edition: GCC 12 for i386-pc-msdosdjgpp (C and
# C++ with libstdc++) over Debian's binutils-djgpp, the DJGPP C library, and
# the HDPMI32 DPMI host that the programs start from their own directory.
#
#   ZAVI_DOS_SOURCES=/path/to/archives scripts/dos-toolchain.sh
#
# prints the toolchain's prefix on standard output (everything else goes to
# standard error): $prefix/bin/i386-pc-msdosdjgpp-g++, $prefix/dos/HDPMI32.EXE,
# and in $prefix/licences/ the terms DJGPP's libc and HDPMI32 are shipped under.
#
# Inputs:
#   - Debian packages, installed through scripts/install-deps.sh (as root);
#     GCC's sources come from gcc-12-source.
#   - ZAVI_DOS_SOURCES: a directory with the archives that Debian lacks, each
#     checked against scripts/dos-toolchain/SHA256SUMS:
#       djgpp-cvs-79f8ab7.tar.xz   github.com/jwt27/djgpp-cvs (branch jwt27)
#                                  at 79f8ab7a2510710f95d8f409df136f0010db72b7
#       build-gcc-9a41eab-djcross-13.1.0.patch
#                                  github.com/jwt27/build-gcc, the file
#                                  patch/djgpp-gcc-13.1.0/0000-djcross.patch
#                                  at 9a41eab58311b0e5459757f2f0a98d2733e37a26
#       jwasm-eef6867.tar.xz       github.com/Baron-von-Riedesel/JWasm
#                                  at eef6867444f6b24f6c690f622f5d82484f806471
#       jwlink-72c1f77.tar.xz      github.com/JWasm/JWlink
#                                  at 72c1f778dff726193114a176c9e6a5691c5ce1b7
#       hx-51f1983.tar.xz          github.com/Baron-von-Riedesel/HX
#                                  at 51f1983a6f261d708b07603786a0f040ab45217b
#     (each tarball holds one directory, djgpp-cvs/, jwasm/, jwlink/, hx/).
#   - the patches and the header tool beside this script.
#
# The toolchain is built into $ZAVI_DOS_CACHE/<key> (default
# ${XDG_CACHE_HOME:-~/.cache}/zavi-dos/<key>). The key is a hash of everything
# that went into it (cache_key in scripts/cached-build.sh, which holds the cache
# and the stages' driver that scripts/freedos.sh shares, says what). A finished
# toolchain with the same key is used as it is; a run interrupted half way is
# taken up after its last finished stage.
# JOBS (default: the number of cores) sets the number of parallel jobs.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
NAME=dos-toolchain
FILES=$HERE/$NAME
# shellcheck source=scripts/cached-build.sh
. "$HERE/cached-build.sh"
TARGET=i386-pc-msdosdjgpp

# Debian's packages: the cross binutils, GCC's sources and what building GCC,
# the C library and the assembler takes.
DEBIAN_PACKAGES=(binutils-djgpp gcc-12-source build-essential bison flex texinfo m4 dos2unix
                 libgmp-dev libmpfr-dev libmpc-dev zlib1g-dev xz-utils patch python3)
GCC_TARBALL=/usr/src/gcc-12/gcc-12.2.0-dfsg.tar.xz
GCC_GFDL_PATCH=/usr/src/gcc-12/debian/patches/gcc-gfdl-build.diff

# Exceptions are thrown with setjmp and longjmp, not unwind tables: DJGPP's
# COFF linker cannot leave out the tables of the functions that section
# garbage collection drops, so with tables it either keeps every function
# that has one or drops the tables, and with them every catch.
GCC_CONFIGURE=(--target=$TARGET --disable-nls --disable-plugin --disable-lto
               --enable-libquadmath-support --enable-version-specific-runtime-libs
               --enable-libstdcxx-filesystem-ts --enable-languages=c,c++
               --enable-sjlj-exceptions --with-system-zlib)

# ---- Inputs -----------------------------------------------------------------

require_gcc_sources() {
    local file
    for file in "$GCC_TARBALL" "$GCC_GFDL_PATCH"; do
        [ -f "$file" ] || fail "$file is missing, though gcc-12-source is installed"
    done
}

# The versions of the Debian packages the toolchain is made of, for the cache
# key.
tool_versions() {
    dpkg-query -W -f='${Package} ${Version}\n' binutils-djgpp gcc-12-source
}

# ---- Stages -------------------------------------------------------------------
# Each runs in the work directory W with the toolchain's bin/ first on PATH
# and installs into PREFIX.

# Unpacks every source afresh and applies the patches: GCC's, and the stub's
# (a DPMI server that stays resident counts whatever its exit code; HDPMI32
# gives 1). Debian's -dfsg GCC tarball lacks the GFDL manuals, which GCC's
# build turns into a target description (s-tm-texi); Debian's own patch does
# without them. From build-gcc's DJGPP patch only the target libraries' hunks
# are needed (libgcov without mmap, libstdc++'s ctype table, error codes,
# paths), its shared_ptr hunk replaced by one made for GCC 12.2.
unpack_sources() {
    rm -rf "$W/src" && mkdir -p "$W/src" && cd "$W/src"
    tar xJf "$GCC_TARBALL"
    local archive
    for archive in djgpp-cvs-79f8ab7 jwasm-eef6867 jwlink-72c1f77 hx-51f1983; do
        tar xJf "$ZAVI_DOS_SOURCES/$archive.tar.xz"
    done
    cd "$W/src/gcc-12.2.0"
    patch -p2 <"$GCC_GFDL_PATCH"
    awk '/^diff --git / {
             keep = ($3 == "a/libgcc/libgcov.h" || $3 ~ /^a\/libstdc\+\+-v3\//) &&
                    $3 != "a/libstdc++-v3/src/c++11/shared_ptr.cc"
         }
         keep' "$ZAVI_DOS_SOURCES/build-gcc-9a41eab-djcross-13.1.0.patch" >"$W/djgpp-target-libs.patch"
    patch -p1 <"$W/djgpp-target-libs.patch"
    patch -p1 <"$FILES/gcc-12-shared-ptr.patch"
    cd "$W/src/djgpp-cvs"
    patch -p1 <"$FILES/stub-any-tsr-code.patch"
}

# DJGPP's host tools (djasm, stubify with the patched stub, stubedit) and its
# headers.
djgpp_host_tools() {
    cd "$W/src/djgpp-cvs/src"
    sed -i "s/^CROSS_PREFIX = .*/CROSS_PREFIX = $TARGET-/" makefile.def
    sed -i 's/-Werror/-Wno-error/' makefile.cfg
    (
        unset COMSPEC
        make misc.exe makemake.exe
        mkdir -p ../hostbin
        make -C djasm native
        make -C stub native
    )
    mkdir -p "$PREFIX/$TARGET/sys-include" "$PREFIX/$TARGET/bin" "$PREFIX/bin"
    cp -R ../include/. "$PREFIX/$TARGET/sys-include/"
    local tool
    for tool in stubify stubedit exe2coff; do
        cp "../hostbin/$tool.exe" "$PREFIX/bin/$TARGET-$tool"
    done
    # GCC's link step for DJGPP runs a plain `stubify`, looked for here.
    ln -sf "../../bin/$TARGET-stubify" "$PREFIX/$TARGET/bin/stubify"
    # The terms under which programs linked with DJGPP's libc are shipped.
    mkdir -p "$PREFIX/licences"
    cp ../copying.dj "$PREFIX/licences/COPYING.DJ"
}

# Debian's cross binutils, under the names GCC looks for in the prefix.
binutils_links() {
    local tool
    for tool in addr2line ar as c++filt ld nm objcopy objdump ranlib readelf size strings strip; do
        ln -sf "/usr/bin/$TARGET-$tool" "$PREFIX/bin/$TARGET-$tool"
        ln -sf "/usr/bin/$TARGET-$tool" "$PREFIX/$TARGET/bin/$tool"
    done
}

# The compilers alone: the target libraries need the C library first.
gcc_compilers() {
    rm -rf "$W/gcc" && mkdir -p "$W/gcc" && cd "$W/gcc"
    "$W/src/gcc-12.2.0/configure" --prefix="$PREFIX" "${GCC_CONFIGURE[@]}" \
        --with-native-system-header-dir="$PREFIX/$TARGET/sys-include"
    make -j "$JOBS" all-gcc
    make install-gcc
}

# libc (with crt0) and libm, built by the new compiler; libm before
# libstdc++, whose configure looks for the maths functions.
djgpp_libraries() {
    cd "$W/src/djgpp-cvs/src"
    (
        unset COMSPEC
        make config
        make -j "$JOBS" -C mkdoc
        make -j "$JOBS" -C libc
        make -j "$JOBS" -C libm
    )
    mkdir -p "$PREFIX/$TARGET/lib"
    cp -R ../lib/. "$PREFIX/$TARGET/lib/"
}

# libgcc and libstdc++ against the installed C library.
gcc_libraries() {
    cd "$W/gcc"
    make -j "$JOBS"
    make install-strip
}

# JWasm and JWlink, built for Linux only to make HDPMI32.
hdpmi_build_tools() {
    cd "$W/src"
    make -C jwasm -f GccUnix.mak -j "$JOBS"
    make -C jwlink/dwarf/dw -f GccUnix.mak
    make -C jwlink/orl -f GccUnix.mak
    make -C jwlink/sdk/rc/wres -f GccUnix.mak
    make -C jwlink -f GccUnix.mak -j "$JOBS"
}

# HDPMI32.EXE: HX's HDPMI host in its 32-bit variant with the host stack in
# conventional memory (HX's HSCM32), the modules of MODULES.INC assembled and
# linked as a plain MZ program whose header is then set as HX's SETMZHDR does.
hdpmi32() {
    local jwasm=$W/src/jwasm/build/GccUnixR/jwasm jwlink=$W/src/jwlink/GccUnixR/jwlink
    local dir=$W/hdpmi
    rm -rf "$dir" && mkdir -p "$dir/obj"
    cp -R "$W/src/hx/Src/HDPMI" "$dir/src"
    cp -R "$W/src/hx/Include" "$dir/include"
    # The sources include their files in lower case; the checkout names them
    # in upper case.
    local name lower
    for name in "$dir"/src/* "$dir"/include/*; do
        lower=$(dirname "$name")/$(basename "$name" | tr 'A-Z' 'a-z')
        [ -e "$lower" ] || ln -s "$(basename "$name")" "$lower"
    done
    cd "$dir/obj"
    local modules=() module
    for module in $(sed -n 's/^\.\\\([A-Z0-9]*\)\.ASM.*/\1/p' ../src/MODULES.INC); do
        "$jwasm" -nologo -c -Cp -Sg -D?32BIT=1 -D?HSINEXTMEM=0 -I../include -I../src \
            -Fo"$module.obj" "../src/$module.ASM"
        modules+=("$module.obj")
    done
    [ ${#modules[@]} -gt 0 ] || fail "no modules found in HX's Src/HDPMI/MODULES.INC"
    "$jwlink" format DOS file { "${modules[@]}" } name HDPMI32.EXE op q, stack=0
    python3 "$FILES/set-mz-header.py" HDPMI32.EXE
    mkdir -p "$PREFIX/dos" "$PREFIX/licences"
    cp HDPMI32.EXE "$PREFIX/dos/HDPMI32.EXE"
    # HDPMI's manual, whose last chapter is its licence.
    cp "$W/src/hx/Src/HDPMI/HDPMI.TXT" "$PREFIX/licences/HDPMI.TXT"
}

# ---- Driver -------------------------------------------------------------------

STAGES=(
    "unpack_sources:unpacking and patching the sources"
    "djgpp_host_tools:DJGPP's stub, stubify and headers"
    "binutils_links:linking Debian's cross binutils"
    "gcc_compilers:GCC's compilers (the longest stage)"
    "djgpp_libraries:DJGPP's C and maths libraries"
    "gcc_libraries:libgcc and libstdc++"
    "hdpmi_build_tools:JWasm and JWlink"
    "hdpmi32:HDPMI32.EXE"
)

main() {
    # binutils-djgpp stays needed: the toolchain's binutils are its programs.
    require_debian_packages "the DOS toolchain"
    require_gcc_sources
    open_cache "${ZAVI_DOS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zavi-dos}"
    export PATH=$PREFIX/bin:$PATH
    if ! build_complete; then
        require_archives ZAVI_DOS_SOURCES "make dos" 1
        build_stages "the toolchain" "8 to 10 minutes on 8 cores"
        finish_build toolchain
    fi
    echo "$PREFIX"
}

main "$@"
