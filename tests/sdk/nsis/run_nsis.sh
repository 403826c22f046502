#!/usr/bin/env bash
# run_nsis.sh LOCALE BIN DAT NSI WORKDIR WINERUN
# Builds the example installer with makensis and runs it silently under Wine as a system of
# LOCALE (en or ja), into a folder and with a password whose names lie outside that
# system's ANSI code page: Japanese under code page 1252, Hangul under 932. The folder
# must arrive under its own name, the launch service must be installed and running, and
# its record must hold the password scrambled in its UTF-8 form (the wide strings reached
# the DLL intact). Then the uninstaller must remove the service and the files. Cleans up
# whatever a failure left.
set -euo pipefail
loc=$1 bin=$2 dat=$3 nsi=$4 work=$5 winerun=$6
# Each name also holds a valid character that the code page lacks and whose best-fit
# look-alike is one a folder name may not hold: the full-width colon (':' in 1252) and the
# broken bar ('|' in 932). The installer's folder check must not see the look-alike.
case $loc in
  en) word=製品：試用 ;;   # "product: trial"
  ja) word=제품¦평가 ;;    # "product | evaluation"
  *) echo "FAIL: run_nsis.sh: no folder name for locale '$loc'"; exit 2 ;;
esac
product=LwNsis$$
service=${product}Agent
win_dir="C:\\lw-nsis-$word-$$"
# Wine keeps file names in the host locale's encoding, UTF-8 for every prefix here.
unix_dir=${LW_WINE_ROOT:?}/$loc/drive_c/lw-nsis-$word-$$
w() { "$winerun" "$loc" "$@"; }
# The service's state must carry from the installer's run to the checks and the uninstaller.
. "$(dirname "$0")/../../../tools/wine-keep.sh"

# sc_state SERVICE: the service's state as Wine's service manager reports it (RUNNING,
# START_PENDING, ...), or nothing when there is no such service. Independent of lwctl.
sc_state() {
  { w sc query "$1" 2>/dev/null || true; } | tr -d '\r' | awk '$1 == "STATE" {print $4}'
}

rm -rf "$work"
mkdir -p "$work"
keep_prefix "$winerun" "$loc"
makensis -V2 -DLW_BIN="$bin" -DLW_DAT="$dat" -DPRODUCT="$product" -DOUTFILE="$work/lwnsis-example.exe" "$nsi"

cleanup() {
  local s
  for s in "$service" "Validate$service"; do
    if [ -n "$(sc_state "$s")" ]; then
      w sc stop "$s" >/dev/null 2>&1 || true
      w sc delete "$s" >/dev/null 2>&1 || true
    fi
  done
  w reg delete "HKLM\\SOFTWARE\\$service" /f >/dev/null 2>&1 || true
  rm -rf "$unix_dir"
}
trap cleanup EXIT

account=$(w "$bin/lwctl.exe" whoami | tr -d '\r')
password="Pa55-w0rd-$word"
# Wine hands the UTF-8 arguments to the installer as UTF-16.
if ! w "$work/lwnsis-example.exe" /S "/USER=${account#*\\}" "/PASSWORD=$password" "/D=$win_dir"; then
  log=$(find "$LW_WINE_ROOT/$loc/drive_c/users" -name launchwickservice_install.log \
          -newer "$work/lwnsis-example.exe" | head -n 1)
  if [ -n "$log" ]; then
    echo "FAIL: the installer failed; its install log:"
    tr -d '\r' <"$log"
  else
    echo "FAIL: the installer failed before installing the service (folder check or files)"
  fi
  exit 1
fi

for f in bin/oagentservice.exe bin/launchwick.dll bin/lwctl.exe dat/yosifs_msg.eng dat/orv_agent.cfg uninstall.exe; do
  [ -f "$unix_dir/$f" ] || { echo "FAIL: the installer did not install $f in $unix_dir"; exit 1; }
done
# The installer has started the service; it is running once the agent reports so. A
# service that never gets there is ended by the test's timeout.
state=$(sc_state "$service")
while [ "$state" = START_PENDING ]; do
  sleep 0.2
  state=$(sc_state "$service")
done
[ "$state" = RUNNING ] || { echo "FAIL: service $service is '$state', not running"; exit 1; }
# The record's password is 8 digits and 2 per byte scrambled; a password beyond the ANSI
# code page is scrambled as "*UTF-8*" and its UTF-8 bytes.
type2=$(w reg query "HKLM\\SOFTWARE\\$service" /v type2 | tr -d '\r' | awk '/type2/ {print $3}')
utf8_bytes=$(printf %s "$password" | wc -c)
[ ${#type2} -eq $((8 + 2 * (7 + utf8_bytes))) ] \
  || { echo "FAIL: the recorded password '$type2' is not the scrambled $password"; exit 1; }
echo "installed: $service in $win_dir, running, password recorded scrambled (${#type2} digits)"

w "$win_dir\\uninstall.exe" /S "_?=$win_dir"
# The removal may return while the agent is still stopping; the service manager deletes
# the service once it has stopped. A service still running was never asked to stop.
state=$(sc_state "$service")
while [ -n "$state" ]; do
  [ "$state" != RUNNING ] || { echo "FAIL: the uninstaller left the service $service running"; exit 1; }
  sleep 0.2
  state=$(sc_state "$service")
done
! w reg query "HKLM\\SOFTWARE\\$service" >/dev/null 2>&1 \
  || { echo "FAIL: the uninstaller left the record of $service with its password"; exit 1; }
left=$(cd "$unix_dir" && find . -type f ! -name uninstall.exe)
[ -z "$left" ] || { echo "FAIL: the uninstaller left $left"; exit 1; }
echo "uninstalled: $service removed with its files"
