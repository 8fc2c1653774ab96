#!/usr/bin/env bash
# Runs the launch checks' table under Wine, in a prefix made afresh: run.sh WINE WORK RUNNER SAMPLE
#
# Each run has a folder of its own below WORK, so that runs may go on side by side, and removes it,
# its prefix and Wine's server folder when it ends, however it ends. Wine is given a home of its own
# in that folder, so nothing is written into the user's.
#
# Wine's programs write into a log of their own, never into this script's output: a process of the
# prefix that outlived the others would hold that output open, and the test would never end. Every
# process of the prefix has ended when this script returns. An interrupted run ends Wine's programs
# and fails.
set -eEuo pipefail
# A command that fails ends the run, and says so; its output is in Wine's log, which is then shown.
trap 'echo "run.sh: line $LINENO: a command ended with $?" >&2' ERR
wine=$1 runner=$3 sample=$4
wineserver=$(dirname "$wine")/wineserver
deadline=$((SECONDS + 180)) # well before the test's own limit, which would not say why

mkdir -p "$2"
work=$(mktemp -d "$2/run.XXXXXX")
# Wine's server keeps its socket below TMPDIR, whose path must stay short.
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/launchtable.XXXXXX")
export TMPDIR WINEPREFIX=$work/prefix WINEDEBUG=-all
# Wine would write its menus and file types into the home: it gets one of its own, and no menus.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$HOME" "$work/programs"
cd "$work"
# Wine writes file names in the locale's character set, which must hold every name of the table,
# and takes its code pages from the locale: the same one for every run, whatever the caller's.
export LC_ALL=C.UTF-8
unset LANGUAGE
log=$work/wine.log
shown=false
step=

# Wine's processes whose environment names this prefix.
prefix_processes() {
    local process
    for process in /proc/[0-9]*; do
        [[ $(readlink "$process/exe" 2>/dev/null) == */wine* ]] &&
            tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
            echo "${process#/proc/}"
    done
    return 0
}

end_prefix() {
    local status=$? pids
    trap - INT TERM HUP ERR
    if ((status != 0)) && ! $shown && [[ -s $log ]]; then
        cat "$log"
    fi
    timeout 20 "$wineserver" -k </dev/null >>"$log" 2>&1 || true
    for _ in $(seq 100); do
        pids=$(prefix_processes)
        [[ -z $pids ]] && break
        # shellcheck disable=SC2086 # one id a word
        kill -KILL $pids 2>/dev/null || true
        sleep 0.1
    done
    if [[ -n $pids ]]; then
        echo "processes of the prefix outlived it: $(prefix_processes | tr '\n' ' ')" >&2
        exit 1 # The folders stay, since those processes still use them.
    fi
    rm -rf "$work" "$TMPDIR"
    exit "$status"
}
trap end_prefix EXIT

# Bash runs a trap only once the command in the foreground has ended, so Wine's steps run in the
# background, and an interruption ends the step that is running, whose time limit passes it on to
# all of Wine's processes that it started.
interrupted() {
    if [[ -n $step ]]; then
        kill -TERM "$step" 2>/dev/null || true
        wait "$step" || true
    fi
    echo "the launch table was interrupted by SIG$1" >&2
    exit 130
}
for signal in INT TERM HUP; do
    # shellcheck disable=SC2064 # the signal's name now
    trap "interrupted $signal" "$signal"
done

# wine_step WHAT COMMAND...: one of Wine's steps, with nothing of ours inherited and a time limit.
wine_step() {
    local what=$1 status=0 limit=$((deadline - SECONDS))
    shift
    ((limit > 0)) || limit=1
    timeout --kill-after=5 "$limit" "$@" </dev/null >>"$log" 2>&1 &
    step=$!
    wait "$step" || status=$?
    step=
    if ((status == 124 || status == 137)); then
        cat "$log"
        shown=true
        echo "Wine did not $what in time: the table's whole run has 180 s" >&2
        exit 1
    fi
    return "$status"
}

# sign NAME SUBJECT [EXTENSION]: the sample, signed by a certificate of its own.
sign() {
    openssl req -x509 -newkey rsa:2048 -nodes -subj "$2" -addext extendedKeyUsage=codeSigning \
        ${3:+-addext "$3"} -keyout "$1.key" -out "$1.pem" >>"$log" 2>&1
    osslsigncode sign -certs "$1.pem" -key "$1.key" -in "$sample" -out "programs/$1.exe" \
        >>"$log" 2>&1
}
sign signed "/O=maker/CN=Velmora Ltd"
sign stranger "/O=stranger/CN=Velmora Ltd."
sign unnamed "/O=Velmora Ltd"
sign mailed "/C=GB" "subjectAltName=email:Velmora Ltd"
LC_ALL=C sed 's/DOS mode/DOS MODE/' programs/signed.exe >programs/tampered.exe
cp "$sample" programs/unlisted.exe
{ cat "$sample"; printf listed; } >programs/listed.exe

wine_step "make its prefix" "$wine" wineboot -i
# Wine cannot make symbolic links: the table's two are made here. Its network share is the table.
table=$WINEPREFIX/drive_c/table
mkdir -p "$table/suite/6.0/suite6/addons/kit" "$table/downloads" "$WINEPREFIX/dosdevices/unc/tablehost"
ln -s ../suite/6.0/suite6/addons/kit/listed.exe "$table/downloads/link.exe"
ln -s ../../../../../downloads/stranger.exe "$table/suite/6.0/suite6/addons/kit/link.exe"
ln -s ../../../drive_c/table "$WINEPREFIX/dosdevices/unc/tablehost/table"

# The whole table as Windows 10, and then what the version decides as Windows 7.
status=0
wine_step "set its version" "$wine" reg add 'HKCU\Software\Wine' /v Version /d win10 /f
wine_step "finish the launch table" "$wine" "$runner" 'C:\table' "Z:$work/programs" || status=$?
wine_step "set its version" "$wine" reg add 'HKCU\Software\Wine' /v Version /d win7 /f
wine_step "finish the launch table" "$wine" "$runner" 'C:\table' "Z:$work/programs" windows7 ||
    status=$?
cat "$log"
shown=true
if (($(tr -d '\r' <"$log" | grep -cx "every case answered") != 2)); then
    echo "the launch table ended before it had answered every case" >&2
    exit 1
fi
exit "$status"
