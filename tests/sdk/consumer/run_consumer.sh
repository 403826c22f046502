#!/usr/bin/env bash
# run_consumer.sh PREFIX WORKDIR TOOLCHAIN WINERUN
# Configures and builds the consumer project against the installed SDK alone, builds the
# same program with the README's one-line MinGW command beside it, and runs both under Wine
# from their deployment layout. Both are built before either runs, so that a failed build
# cannot follow a success line.
set -euo pipefail
prefix=$1 work=$2 toolchain=$3 winerun=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
cmake -S "$here" -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work" >/dev/null
i686-w64-mingw32-gcc -I"$prefix/include/launchwick" "$here/main.c" "$prefix/lib/liblaunchwick.dll.a" \
                     -o "$work/app/bin/lw_consumer_gcc.exe"
"$winerun" en "$work/app/bin/lw_consumer_gcc.exe"
"$winerun" en "$work/app/bin/lw_consumer.exe"
