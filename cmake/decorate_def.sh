#!/bin/sh
# decorate_def.sh DEF OUT
# The .def as an import-library tool reads it (llvm-dlltool -k, GNU dlltool --kill-at,
# Microsoft's lib /def): every stdcall export under its decorated name X@N, so a caller's
# WINAPI prototype (a reference to _X@N) links and imports the plain name X; aliases
# (X = Y) reduced to the name the DLL exports. The extra decorated exports (_X@N = X@N)
# exist for GetProcAddress callers and get no import entry of their own.
set -eu
def=$1 out=$2
sed -E -e '/^[[:space:]]*_[A-Za-z0-9_]+@[0-9]+[[:space:]]*=/d' \
       -e 's/^([[:space:]]*)[A-Za-z0-9_]+[[:space:]]*=[[:space:]]*([A-Za-z0-9_]+@[0-9]+)/\1\2/' \
       -e 's/^([[:space:]]*[A-Za-z0-9_]+)[[:space:]]*=[[:space:]]*[A-Za-z0-9_]+/\1/' \
       -e 's/^; Launch-service exports are WINAPI.*/; Launch-service exports are WINAPI, listed under their decorated names (X@N);/' \
       -e 's/^; exported under their decorated name too.*/; the DLL exports them as X (llvm-dlltool and dlltool: give -k)./' \
       "$def" > "$out.tmp"
mv "$out.tmp" "$out"
