#!/usr/bin/env bash
# Runs run.sh with a home and a temporary folder of its own, and fails when it leaves anything in
# them, in its folder or among the processes: isolated.sh [--interrupt] WINE WORK RUNNER SAMPLE
#
# With --interrupt, its process group is interrupted as a terminal's Ctrl-C would interrupt it,
# once the table runs, and the run must then end and fail.
set -euo pipefail
interrupt=false
if [[ $1 == --interrupt ]]; then
    interrupt=true
    shift
fi
wine=$1 runner=$3 sample=$4
# A folder of its own in WORK, since other runs may go on there at the same time.
mkdir -p "$2"
work=$(mktemp -d "$2/isolated.XXXXXX")
here=$(mktemp -d "${TMPDIR:-/tmp}/isolated.XXXXXX")
trap 'rm -rf "$here"; rmdir "$work" 2>/dev/null || true' EXIT
mkdir -p "$here/home" "$here/tmp"

# An interruption of this script is passed on to the run, which then ends as it would have.
interrupted=false run=
forward() {
    interrupted=true
    [[ -n $run ]] && kill "-$1" -- "-$run" 2>/dev/null || true
}
for signal in INT TERM HUP; do
    # shellcheck disable=SC2064 # the signal's name now
    trap "forward $signal" "$signal"
done
# Job control gives the run a process group of its own, as a shell gives a command.
set -m
HOME=$here/home TMPDIR=$here/tmp "$(dirname "$0")/run.sh" "$wine" "$work" "$runner" "$sample" \
    >"$here/output" 2>&1 &
run=$!
set +m
if $interrupt; then
    # The table has begun once its world has a records folder.
    until [[ -n $(find "$work" -maxdepth 5 -path '*/drive_c/table/records' 2>/dev/null) ]]; do
        if ! kill -0 "$run" 2>/dev/null; then
            cat "$here/output"
            echo "the run ended before the table began" >&2
            exit 1
        fi
        sleep 0.1
    done
    kill -INT -- "-$run"
fi
# A signal ends the wait, but not the run.
while :; do
    status=0
    wait "$run" || status=$?
    kill -0 "$run" 2>/dev/null || break
done
cat "$here/output"
if $interrupted; then
    echo "the test was interrupted" >&2
    exit 130
fi

failed=0
fail() {
    echo "$*" >&2
    failed=1
}
if $interrupt && ((status == 0)); then
    fail "the interrupted run passed"
elif $interrupt && ! grep -q "interrupted" "$here/output"; then
    fail "the interrupted run did not say so"
fi
for process in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -q "^WINEPREFIX=$work/" &&
        fail "a process of the prefix outlived the run: ${process#/proc/}"
done
for folder in "$here/home" "$here/tmp" "$work"; do
    left=$(find "$folder" -mindepth 1 -maxdepth 3 | head -n 5)
    [[ -z $left ]] || fail "the run left in $folder:"$'\n'"$left"
done
((failed == 0)) || exit 1
$interrupt && exit 0
exit "$status"
