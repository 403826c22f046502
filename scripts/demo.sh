#!/usr/bin/env bash
# Main job: builds launchwick and uses it end to end under Wine through lwctl.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${LW_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target launchwick lwctl
export LW_WINE_ROOT=$PWD/$build/wine
run() { echo "+ lwctl $*"; tools/winerun.sh en "$build/bin/lwctl.exe" "$@"; }
run encrypt secret
run whoami
