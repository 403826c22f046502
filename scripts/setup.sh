#!/usr/bin/env bash
# Installs what building and testing launchwick needs on Debian 12 (as root): the MinGW-w64
# cross compiler, CMake, GoogleTest's sources, 32-bit Wine and Xvfb. Quick when all is there.
set -euo pipefail

have_all() {
  command -v cmake >/dev/null &&
  command -v i686-w64-mingw32-g++-posix >/dev/null &&
  command -v i686-w64-mingw32-dlltool >/dev/null &&
  command -v wine >/dev/null && command -v wineserver >/dev/null &&
  command -v xvfb-run >/dev/null && command -v xauth >/dev/null &&
  command -v make >/dev/null &&
  [ -f /usr/src/googletest/CMakeLists.txt ] &&
  dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'ok installed'
}

if have_all; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup.sh: packages are missing; run as root to install them" >&2
  exit 1
fi

echo "setup.sh: installing build and test packages..."
export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture i386
apt-get update -qq
apt-get install -y -qq cmake make g++-mingw-w64-i686 binutils-mingw-w64-i686 googletest \
  wine wine32:i386 wine64 xvfb xauth >/dev/null
have_all || { echo "setup.sh: packages still missing after install" >&2; exit 1; }
