#!/usr/bin/env bash
# The reference manual documents every export of the .def: each C export is a documented
# member in the manual's index of globals, and the exported class has its page. Doxygen's
# own warnings (an undocumented declaration, a broken reference) already fail the build.
set -euo pipefail
def=$1
html=$2
[ -f "$html/index.html" ] || { echo "no manual in $html"; exit 1; }
missing=0
count=0
while read -r name; do
    count=$((count + 1))
    if ! grep -qsE -- "<li>$name(\(\))?&#160;" "$html"/globals*.html; then
        echo "undocumented export: $name"
        missing=$((missing + 1))
    fi
done < <(sed -n '/^EXPORTS/,$p' "$def" | grep -v '^\s*;' | awk 'NF && $1 != "EXPORTS" {print $1}' |
         grep -v '^_' | grep -v '^_Z')
if grep -q '_ZN16CVhBaseException' "$def" && [ ! -f "$html/classCVhBaseException.html" ]; then
    echo "undocumented export: class CVhBaseException"
    missing=$((missing + 1))
fi
if [ "$missing" -ne 0 ]; then
    echo "$missing of $count exports undocumented"
    exit 1
fi
echo "reference manual: all $count exports documented"
