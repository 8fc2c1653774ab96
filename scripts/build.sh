# Shared by ./run, ./test and bench/run. Progress goes to standard error.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_packages SECTION...: installs what is missing from those sections of packages.txt, as
# root or through sudo. apt-get's own output goes to a log, named only when it fails.
install_packages() {
    local section package missing=() sudo=() log="$root/build/packages.log"
    for section in "$@"; do
        for package in $(sed -n "/^\[$section\]/,/^\$/{/^[a-z]/p}" "$root/packages.txt"); do
            [[ $(dpkg-query -Wf '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
                missing+=("$package")
        done
    done
    ((${#missing[@]})) || return 0

    # sudo may ask for a password only where there is a terminal to type it in.
    local what="the missing Debian packages: ${missing[*]}"
    if ((EUID == 0)); then
        echo "Installing $what" >&2
    elif sudo -n true 2>/dev/null; then
        sudo=(sudo)
        echo "Installing through sudo $what" >&2
    elif command -v sudo >/dev/null && { : </dev/tty; } 2>/dev/null; then
        sudo=(sudo)
        echo "Installing through sudo, which asks for your password, $what" >&2
        sudo -v || cannot_install "${missing[@]}"
    else
        cannot_install "${missing[@]}"
    fi
    mkdir -p "${log%/*}"
    : >"$log"
    install_stage "updating the package lists" "$log" "${sudo[@]}" apt-get update
    install_stage "installing" "$log" "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

# cannot_install PACKAGE...: stops with the one line that says what to run instead.
cannot_install() {
    echo "Missing Debian packages need root or sudo to install. As root, run:" \
        "apt-get update && apt-get install --no-install-recommends $*" >&2
    exit 1
}

# install_stage WHAT LOG COMMAND...: one line on the terminal, and all of the command's output in LOG.
install_stage() {
    local what=$1 log=$2 error
    shift 2
    echo "  $what" >&2
    echo "\$ $*" >>"$log"
    "$@" </dev/null >>"$log" 2>&1 && return
    error=$(grep '^E: ' "$log" | tail -n 1)
    echo "Failed ${error:+(${error#E: }) }while $what; the whole output is in $log" >&2
    exit 1
}

# configure PRESET [ON]: ON adds the tests, and they stay once they have been added.
configure() {
    local preset=$1 tests=${2:-OFF} cache="$root/build/$1/CMakeCache.txt"
    if [[ -f $root/build/$preset/build.ninja ]]; then
        [[ $tests == OFF ]] && return
        grep -qx 'KVIREO_TESTS:BOOL=ON' "$cache" && return
    fi
    cmake -S "$root" --preset "$preset" -DKVIREO_TESTS="$tests" --log-level=WARNING >/dev/null
}

# build PRESET TARGET...: says nothing when everything is up to date.
build() {
    local directory="$root/build/$1"
    shift
    ninja -C "$directory" "$@" | sed -u '/^ninja: \(Entering directory\|no work to do\)/d' >&2
}

suite_dir() {
    echo "$root/build/$1/suite/6.0/suite6"
}
