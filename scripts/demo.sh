#!/usr/bin/env bash
# Main job: builds launchwick and the agent, lays out a demo installation in a Wine prefix
# of its own, and through lwctl.exe installs and starts the agent's launch service, shows
# it running (also as Wine's own "sc query" sees it), removes it and shows the install log.
# Then the same through the wide route, in a folder the ANSI code page cannot hold
# ("Varnholt デモ"), with a stop and a start. The test suite runs it on the tree it has
# built, with LW_SKIP_BUILD=1.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${LW_BUILD_DIR:-build}
step() { printf '\n==== %s\n' "$*"; }

if [ "${LW_SKIP_BUILD:-}" != 1 ]; then
  bash scripts/setup.sh
  step "building launchwick.dll, lwctl.exe, oagentservice.exe and the tests (minutes the first time)"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" >/dev/null
fi
ls -l "$build"/bin/{launchwick.dll,lwctl.exe,oagentservice.exe} | awk '{print $5, $NF}'

# A prefix of the demo's own, so the tests' prefixes and services stay apart.
export LW_WINE_ROOT=$(cd "$build" && pwd)/wine-demo     # LW_BUILD_DIR may be absolute
wrun() { tools/winerun.sh en "$@"; }
wrun "$build/bin/lwctl.exe" help >/dev/null     # creates the prefix on first use

# One program waits in the prefix until the demo ends, so a service's state carries from
# one step to the next however slow the machine (see tools/wine-keep.sh).
. tools/wine-keep.sh
keep_prefix tools/winerun.sh en
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

step "laying out the installation: C:\\Program Files\\Varnholt Demo\\{bin,dat}"
# lay_out ROOT PRODUCT: an installation in ROOT (a folder of the prefix's drive C:), with
# the agent, lwctl and the DLL in bin, and in dat the catalog and a configuration naming
# PRODUCT; whatever an interrupted earlier run left there goes first.
lay_out() {
  if [ -f "$1/bin/lwctl.exe" ]; then
    wrun "$1/bin/lwctl.exe" remove >/dev/null 2>&1 || true
  fi
  rm -rf "$1"
  mkdir -p "$1/bin" "$1/dat"
  cp "$build"/bin/{oagentservice.exe,lwctl.exe,launchwick.dll} "$1/bin/"
  cp "$build"/dat/yosifs_msg.eng "$1/dat/"     # the texts of the layer's status codes
  printf '[Attributes]\r\nProductName=%s\r\n' "$2" > "$1/dat/orv_agent.cfg"
}
win_root='C:\Program Files\Varnholt Demo'
root="$LW_WINE_ROOT/en/drive_c/Program Files/Varnholt Demo"
lay_out "$root" "Varnholt Demo"
(cd "$root" && find . -type f | sort)
echo "dat/orv_agent.cfg:"; sed 's/\r$//; s/^/    /' "$root/dat/orv_agent.cfg"

# Runs lwctl of the installation in $root, passing on its exit code (winerun.sh notes a
# non-zero one). A crash stops the demo even where a failing exit code is expected: its
# exit code alone may not show it.
lwctl_out=$scratch/lwctl.out
lwctl() {
  echo "+ lwctl $*"
  local rc=0
  wrun "$root/bin/lwctl.exe" "$@" 2>&1 | tee "$lwctl_out" || rc=$?
  if grep -q 'starting debugger' "$lwctl_out"; then
    echo "demo: lwctl $1 crashed" >&2
    exit 1
  fi
  return "$rc"
}
service="Varnholt DemoAgent"
sc_query() {
  echo "+ sc query \"$service\""
  local rc=0
  wrun sc query "$service" 2>/dev/null | tr -d '\r' || rc=$?
  [ $rc -eq 0 ] || echo "(sc query failed with exit code $rc: no such service)"
}

step "installing and starting the launch service"
lwctl install "$win_root\\bin"

step "the service is running"
# The state's name as "sc query" shows it ("" when there is no such service).
state() { wrun sc query "$service" 2>/dev/null | tr -d '\r' | awk '$1 == "STATE" { print $4 }' || true; }
# The agent reports running a moment after the start, however loaded the machine: no bound
# here (a start the manager gives up on shows as stopped; the test suite's timeout ends a
# hang).
while [ "$(state)" = START_PENDING ]; do sleep 0.2; done
final_state=$(state)
lwctl status                # from the installation's bin: the argument-less query
lwctl status "$win_root"
sc_query
if [ "$final_state" != RUNNING ]; then
  echo "demo: the service is not running (state '$final_state')" >&2
  exit 1
fi

step "removing it (from bin: the argument-less removal)"
lwctl remove
if lwctl status; then       # exit code 1: not installed
  echo "demo: the service is still installed" >&2
  exit 1
fi
sc_query

step "the install log"
wrun cmd /c type '%TEMP%\launchwickservice_install.log' | tr -d '\r'

step "the wide route: C:\\Program Files\\Varnholt デモ\\{bin,dat}, beyond the ANSI code page (1252)"
# A product of its own, so its service is not the first one's. lwctl takes its arguments
# as UTF-16 and calls the library's wide functions; its output here is UTF-8.
first_win_root=$win_root first_root=$root first_service=$service
win_root='C:\Program Files\Varnholt デモ'
root="$LW_WINE_ROOT/en/drive_c/Program Files/Varnholt デモ"
service="Varnholt Unicode DemoAgent"
lay_out "$root" "Varnholt Unicode Demo"
echo "dat/orv_agent.cfg:"; sed 's/\r$//; s/^/    /' "$root/dat/orv_agent.cfg"

# intact TEXT: the last lwctl output shows TEXT as it was given.
intact() {
  if ! tr -d '\r' <"$lwctl_out" | grep -qF -- "$1"; then
    echo "demo: lwctl did not show '$1' intact" >&2
    exit 1
  fi
}
lwctl install "$win_root\\bin"
intact "for the agent in $win_root\\bin"
log=$(wrun cmd /c type '%TEMP%\launchwickservice_install.log' | tr -d '\r')
if [ "$(head -c 3 <<<"$log" | od -An -tx1 | tr -d ' ')" = efbbbf ]; then
  echo "install log, in UTF-8 (it starts with a byte order mark: this call's folder is beyond code page 1252):"
  tail -c +4 <<<"$log"
else
  echo "demo: the install log of the wide call is not UTF-8" >&2
  exit 1
fi
# From the installation's bin, with no argument: lwctl finds its folder by its wide path.
lwctl stop
sc_query
if [ "$(state)" != STOPPED ]; then
  echo "demo: the service $service is not stopped after lwctl stop" >&2
  exit 1
fi
lwctl start
lwctl status
intact "command:    \"$win_root\\bin\\oagentservice.exe\" -service"
sc_query
if [ "$(state)" != RUNNING ]; then
  echo "demo: the service $service is not running after lwctl start" >&2
  exit 1
fi
lwctl remove
if lwctl status; then
  echo "demo: the service $service is still installed" >&2
  exit 1
fi
sc_query
wide_service=$service wide_win_root=$win_root
win_root=$first_win_root root=$first_root service=$first_service

step "texts of status codes: the layer's own catalog and the system's messages"
lwctl errtext 0x2000004
lwctl errtext 0x2000040 1
lwctl errtext 5 1

echo
echo "demo: installed, ran and removed the launch service $service, and through the wide route $wide_service in $wide_win_root"
