#!/usr/bin/env bash
# run_nsis.sh BIN DAT NSI WORKDIR WINERUN
# Builds the example installer with makensis and runs it silently under Wine with an
# account and a password: the launch service must be installed and running, its record
# must hold the whole scrambled password (the ANSI strings reached the DLL intact). Then
# the uninstaller must remove the service and the files. Cleans up whatever a failure left.
set -euo pipefail
bin=$1 dat=$2 nsi=$3 work=$4 winerun=$5
product=LwNsis$$
service=${product}Agent
win_dir="C:\\lw-nsis-$$"
unix_dir=${LW_WINE_ROOT:?}/en/drive_c/lw-nsis-$$
w() { "$winerun" en "$@"; }

rm -rf "$work"
mkdir -p "$work"
makensis -V2 -DLW_BIN="$bin" -DLW_DAT="$dat" -DPRODUCT="$product" -DOUTFILE="$work/lwnsis-example.exe" "$nsi"

cleanup() {
  if w sc query "$service" >/dev/null 2>&1; then
    w "$bin/lwctl.exe" remove "$win_dir\\bin" >/dev/null 2>&1 || w sc delete "$service" >/dev/null 2>&1 || true
  fi
  w reg delete "HKLM\\SOFTWARE\\$service" /f >/dev/null 2>&1 || true
  rm -rf "$unix_dir"
}
trap cleanup EXIT

account=$(w "$bin/lwctl.exe" whoami | tr -d '\r')
password=Pa55-w0rd
w "$work/lwnsis-example.exe" /S "/USER=${account#*\\}" "/PASSWORD=$password" "/D=$win_dir"

for f in bin/oagentservice.exe bin/launchwick.dll bin/lwctl.exe dat/yosifs_msg.eng dat/orv_agent.cfg uninstall.exe; do
  [ -f "$unix_dir/$f" ] || { echo "FAIL: the installer did not install $f"; exit 1; }
done
state=
for _ in $(seq 50); do
  state=$(w "$win_dir\\bin\\lwctl.exe" status | tr -d '\r' | sed -n 's/^state: *//p') || true
  [ "$state" = running ] && break
  sleep 0.2
done
[ "$state" = running ] || { echo "FAIL: service $service is '$state', not running"; exit 1; }
w "$win_dir\\bin\\lwctl.exe" status | tr -d '\r'
# The record's password is 8 + 2 per character of scrambled text: the whole password.
type2=$(w reg query "HKLM\\SOFTWARE\\$service" /v type2 | tr -d '\r' | awk '/type2/ {print $3}')
[ ${#type2} -eq $((8 + 2 * ${#password})) ] \
  || { echo "FAIL: the recorded password '$type2' is not the scrambled $password"; exit 1; }
echo "installed: $service, running, password recorded scrambled (${#type2} digits)"

w "$win_dir\\uninstall.exe" /S "_?=$win_dir"
gone=
for _ in $(seq 50); do
  if ! w sc query "$service" >/dev/null 2>&1; then gone=1; break; fi
  sleep 0.2
done
[ -n "$gone" ] || { echo "FAIL: the uninstaller left the service $service"; exit 1; }
left=$(cd "$unix_dir" && find . -type f ! -name uninstall.exe)
[ -z "$left" ] || { echo "FAIL: the uninstaller left $left"; exit 1; }
echo "uninstalled: $service removed with its files"
