#!/usr/bin/env bash
# winerun.sh LOCALE PROGRAM [ARGS...]
# winerun.sh LOCALE --hold-until PID
# Runs a Windows program under Wine as a system of the given locale: en (1252), ja (932),
# ko (949), zh (936) or tw (950). Each locale has its own prefix under $LW_WINE_ROOT,
# created on first use; a prefix's code page is fixed by the environment its wineserver
# started in, so prefixes are never shared between locales.
# The program's exit code is passed on; a non-zero one is also reported on stderr.
# LW_WINE_DISPLAY=1 runs the program with a display: under a fresh Xvfb (xvfb-run -a), in a
# prefix of its own (<locale>-x), so a headless prefix never meets a display.
set -euo pipefail

loc=${1:?usage: winerun.sh LOCALE PROGRAM [ARGS...]}
shift
case $loc in
  en) lang=en_US.UTF-8 ;;
  ja) lang=ja_JP.UTF-8 ;;
  ko) lang=ko_KR.UTF-8 ;;
  zh) lang=zh_CN.UTF-8 ;;
  tw) lang=zh_TW.UTF-8 ;;
  *) echo "winerun.sh: unknown locale '$loc'" >&2; exit 2 ;;
esac

display=
if [ "${LW_WINE_DISPLAY:-}" = 1 ]; then
  if [ -z "${LW_WINE_XVFB:-}" ]; then
    exec env LW_WINE_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$loc" "$@"
  fi
  display=-x
fi

root=${LW_WINE_ROOT:-$(cd "$(dirname "$0")/.." && pwd)/build/wine}
mkdir -p "$root"
export WINEPREFIX=$root/$loc$display
export WINEARCH=win32
# Quiet, but the loader still says which DLL a program could not find.
export WINEDEBUG=${WINEDEBUG:--all,err+module}
# Never wait on the .NET or browser-engine installers during prefix creation.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree=;mshtml="}
[ -n "$display" ] || unset DISPLAY
# The locale goes to Wine only: the host need not have it, and bash would warn.
inloc=(env LC_ALL="$lang" LANG="$lang")

if [ -n "$display" ]; then
  # Every xvfb-run brings another display, and a wineserver that outlived an earlier run
  # still talks to that one: one display run of a prefix at a time, each with a wineserver
  # of its own.
  exec 8>"$root/$loc$display.run.lock"
  flock 8
  "${inloc[@]}" wineserver -k 2>/dev/null || true
  "${inloc[@]}" wineserver -w
fi

# setup_step MARKER COMMAND...: runs a set-up step once per prefix, under the prefix's lock;
# the marker lets prefixes made before a step existed receive it on their next use.
setup_step() {
  local marker=$WINEPREFIX/$1
  shift
  [ -f "$marker" ] && return 0
  (
    flock 9
    if [ ! -f "$marker" ]; then
      "$@"
      touch "$marker"
    fi
  ) 9>"$root/$loc$display.lock"
}

new_prefix() {
  "${inloc[@]}" wineboot -i >/dev/null 2>&1 || true
  # Until the new prefix's start-up services settle, StartService fails with 1055.
  "${inloc[@]}" wineserver -w
}

# No crash debugger: winedbg can end a crashed process with exit code 0 (seen after a stack
# overflow), and its backtrace takes seconds. With an empty command the process ends at once
# with the exception code, after Wine's one-line "Unhandled ..." notice.
no_crash_debugger() {
  "${inloc[@]}" wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /t REG_SZ /d '' /f >/dev/null
}

setup_step .lw-ready new_prefix
setup_step .lw-no-debugger no_crash_debugger

# hold_session PID: a quiet program starts the prefix's session, or joins it, and stays until
# the process PID ends. Wine's system processes (the service manager, the device and desktop
# hosts) take the standard error of the program that starts a session: a crash notice of
# theirs would land in that program's output, failing a test that did nothing wrong, and
# they hold its output open until the session ends. Held for every run, so a program run
# here is never the first. The holder's input is kept open by a watcher of PID, never by a
# shell that starts programs: one that outlives its shell (Wine's desktop process lives as
# long as the session) would inherit it and keep the session alive for ever.
hold_session() {
  local hold
  hold=$(mktemp -d)
  mkfifo "$hold/in" "$hold/up"
  (exec >"$hold/in" 2>/dev/null </dev/null 8>&-; while kill -0 "$1" 2>/dev/null; do sleep 1; done) &
  "${inloc[@]}" wine cmd /c "echo up& set /p x=" <"$hold/in" >"$hold/up" 2>/dev/null 8>&- &
  read -r _ <"$hold/up" || true           # it is there once it has said so
  rm -rf "$hold"
}
# "--hold-until PID" instead of a program: only hold the session, until PID ends (a script
# that acts on services across several runs keeps them alive between its runs that way).
if [ "${1:-}" = --hold-until ]; then
  hold_session "${2:?--hold-until PID}"
  exit 0
fi
hold_session $$

# A failure must show in the output too: CTest judges test programs by what they print.
rc=0
"${inloc[@]}" wine "$@" 8>&- || rc=$?
[ -z "$display" ] || "${inloc[@]}" wineserver -k 2>/dev/null || true
if [ "$rc" -ne 0 ]; then
  echo "winerun.sh: ${1##*[/\\]} exited with code $rc" >&2
fi
exit "$rc"
