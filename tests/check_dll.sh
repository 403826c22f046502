#!/usr/bin/env bash
# check_dll.sh DLL DEF
# The DLL imports only Windows system DLLs and msvcrt, and exports exactly the names that
# the .def lists: no runtime DLL slipped in, no export lost or added by the toolchain.
set -eu
dll=$1 def=$2
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
dump=$($objdump -p "$dll")
status=0

allowed='^(kernel32|advapi32|user32|shell32|msvcrt)\.dll$'
for imp in $(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
  if ! printf '%s\n' "$imp" | grep -Eq "$allowed"; then
    echo "unexpected import: $imp"; status=1
  fi
done

# Exported names: the first word of every EXPORTS line, whether or not it aliases another.
expected=$(sed -e 's/;.*//' "$def" | awk '/^EXPORTS/{on=1; next} on && NF {print $1}' | sort)
actual=$(printf '%s\n' "$dump" \
  | awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^$/{on=0} on {print $NF}' | sort)
if [ "$expected" != "$actual" ]; then
  echo "exports differ from the .def (< .def, > DLL):"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") || true
  status=1
fi
[ $status -eq 0 ] && echo "exports: $(printf '%s\n' "$actual" | wc -l) names match; imports: system DLLs only"
exit $status
