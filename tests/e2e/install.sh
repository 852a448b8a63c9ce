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
    lib/ravo/flexaris.hlp lib/ravo/flexaris.ndx share/man/man1/ravo.1; do
    [ -f "$prefix/$f" ] || fail "$f not installed"
done
[ -x "$prefix/bin/ravo" ] || fail "bin/ravo is not a command"
grep -q "RAVO_LPT1" "$prefix/share/man/man1/ravo.1" || fail "the manual page lacks the environment"

# The installed command, run in an empty folder, finds its product files
# (a missing message file or library would end it with an error).
program=$prefix/bin/ravo run installed "Esc Q"
expect_status 0
expect_no_errors
expect_file out "Flexaris Version 4.40 - end of session"

finish
