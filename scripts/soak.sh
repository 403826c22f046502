#!/usr/bin/env bash
# Installs and removes the launch service 200 times (or $1 times; --start to start it each
# time) in one process under Wine and checks that heap, handles and the service manager's
# list come back to where they started. Not part of scripts/test.sh at that length: it takes
# minutes (the test suite runs 3 cycles, with LW_SKIP_BUILD=1 as the tree is built).
# The soak has a Wine prefix of its own (build/wine-soak): services that other programs
# install meanwhile would change the list it compares.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LW_BUILD_DIR:-build}
if [ "${LW_SKIP_BUILD:-}" != 1 ]; then
  bash scripts/setup.sh
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target service_soak oagentservice
fi
LW_WINE_ROOT="$(cd "$build" && pwd)/wine-soak" tools/winerun.sh en "$build/bin/service_soak.exe" "${@:-200}"
