# shellcheck shell=bash
# What the two builds that the DOS side keeps in a cache share,
# scripts/dos-toolchain.sh (the DJGPP cross toolchain) and scripts/freedos.sh
# (FreeDOS with Open Watcom): each is built from Debian's packages and pinned
# archives, in stages, into a directory of its cache named by a hash of
# everything it is made from, and a build that stopped half way is taken up
# after its last finished stage. Sourced by them, not run.
#
# The script that sources it is scripts/NAME.sh, with its files in
# scripts/NAME/: SHA256SUMS, the sums of the archives it is built from, and
# the patches and sources it reads. It sets
#   HERE             the directory of the scripts
#   NAME             its name, the prefix of its messages
#   FILES            the directory of its files, $HERE/$NAME
#   DEBIAN_PACKAGES  the Debian packages it needs
#   STAGES           its stages in order, each "function:title"
# and defines tool_versions, which prints the versions of the tools it is
# built with, for the key. Each stage runs in a subshell under `set -e`, with
# its output in its log; it works below the work directory W (going there
# itself) and installs into PREFIX.
#
# JOBS (default: the number of cores) sets the number of parallel jobs.
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

say() { echo "$NAME: $*" >&2; }
fail() {
    say "$*"
    exit 1
}

# ---- Inputs -----------------------------------------------------------------

# Installs DEBIAN_PACKAGES through scripts/install-deps.sh (as root); $1 is
# what they are needed for.
require_debian_packages() {
    "$HERE/install-deps.sh" "${DEBIAN_PACKAGES[@]}" >&2 ||
        fail "the Debian packages above are needed to build $1"
}

# Checks that every archive of SHA256SUMS is with its sum in the directory
# that the variable named $1 names. Where that variable is not set, it lists
# the archives, with the make target $2 as an example, and exits with code $3.
require_archives() {
    local variable=$1 example=$2 unset_code=$3
    local sources=${!variable:-}
    if [ -z "$sources" ]; then
        say "$variable is not set. It names the directory that holds these archives"
        say "(where each comes from is at the top of scripts/$NAME.sh):"
        sed 's/^[0-9a-f]*  /    /' "$FILES/SHA256SUMS" >&2
        say "for example: $variable=/path/to/archives $example"
        exit "$unset_code"
    fi
    [ -d "$sources" ] || fail "$variable=$sources is not a directory"
    local expected archive actual bad=0
    while read -r expected archive; do
        if [ ! -f "$sources/$archive" ]; then
            say "$archive is missing from $variable=$sources"
            bad=1
            continue
        fi
        actual=$(sha256sum "$sources/$archive" | cut -d' ' -f1)
        if [ "$actual" != "$expected" ]; then
            say "$sources/$archive: its SHA-256 sum is $actual,"
            say "    but scripts/$NAME/SHA256SUMS expects $expected"
            bad=1
        fi
    done <"$FILES/SHA256SUMS"
    [ $bad -eq 0 ] || exit 1
}

# ---- Cache ------------------------------------------------------------------

# The cache key: a hash of everything the build is made from: the script and
# this file (comments make no build of their own), the files beside the
# script, the versions tool_versions prints and the host compiler.
cache_key() {
    {
        grep -hv '^[[:space:]]*#' "$HERE/$NAME.sh" "${BASH_SOURCE[0]}"
        (cd "$FILES" && sha256sum -- *)
        tool_versions
        gcc --version | head -n 1
    } | sha256sum | cut -c1-16
}

# Opens the cache directory $1: sets CACHE, KEY and PREFIX=$CACHE/$KEY, and
# takes the key's lock, so that one build runs at a time per key and a second
# caller waits and then reuses it.
open_cache() {
    CACHE=$1
    KEY=$(cache_key)
    PREFIX=$CACHE/$KEY
    mkdir -p "$CACHE"
    exec 9>"$CACHE/$KEY.lock"
    flock 9
}

build_complete() { [ -f "$PREFIX/.complete" ]; }

# ---- Driver -------------------------------------------------------------------

# Runs one stage with its output in a log; on failure shows the log's end.
run_stage() {
    local number=$1 function=${2%%:*} title=${2#*:}
    local log=$W/logs/$number-$function.log start=$SECONDS
    say "[$number/${#STAGES[@]}] $title"
    # Not in a condition, so that `set -e` holds inside the stage.
    set +e
    (
        set -e
        "$function"
    ) >"$log" 2>&1
    local status=$?
    set -e
    if [ $status -ne 0 ]; then
        say "failed: $title. The end of its log ($log):"
        tail -n 25 "$log" >&2
        exit 1
    fi
    say "      $((SECONDS - start)) s"
}

# Runs the STAGES in the work directory W=$CACHE/$KEY.work. A work directory
# left by an interrupted build of the same key is taken up after its last
# finished stage; the stage that stopped runs again over what it left (each
# stage can). Otherwise W and an empty PREFIX are made afresh, and the message
# says what is built ($1) and how long that takes ($2).
build_stages() {
    local what=$1 duration=$2 number=0 stage
    W=$CACHE/$KEY.work
    BUILD_START=$SECONDS
    if [ -d "$W/done" ]; then
        say "taking up the interrupted build in $W (remove it to start afresh)"
    else
        rm -rf "$W" "$PREFIX"
        mkdir -p "$W/logs" "$W/done" "$PREFIX"
        say "building $what into $PREFIX with $JOBS jobs"
        say "($duration; the logs are in $W/logs)"
    fi
    for stage in "${STAGES[@]}"; do
        number=$((number + 1))
        [ -f "$W/done/$number" ] || run_stage "$number" "$stage"
        touch "$W/done/$number"
    done
}

# Ends a build whose stages have all run: the work directory goes, PREFIX is
# marked complete, and the other builds in CACHE, no longer used here, are
# named ($1 is what one is called).
finish_build() {
    rm -rf "$W"
    date -u +%FT%TZ >"$PREFIX/.complete"
    say "built in $((SECONDS - BUILD_START)) s"
    local other
    for other in "$CACHE"/*/; do
        other=${other%/}
        [ "$other" = "$PREFIX" ] || say "an older $1, no longer used here: $other"
    done
}
