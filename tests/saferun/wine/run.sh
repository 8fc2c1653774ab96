#!/usr/bin/env bash
# Runs the launch checks' table under Wine, in a prefix made afresh: run.sh WINE WORK RUNNER SAMPLE
set -euo pipefail
wine=$1 work=$2 runner=$3 sample=$4
rm -rf "$work"
mkdir -p "$work/programs"
cd "$work"

# sign NAME SUBJECT: the sample, signed by a certificate of its own.
sign() {
    openssl req -x509 -newkey rsa:2048 -nodes -subj "$2" -addext extendedKeyUsage=codeSigning \
        -keyout "$1.key" -out "$1.pem" 2>/dev/null
    osslsigncode sign -certs "$1.pem" -key "$1.key" -in "$sample" -out "programs/$1.exe" >/dev/null
}
sign signed "/O=maker/CN=Velmora Ltd"
sign stranger "/O=stranger/CN=Velmora Ltd."
sign unnamed "/O=Velmora Ltd"
LC_ALL=C sed 's/DOS mode/DOS MODE/' programs/signed.exe >programs/tampered.exe
cp "$sample" programs/unlisted.exe
{ cat "$sample"; printf listed; } >programs/listed.exe

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot -i >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
# Wine cannot make symbolic links: the table's two are made here.
table=$WINEPREFIX/drive_c/table
mkdir -p "$table/suite/6.0/suite6/addons/kit" "$table/downloads"
ln -s ../../../../../downloads/stranger.exe "$table/suite/6.0/suite6/addons/kit/link.exe"
ln -s ../suite/6.0/suite6/addons/kit/listed.exe "$table/downloads/link.exe"
status=0
"$wine" "$runner" 'C:\table' "Z:$work/programs" || status=$?
"$(dirname "$wine")/wineserver" -k || true  # ends what the cases opened
exit "$status"
