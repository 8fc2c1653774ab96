# Shared by ./run, ./test and bench/run. Progress goes to standard error.
# shellcheck shell=bash

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# missing_packages SECTION...: the packages of those sections of packages.txt that are not
# installed, one a line.
missing_packages() {
    local section package
    for section in "$@"; do
        for package in $(sed -n "/^\[$section\]/,/^\$/{/^[a-z]/p}" "$root/packages.txt"); do
            [[ $(dpkg-query -Wf '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
                echo "$package"
        done
    done
}

# install_packages SECTION...: installs what is missing from those sections of packages.txt, as
# root or through sudo. apt-get's own output goes to a log, named only when it fails.
install_packages() {
    local missing=() sudo=() log="$root/build/packages.log"
    mapfile -t missing < <(missing_packages "$@")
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
        sudo -v || cannot_install
    else
        cannot_install
    fi
    mkdir -p "${log%/*}"
    : >"$log"
    # By default a list that cannot be fetched is only a warning, and the installation would then
    # fail for a package that it cannot find.
    install_stage "updating the package lists" "$log" "${sudo[@]}" apt-get update --error-on=any
    install_stage "installing" "$log" "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

# cannot_install: stops with the one line that says what to run instead. It names what every
# command lacks, so that the next command does not stop again.
cannot_install() {
    local sections missing=()
    sections=$(sed -n 's/^\[\([a-z]*\)\]$/\1/p' "$root/packages.txt")
    # shellcheck disable=SC2086 # one section a word
    mapfile -t missing < <(missing_packages $sections)
    echo "Missing Debian packages need root or sudo to install. As root, run:" \
        "apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
}

# install_stage WHAT LOG COMMAND...: one line on the terminal, and all of the command's output in
# LOG. The first error is the cause; those after it follow from it.
install_stage() {
    local what=$1 log=$2 start error
    shift 2
    echo "  $what" >&2
    echo "\$ $*" >>"$log"
    start=$(wc -l <"$log")
    "$@" </dev/null >>"$log" 2>&1 && return
    error=$(tail -n +"$((start + 1))" "$log" | grep -m 1 '^E: ')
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
