#!/bin/bash
# cmake --install puts the program, its data files and its manual page in
# place, and the installed command runs from anywhere with its own files.
# usage: install.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"
prefix=$work/prefix

cur=install
cmake --install "$(dirname "$ravo")" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
for f in lib/ravo/ravo lib/ravo/ravo.msg lib/ravo/flexaris.lib lib/ravo/flexaris.cnf \
    lib/ravo/flexaris.hlp lib/ravo/flexaris.ndx share/man/man1/ravo.1.gz \
    share/doc/ravo/copyright share/doc/ravo/changelog.gz; do
    [ -f "$prefix/$f" ] || fail "$f not installed"
done
[ -x "$prefix/bin/ravo" ] || fail "bin/ravo is not a command"
zgrep -q "RAVO_LPT1" "$prefix/share/man/man1/ravo.1.gz" || fail "the manual page lacks the environment"

# The installed command, run in an empty folder, finds its product files
# (a missing message file or library would end it with an error).
program=$prefix/bin/ravo run installed "Esc Q"
expect_status 0
expect_no_errors
expect_file out "Flexaris Version 4.40 - end of session"

# The library, its header and its CMake package: a program of its own,
# built against the installed copy, writes what `ravo --convert` writes.
cur=library
for f in include/ravo/ravo.h lib/cmake/ravo/ravoConfig.cmake lib/cmake/ravo/ravoConfigVersion.cmake; do
    [ -f "$prefix/$f" ] || fail "$f not installed"
done
ls "$prefix"/lib/libravo.so* >/dev/null 2>&1 || fail "libravo.so not installed"
app=$work/app
mkdir -p "$app"
cat >"$app/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(app LANGUAGES CXX)
find_package(ravo 0.1 REQUIRED)
add_executable(app app.cpp)
target_link_libraries(app PRIVATE ravo::ravo)
CMAKE
cat >"$app/app.cpp" <<'CPP'
#include <cstdio>
#include <ravo/ravo.h>
int main(int argc, char** argv) {
    try {
        const ravo::Model model = ravo::read(argv[1]);
        for (int i = 2; i < argc; ++i) ravo::write(model, argv[i], {.view = ravo::View::Iso, .names = true});
        std::printf("%s %s\n", model.name().c_str(), ravo::version().c_str());
    } catch (const ravo::Error& e) {
        std::fprintf(stderr, "app: %s\n", e.what());
        return 1;
    }
}
CPP
if cmake -S "$app" -B "$app/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_STANDARD=20 >"$work/app.log" 2>&1 &&
    cmake --build "$app/build" >>"$work/app.log" 2>&1; then
    mkdir -p "$work/outside" "$work/inside"
    (cd "$work/outside" && LD_PRELOAD=$(outside_preload) ASAN_OPTIONS=detect_leaks=0 "$app/build/app" "$src/examples/pump.tnf" pump.dxf pump.svg) >"$work/app.out" 2>&1 ||
        fail "the outside program failed: $(cat "$work/app.out")"
    grep -q "^pump 0\.1\.0$" "$work/app.out" || fail "the outside program said: $(cat "$work/app.out")"
    (cd "$work/inside" && "$prefix/bin/ravo" --convert "$src/examples/pump.tnf" pump.dxf pump.svg --view iso --names)
    for f in pump.dxf pump.svg; do
        cmp -s "$work/outside/$f" "$work/inside/$f" || fail "the library's $f differs from ravo --convert's"
    done
else
    fail "the outside program did not build: $(cat "$work/app.log")"
fi

# The Python module, installed beside its stub, finds the installed data.
cur=python
cache=$(dirname "$ravo")/CMakeCache.txt
if grep -q '^RAVO_PYTHON:BOOL=ON' "$cache"; then
    python=$(sed -n 's/^Python_EXECUTABLE:[A-Z]*=//p' "$cache")
    module=$(ls "$prefix"/lib/python3.*/dist-packages/ravo.cpython-*.so 2>/dev/null | head -1)
    [ -n "$module" ] || fail "the Python module is not installed"
    site=$(dirname "$module")
    [ -f "$site/ravo.pyi" ] || fail "ravo.pyi not installed"
    (cd "$work/inside" && PYTHONPATH=$site LD_PRELOAD=$(outside_preload) ASAN_OPTIONS=detect_leaks=0 "$python" -c "
import ravo
m = ravo.read('$src/examples/pump.tnf')
m.write('py.dxf', view='iso', names=True)
") >"$work/py.out" 2>&1 || fail "the installed module failed: $(cat "$work/py.out")"
    cmp -s "$work/inside/py.dxf" "$work/inside/pump.dxf" || fail "the module's .dxf differs from ravo --convert's"
fi

finish
