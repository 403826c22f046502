#!/bin/sh
# implib.sh DLLTOOL DEF OUT
# Import library for callers. ld's own one names stdcall exports undecorated, so a caller
# whose WINAPI prototype references EncryptString@12 would not link. dlltool --kill-at
# gives the decorated symbol that imports the plain name; the extra decorated export
# lines (_X@N = X@N) need no entry of their own.
set -eu
dlltool=$1 def=$2 out=$3
tmp=$out.def
sed -E -e '/^[[:space:]]*_[A-Za-z0-9_]+@[0-9]+[[:space:]]*=/d' \
       -e 's/^([[:space:]]*)[A-Za-z0-9_]+[[:space:]]*=[[:space:]]*([A-Za-z0-9_]+@[0-9]+)/\1\2/' \
       "$def" > "$tmp"
"$dlltool" --kill-at -d "$tmp" -l "$out"
rm -f "$tmp"
