#!/usr/bin/env bash
# lwctl_cli.sh BIN WINERUN
# lwctl's command line as an administrator meets it: help and version, usage errors (exit
# code 2), failures with a one-line reason (exit code 1), the account, password, directory
# and archive commands, and a launch service installed, shown, started, stopped, removed,
# and installed again without its agent or with an unknown account. The services live in
# trees of the test's own: one with an ASCII name, and ones whose folder the ANSI code page
# cannot hold (Japanese on an English system, Hangul on a Japanese one), which only the
# wide route reaches. Every output goes through a pipe and must be UTF-8 without a byte
# order mark; a few cases run on a console (a pseudo-terminal), where lwctl writes UTF-16.
set -uo pipefail
bin=$1 winerun=$2
status=0

product=LwCtl$$
tree=${LW_WINE_ROOT:?}/en/drive_c/lwctl-$$
root="C:\\lwctl-$$"
wide_product=LwCtlWide$$                          # Japanese folder, English system
wide_tree=$LW_WINE_ROOT/en/drive_c/lwctl-製品-$$
wide_root="C:\\lwctl-製品-$$"
ko_product=LwCtlKo$$                              # Hangul folder, Japanese system
ko_tree=$LW_WINE_ROOT/ja/drive_c/lwctl-한국-$$
ko_root="C:\\lwctl-한국-$$"

scratch=$(mktemp -d)

cleanup() {
  "$winerun" en "$bin/lwctl.exe" remove "$root\\bin" >/dev/null 2>&1 || true
  "$winerun" en "$bin/lwctl.exe" remove "$wide_root\\bin" >/dev/null 2>&1 || true
  "$winerun" ja "$bin/lwctl.exe" remove "$ko_root\\bin" >/dev/null 2>&1 || true
  rm -rf "$tree" "$wide_tree" "$ko_tree" "$scratch"
}
trap cleanup EXIT

. "$(dirname "$0")/../../tools/wine-keep.sh"
keep_prefix "$winerun" en
keep_prefix "$winerun" ja
# make_tree DIR PRODUCT: an installation with the agent in bin and its configuration in dat.
make_tree() {
  mkdir -p "$1/bin" "$1/dat"
  cp "$bin/oagentservice.exe" "$1/bin/"
  printf '[Attributes]\r\nProductName=%s\r\n' "$2" > "$1/dat/orv_agent.cfg"
}
make_tree "$tree" "$product"

# A Windows path as a literal part of a regex.
re() { sed 's/[][\\.*^$(){}?+|]/\\&/g' <<<"$1"; }

# fail OUTPUT WHY...: reports a failed case with lwctl's output.
fail() {
  local out=$1
  shift
  echo "FAIL: $*, output:"
  sed 's/^/    /' <<<"$out"
  status=1
}

# expect_in LOCALE CODE REGEX ARGS...: lwctl ARGS, run as a system of LOCALE, exits with CODE
# and its output (lines joined by spaces) matches REGEX; the output is UTF-8 without a byte
# order mark. expect: the same as an English one. lwctl is $bin's unless lwctl_exe names
# another copy.
expect_in() {
  local loc=$1 code=$2 regex=$3 out rc
  shift 3
  out=$("$winerun" "$loc" "${lwctl_exe:-$bin/lwctl.exe}" "$@" 2>&1 | tr -d '\r'; exit "${PIPESTATUS[0]}")
  rc=$?
  if [ "$rc" -ne "$code" ] || ! grep -Eq -- "$regex" <<<"$(tr '\n' ' ' <<<"$out")"; then
    fail "$out" "lwctl $* -> exit $rc (want $code; wanted /$regex/)"
  elif [ "$(head -c 3 <<<"$out" | od -An -tx1 | tr -d ' ')" = efbbbf ]; then
    fail "$out" "lwctl $*: its output starts with a byte order mark"
  elif ! iconv -f UTF-8 -t UTF-8 <<<"$out" >/dev/null 2>&1; then
    fail "$out" "lwctl $*: its output is not UTF-8"
  fi
}
expect() { expect_in en "$@"; }

# expect_console CODE REGEX ARGS...: as expect, with lwctl's output on Wine's console, which
# passes what lwctl writes on to the terminal in UTF-8.
expect_console() {
  local code=$1 regex=$2 out rc
  shift 2
  out=$(script -qec "$(printf '%q ' "$winerun" en "$bin/lwctl.exe" "$@")" /dev/null </dev/null 2>&1)
  rc=$?
  if [ "$rc" -ne "$code" ] || ! grep -Eq -- "$regex" <<<"$(tr -d '\r' <<<"$out" | tr '\n' ' ')"; then
    fail "$out" "lwctl $* on a console -> exit $rc (want $code; wanted /$regex/)"
  fi
}

expect 0 'language ids.*Output to a console is Unicode; to a pipe or file it is UTF-8\.' --help
expect 0 '^usage: lwctl COMMAND' -h
expect 0 '3 Kanji.*12 the wanted language' '/?'
expect 0 '^lwctl [0-9]+\.[0-9]+\.[0-9]+ ' --version
expect 0 '^usage: lwctl install' install --help
expect 0 '^usage: lwctl start \[--timeout SECONDS\] \[EXE_DIR\]' start -h
expect 2 '^usage: lwctl COMMAND'
expect 2 "unknown command 'frob'" frob
expect 2 "unknown option '--bogus' for install" install --bogus 'C:\x'
expect 2 "unknown option '-x' for status" status -x
expect 2 "unknown option '--timeout' for remove" remove --timeout 5
expect 2 'wrong number of arguments for encrypt' encrypt
expect 2 "option '--timeout' for stop needs a value" stop --timeout
expect 2 "--timeout takes whole seconds from 0 to 86400, not 'soon'" start --timeout soon
expect 2 'wrong number of arguments for start' start --timeout 5 'C:\a' 'C:\b'
expect 2 'CODE and LANG are numbers' errtext zz
expect 1 'no text for code 0x12345678: the catalog has no such status code' errtext 0x12345678
expect 0 'invalid' errtext 0x2000004
expect 1 'could not grant SeServiceLogonRight to nosuch.user: no such account' grant nosuch.user SeServiceLogonRight
expect 1 'could not grant SeServiceLogonRight to nosuch-製品: no such account' grant nosuch-製品 SeServiceLogonRight
expect 1 'was not removed' remove 'C:\no such dir'

# The README's own example: a password scrambled on a Japanese (code page 932) system; seed
# digits and two per byte.
expect_in ja 0 '^[0-9a-f]{20} $' encrypt secret
# Beyond the ANSI code page: the marked UTF-8 form, "*UTF-8*" and three bytes per character.
expect 0 '^[0-9a-f]{8}([0-9a-f]{2}){13} $' encrypt 製品
expect 0 '^[^ \\]+\\[^ \\]+ $' whoami
expect 0 '^temporary: [A-Za-z]:\\.* persistent: [A-Za-z]:\\.*\.persist_dir' tmpdir

# The os_ layer takes the ANSI code page only: a text it holds comes back intact, in UTF-8;
# any other is refused with the reason, before the layer is called.
expect 0 '^[^ ]*lwctl\.exe café x $' argv 'café x'
expect_in ja 0 '^[^ ]*lwctl\.exe 製品 x $' argv '製品 x'
expect 1 "^lwctl: 'C:\\\\製品' cannot be passed to the os_ layer: it is not representable in the ANSI code page \(1252\)" df 'C:\製品'
expect_in ja 1 "'한국' cannot be passed to the os_ layer: it is not representable in the ANSI code page \(932\)" argv '한국'
data="$root\\データ"
expect 1 "^lwctl: '$(re "$data")' cannot be passed to the os_ layer" pack "$data" "$root\\x.arc"

# On a console: UTF-16 through WriteConsoleW, on standard output and standard error alike.
expect_console 0 'lwctl\.exe.*café.*x' argv 'café x'
expect_console 1 "'C:\\\\製品' cannot be passed" df 'C:\製品'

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
# A log in the ANSI code page, quoted in UTF-8.
expect 1 "installing the launch service $service failed: ERROR: SetUserRight\(\) - failed for user name nosuch-café install log: " \
       install "$root\\bin" nosuch-café secret

# A Japanese folder on an English system: the folder's name reaches the service manager and
# comes back intact. Start and stop wait with a bound far above any start of the agent, so
# that a loaded machine cannot fail them; the bound itself is tested on a clock of the
# test's own (sdk.lwctl_units).
make_tree "$wide_tree" "$wide_product"
service=${wide_product}Agent
expect 0 "^installed the launch service $service for the agent in $(re "$wide_root\\bin") \(demand start, not started\)" \
       install --demand "$wide_root\\bin"
expect 0 "service: +$service.*state: +stopped.*start type: +demand.*command: +\"$(re "$wide_root\\bin\\oagentservice.exe")\" -service" \
       status "$wide_root"
expect 0 "^started the launch service $service $" start --timeout 300 "$wide_root\\bin"
expect 0 "service: +$service.*state: +running" status "$wide_root"
expect 0 "^the launch service $service is already running $" start "$wide_root\\bin"
expect 0 "^stopped the launch service $service $" stop --timeout 300 "$wide_root\\bin"
expect 0 "^the launch service $service is already stopped $" stop "$wide_root\\bin"
expect 0 "removed the launch service $service" remove "$wide_root\\bin"
expect 1 "^lwctl: the launch service $service is not installed \(for the agent in $(re "$wide_root\\bin")\)" \
       start "$wide_root\\bin"
expect 1 "^lwctl: the launch service $service is not installed" stop "$wide_root\\bin"
# A failure quoted from the install log, which is UTF-8 for a call beyond the ANSI code page.
expect 1 "^lwctl: installing the launch service $service failed: ERROR: .* for user name nosuch-ユーザー install log: .*launchwickservice_install\.log" \
       install "$wide_root\\bin" nosuch-ユーザー secret

# A Hangul folder on a Japanese system, run by a copy of lwctl inside it: the argument-less
# commands find their installation through lwctl's own wide path.
make_tree "$ko_tree" "$ko_product"
cp "$bin/lwctl.exe" "$bin/launchwick.dll" "$ko_tree/bin/"
service=${ko_product}Agent
expect_in ja 0 "^installed the launch service $service for the agent in $(re "$ko_root\\bin") " install --demand "$ko_root\\bin"
lwctl_exe=$ko_tree/bin/lwctl.exe expect_in ja 0 "^started the launch service $service $" start --timeout 300
lwctl_exe=$ko_tree/bin/lwctl.exe expect_in ja 0 "service: +$service.*state: +running.*command: +\"$(re "$ko_root\\bin\\oagentservice.exe")\" -service" \
  status
lwctl_exe=$ko_tree/bin/lwctl.exe expect_in ja 0 "^stopped the launch service $service $" stop --timeout 300
lwctl_exe=$ko_tree/bin/lwctl.exe expect_in ja 0 "^removed the launch service $service $" remove
expect_in ja 1 "state: +not installed" status "$ko_root"

[ $status -eq 0 ] && echo "lwctl: every case as expected"
exit $status
