#!/usr/bin/env bash
# Installs and removes the launch service 200 times (or $1 times; --start to start it each
# time) in one process under Wine and checks that heap, handles and the service manager's
# list come back to where they started. Not part of scripts/test.sh: it takes minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${LW_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target service_soak oagentservice
LW_WINE_ROOT="$(cd "$build" && pwd)/wine" tools/winerun.sh en "$build/bin/service_soak.exe" "${@:-200}"
