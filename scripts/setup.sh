#!/usr/bin/env bash
# Installs what building and testing launchwick needs on Debian 12 (as root): the MinGW-w64
# cross compiler, CMake, GoogleTest's sources, 32-bit Wine and Xvfb; for the SDK, clang, lld
# and LLVM's tools (the import library for Microsoft's linker and its test caller) and NSIS
# (the example installer); Doxygen for the reference manual. Quick when all is there.
set -euo pipefail

have_packages() {
  command -v cmake >/dev/null && command -v python3 >/dev/null &&
  command -v make >/dev/null &&
  command -v i686-w64-mingw32-g++-posix >/dev/null &&
  command -v i686-w64-mingw32-dlltool >/dev/null &&
  command -v wine >/dev/null && command -v wineserver >/dev/null &&
  command -v xvfb-run >/dev/null && command -v xauth >/dev/null &&
  command -v localedef >/dev/null &&
  command -v clang >/dev/null && command -v lld-link >/dev/null &&
  command -v llvm-dlltool >/dev/null && command -v llvm-nm >/dev/null &&
  command -v makensis >/dev/null && command -v doxygen >/dev/null &&
  [ -f /usr/src/googletest/CMakeLists.txt ] &&
  installed wine32:i386 && installed locales
}

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'
}

# Wine stores file names through the host's locale: without these, double-byte names
# cannot be created in a Japanese, Korean or Chinese test prefix.
kLocales="ja_JP ko_KR zh_CN zh_TW en_US"
have_locales() {
  local have l
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z')
  for l in $kLocales; do
    printf '%s\n' "$have" | grep -qx "$(printf '%s' "$l" | tr 'A-Z' 'a-z').utf8" || return 1
  done
}

if have_packages && have_locales; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup.sh: packages or locales are missing; run as root to install them" >&2
  exit 1
fi

if ! have_packages; then
  echo "setup.sh: installing build and test packages..."
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq cmake make python3 g++-mingw-w64-i686 binutils-mingw-w64-i686 googletest \
    wine wine32:i386 wine64 xvfb xauth locales clang lld llvm nsis doxygen >/dev/null
  have_packages || { echo "setup.sh: packages still missing after install" >&2; exit 1; }
fi

if ! have_locales; then
  echo "setup.sh: generating the test locales..."
  for l in $kLocales; do
    localedef -i "$l" -f UTF-8 "$l.UTF-8"
  done
fi
