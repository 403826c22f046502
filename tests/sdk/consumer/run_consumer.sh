#!/usr/bin/env bash
# run_consumer.sh PREFIX WORKDIR TOOLCHAIN WINERUN
# Configures and builds the consumer project against the installed SDK alone and runs the
# program under Wine from its deployment layout.
set -euo pipefail
prefix=$1 work=$2 toolchain=$3 winerun=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
cmake -S "$here" -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work" >/dev/null
"$winerun" en "$work/app/bin/lw_consumer.exe"
