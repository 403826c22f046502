# wine-keep.sh: sourced by scripts that act on services across several Wine runs.
# Wine ends a prefix's services a few seconds after its last ordinary program has gone (a
# service counts as a system process) and starts the automatic ones afresh with the next
# program, so a service's state would not carry from one run to the next on a slow
# machine. keep_prefix WINERUN LOCALE holds LOCALE's session until the sourcing script
# ends, and returns once it is held.
keep_prefix() {
  "$1" "$2" --hold-until $$
}
