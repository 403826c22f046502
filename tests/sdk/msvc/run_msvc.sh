#!/usr/bin/env bash
# run_msvc.sh PREFIX WORKDIR WINERUN
# Builds msvc_check.c as a Microsoft-toolchain caller of the installed SDK (clang for
# i686-pc-windows-msvc, lld-link against lib/launchwick.lib with SafeSEH required), and
# again against an import library made from lib/launchwick.def as the README says
# (llvm-dlltool -k), and runs both under Wine from a deployment layout: app\bin with the
# DLL, app\dat. Both are linked before either runs.
set -euo pipefail
prefix=$1 work=$2 winerun=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/app/bin" "$work/app/dat"
clang --target=i686-pc-windows-msvc -ffreestanding -fno-builtin -O1 -Wall -Wextra -Werror \
      -I"$prefix/include/launchwick" -c "$here/msvc_check.c" -o "$work/msvc_check.obj"
# No Windows SDK here: kernel32's import library from its three functions.
printf 'LIBRARY kernel32.dll\nEXPORTS\n  ExitProcess@4\n  GetStdHandle@4\n  WriteFile@20\n' > "$work/kernel32.def"
llvm-dlltool -m i386 -k -d "$work/kernel32.def" -l "$work/kernel32.lib"
# The SDK's import library, and one made from the SDK's .def as the README tells users to.
llvm-dlltool -m i386 -k -d "$prefix/lib/launchwick.def" -l "$work/from-def.lib"
for implib in "$prefix/lib/launchwick.lib" "$work/from-def.lib"; do
  lld-link /nologo /safeseh /nodefaultlib /entry:start /subsystem:console \
           /out:"$work/app/bin/msvc_check_$(basename "$implib" .lib).exe" "$work/msvc_check.obj" \
           "$implib" "$work/kernel32.lib"
done
cp "$prefix/bin/launchwick.dll" "$work/app/bin/"
cp "$prefix/dat/yosifs_msg.eng" "$work/app/dat/"
"$winerun" en "$work/app/bin/msvc_check_from-def.exe"
"$winerun" en "$work/app/bin/msvc_check_launchwick.exe"
