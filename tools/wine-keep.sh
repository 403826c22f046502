# wine-keep.sh: sourced by scripts that act on services across several Wine runs.
# Wine ends a prefix's services a few seconds after its last ordinary program has gone (a
# service counts as a system process) and starts the automatic ones afresh with the next
# program, so a service's state would not carry from one run to the next on a slow
# machine. keep_prefix WINERUN LOCALE starts one program that waits in LOCALE's prefix
# until the sourcing script ends, and returns once it runs.
keep_prefix() {
  local winerun=$1 loc=$2 owner=$$ dir
  dir=$(mktemp -d)
  mkfifo "$dir/in" "$dir/up"
  # The program's input is held open by a watcher of this script, never by the script: a
  # program the script starts later inherits the script's descriptors, and one that outlives
  # it (Wine's desktop process lives as long as the prefix) would keep the input open, and
  # so the prefix alive, for ever.
  (exec >"$dir/in" 2>/dev/null </dev/null; while kill -0 "$owner" 2>/dev/null; do sleep 1; done) &
  "$winerun" "$loc" cmd /c "echo up& set /p x=" <"$dir/in" >"$dir/up" 2>/dev/null &
  read -r _ <"$dir/up"                   # it is there once it has said so
  rm -rf "$dir"
}
