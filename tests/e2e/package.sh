#!/bin/bash
# cpack -G DEB makes ravo_VERSION_ARCH.deb; lintian finds no error in it;
# unpacked anywhere, its program and its Python module find their own files
# and write what the build's program writes.
# usage: package.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"
build=$(dirname "$ravo")
cache=$build/CMakeCache.txt

cur=package
(cd "$build" && cpack -G DEB -B "$work/pkg") >"$work/cpack.log" 2>&1 || fail "cpack failed: $(cat "$work/cpack.log")"
version=$(sed -n 's/^#define RAVO_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\).*/\2/p' "$src/include/ravo/ravo.h" | paste -sd.)
deb=$work/pkg/ravo_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
    fail "no $(basename "$deb") in $(ls "$work/pkg")"
    finish
fi

cur=lintian
if command -v lintian >/dev/null; then
    lintian "$deb" >"$work/lintian.log" 2>&1
    grep '^E:' "$work/lintian.log" && fail "lintian reports errors"
fi

cur=unpacked
root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/ravo usr/share/man/man1/ravo.1.gz usr/include/ravo/ravo.h usr/share/doc/ravo/copyright; do
    [ -e "$root/$f" ] || fail "$f not in the package"
done
mkdir -p "$work/mine" "$work/theirs"
export RAVO_TIME='2026-05-06 07:08:09.10'
(cd "$work/theirs" && "$root/usr/bin/ravo" --convert "$src/examples/pump.tnf" pump.svg pump.dbs) ||
    fail "the package's ravo --convert failed"
(cd "$work/mine" && "$ravo" --convert "$src/examples/pump.tnf" pump.svg pump.dbs)
for f in pump.svg pump.dbs; do
    cmp -s "$work/mine/$f" "$work/theirs/$f" || fail "the package's $f differs from the build's"
done

cur=python
if grep -q '^RAVO_PYTHON:BOOL=ON' "$cache"; then
    python=$(sed -n 's/^Python_EXECUTABLE:[A-Z]*=//p' "$cache")
    site=$(ls -d "$root"/usr/lib/python3.*/dist-packages)
    (cd "$work/theirs" && PYTHONPATH=$site LD_PRELOAD=$(outside_preload) ASAN_OPTIONS=detect_leaks=0 "$python" -c "import ravo; ravo.read('$src/examples/pump.tnf').write('py.svg')") ||
        fail "the package's Python module failed"
    cmp -s "$work/theirs/py.svg" "$work/mine/pump.svg" || fail "the package's module writes another .svg"
fi

finish
