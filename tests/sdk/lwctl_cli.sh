#!/usr/bin/env bash
# lwctl_cli.sh BIN WINERUN
# lwctl's command line as an administrator meets it: help and version, usage errors (exit
# code 2), failures with a one-line reason (exit code 1), the account, password, directory
# and archive commands, and a launch service installed, shown, removed, and installed again
# without its agent, through a tree of the test's own.
set -uo pipefail
bin=$1 winerun=$2
product=LwCtl$$
tree=${LW_WINE_ROOT:?}/en/drive_c/lwctl-$$
root="C:\\lwctl-$$"
status=0

cleanup() {
  "$winerun" en "$bin/lwctl.exe" remove "$root\\bin" >/dev/null 2>&1 || true
  rm -rf "$tree"
}
trap cleanup EXIT
mkdir -p "$tree/bin" "$tree/dat"
cp "$bin/oagentservice.exe" "$tree/bin/"
printf '[Attributes]\r\nProductName=%s\r\n' "$product" > "$tree/dat/orv_agent.cfg"

# expect_in LOCALE CODE REGEX ARGS...: lwctl ARGS, run as a system of LOCALE, exits with CODE
# and its output (lines joined by spaces) matches REGEX. expect: the same as an English one.
expect_in() {
  local loc=$1 code=$2 regex=$3 out rc
  shift 3
  out=$("$winerun" "$loc" "$bin/lwctl.exe" "$@" 2>&1 | tr -d '\r'; exit "${PIPESTATUS[0]}")
  rc=$?
  if [ "$rc" -ne "$code" ] || ! grep -Eq -- "$regex" <<<"$(tr '\n' ' ' <<<"$out")"; then
    echo "FAIL: lwctl $* -> exit $rc (want $code), output:"
    sed 's/^/    /' <<<"$out"
    echo "    (wanted /$regex/)"
    status=1
  fi
}
expect() { expect_in en "$@"; }

expect 0 'language ids' --help
expect 0 '^usage: lwctl COMMAND' -h
expect 0 '3 Kanji.*12 the wanted language' '/?'
expect 0 '^lwctl [0-9]+\.[0-9]+\.[0-9]+ ' --version
expect 0 '^usage: lwctl install' install --help
expect 2 '^usage: lwctl COMMAND'
expect 2 "unknown command 'frob'" frob
expect 2 "unknown option '--bogus' for install" install --bogus 'C:\x'
expect 2 "unknown option '-x' for status" status -x
expect 2 'wrong number of arguments for encrypt' encrypt
expect 2 'CODE and LANG are numbers' errtext zz
expect 1 'no text for code 0x12345678: the catalog has no such status code' errtext 0x12345678
expect 0 'invalid' errtext 0x2000004
expect 1 'could not grant SeServiceLogonRight to nosuch.user: no such account' grant nosuch.user SeServiceLogonRight
expect 1 'was not removed' remove 'C:\no such dir'

# The README's own example: a password scrambled on a Japanese (code page 932) system; seed
# digits and two per byte.
expect_in ja 0 '^[0-9a-f]{20} $' encrypt secret
expect 0 '^[^ \\]+\\[^ \\]+ $' whoami
expect 0 '^temporary: [A-Za-z]:\\.* persistent: [A-Za-z]:\\.*\.persist_dir' tmpdir

# A tree packed into one archive comes back whole; a missing archive is a failure.
mkdir -p "$tree/packed/sub"
printf 'one\r\n' > "$tree/packed/a.txt"
printf 'two' > "$tree/packed/sub/b.txt"
expect 0 '' pack "$root\\packed" "$root\\tree.arc"
expect 0 '' unpack "$root\\tree.arc" "$root\\unpacked"
diff -r "$tree/packed" "$tree/unpacked" >/dev/null || { echo "FAIL: unpack did not recreate the packed tree"; status=1; }
expect 1 '^lwctl: unpack failed' unpack "$root\\no.arc" "$root\\unpacked2"

service=${product}Agent
expect 0 "installed the launch service $service .*demand start" install --demand "$root\\bin"
expect 0 "service: +$service.*state: +stopped.*start type: +demand.*account: +LocalSystem" status "$root"
expect 0 "removed the launch service $service" remove "$root\\bin"
expect 1 "service: +$service.*state: +not installed" status "$root"
rm "$tree/bin/oagentservice.exe"
expect 1 "installing the launch service $service failed: ERROR: StartService\(\) - failed.*install log: .*launchwickservice_install.log" \
       install "$root\\bin"

[ $status -eq 0 ] && echo "lwctl: every case as expected"
exit $status
