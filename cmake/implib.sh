#!/bin/sh
# implib.sh DLLTOOL DEF OUT
# Import library for MinGW callers. ld's own one names stdcall exports undecorated, so a
# caller whose WINAPI prototype references EncryptString@12 would not link. dlltool
# --kill-at over the decorated .def gives the decorated symbol that imports the plain name.
set -eu
dlltool=$1 def=$2 out=$3
"$(dirname "$0")/decorate_def.sh" "$def" "$out.def"
"$dlltool" --kill-at -d "$out.def" -l "$out"
rm -f "$out.def"
