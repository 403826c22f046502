#!/usr/bin/env bash
# check_sdk.sh BUILD_DIR PREFIX SOURCE_DIR
# Installs the SDK into PREFIX as a user would (cmake --install) and checks what ships: the
# layout, public headers only (and every header they include), a stripped DLL with its
# resources and a debug link to a separate debug file, import libraries whose stdcall
# symbols are decorated, the decorated .def, and the CPack zip of the same tree.
set -uo pipefail
build=$1 prefix=$2 src=$3
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
status=0
fail() { echo "FAIL: $*"; status=1; }

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

for f in bin/launchwick.dll bin/lwctl.exe bin/.debug/launchwick.dll.debug \
         lib/liblaunchwick.dll.a lib/launchwick.lib lib/launchwick.def dat/yosifs_msg.eng \
         include/launchwick/os/core/os_layer.h include/launchwick/os/core/os_export.h \
         include/launchwick/os/core/os_status.h include/launchwick/os/core/lw_version.h \
         include/launchwick/service/launch_service.h include/launchwick/service/vh_exception.h \
         lib/cmake/launchwick/launchwickConfig.cmake lib/cmake/launchwick/launchwickConfigVersion.cmake \
         CHANGELOG.md README.md LICENSE share/doc/launchwick/html/index.html; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
for family in "$src"/os/*/os_*.h "$src"/os/*/*/os_*.h; do
  rel=${family#"$src"/}
  [ -f "$prefix/include/launchwick/$rel" ] || fail "missing public header $rel"
done

inc=$prefix/include/launchwick
extra=$(cd "$inc" && find . -name '*.h' | sed 's|^\./||' \
        | grep -Ev '^os/[a-z]+/([a-z]+/)?os_[a-z]+\.h$|^os/core/lw_version\.h$|^service/(launch_service|vh_exception)\.h$')
[ -z "$extra" ] || fail "private headers shipped: $extra"
for h in $(cd "$inc" && find . -name '*.h' | sed 's|^\./||'); do
  for dep in $(sed -n 's/^#include "\(.*\)"/\1/p' "$inc/$h"); do
    [ -f "$inc/$dep" ] || fail "$h includes $dep, which is not shipped"
  done
done

dll=$prefix/bin/launchwick.dll
sections=$($objdump -h "$dll")
grep -q ' \.rsrc ' <<<"$sections" || fail "no resource section in the DLL"
grep -q ' \.gnu_debuglink ' <<<"$sections" || fail "no debug link in the DLL"
! grep -q ' \.debug_' <<<"$sections" || fail "debug sections left in the DLL"
headers=$($objdump -p "$dll")
grep -q 'Resource Directory \[\.rsrc\]' <<<"$headers" || fail "no resource directory entry"
grep -q 'Entry: ID: 0x000010,' <<<"$headers" || fail "no version resource (type 16) in the DLL"
$objdump -h "$prefix/bin/.debug/launchwick.dll.debug" | grep -q ' \.debug_info ' \
  || fail "the debug file holds no debug information"
link=$(${STRINGS:-i686-w64-mingw32-strings} -a "$dll")
grep -qx 'launchwick\.dll\.debug' <<<"$link" || fail "the debug link names another file"
"$src/tests/check_dll.sh" "$dll" "$src/launchwick.def" >/dev/null || fail "installed DLL's exports differ from the .def"

def=$prefix/lib/launchwick.def
for name in EncryptString@12 IsServiceInstalledEx@4 InstallLaunchServiceEx@24 RemoveLaunchServiceEx@4 os_strcmp os_isdigit "xeOsCharsetType DATA"; do
  grep -Eq "^[[:space:]]*$name\$" "$def" || fail "launchwick.def lacks '$name'"
done
! grep -Eq '^[[:space:]]*[^;[:space:]].*=' "$def" || fail "launchwick.def still has aliases"

nm=${NM:-llvm-nm}
for lib in launchwick.lib liblaunchwick.dll.a; do
  syms=$($nm "$prefix/lib/$lib" 2>/dev/null)
  for s in _EncryptString@12 __imp__IsServiceInstalledEx@4 _os_strcmp __imp__xeOsCharsetType; do
    grep -q " $s\$" <<<"$syms" || fail "$lib lacks $s"
  done
done

pkg=$build/sdk-test/package
rm -rf "$pkg"
(cd "$build" && cpack -G ZIP -B "$pkg" >/dev/null) || fail "cpack"
zip=$(ls "$pkg"/launchwick-*-win32.zip 2>/dev/null | head -1)
if [ -n "$zip" ]; then
  listing=$(cmake -E tar tf "$zip")
  for f in bin/launchwick.dll lib/launchwick.lib include/launchwick/os/core/os_layer.h \
           lib/cmake/launchwick/launchwickConfig.cmake dat/yosifs_msg.eng LICENSE \
           share/doc/launchwick/html/index.html; do
    grep -q "^launchwick-[0-9.]*-win32/$f\$" <<<"$listing" || fail "zip lacks $f"
  done
else
  fail "no zip from cpack"
fi

[ $status -eq 0 ] && printf 'SDK in %s: DLL %s bytes (debug file %s), launchwick.lib %s bytes, %s public headers; zip %s\n' \
  "$prefix" "$(stat -c %s "$dll")" "$(stat -c %s "$prefix/bin/.debug/launchwick.dll.debug")" \
  "$(stat -c %s "$prefix/lib/launchwick.lib")" "$(cd "$inc" && find . -name '*.h' | wc -l)" "$(basename "$zip")"
exit $status
