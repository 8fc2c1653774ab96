# Shared by ./run, ./test and bench/run. Progress goes to standard error.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_packages SECTION...: installs what is missing from those sections of packages.txt.
install_packages() {
    local section package missing=() sudo=()
    for section in "$@"; do
        for package in $(sed -n "/^\[$section\]/,/^\$/{/^[a-z]/p}" "$root/packages.txt"); do
            [[ $(dpkg-query -Wf '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
                missing+=("$package")
        done
    done
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}" >&2
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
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
