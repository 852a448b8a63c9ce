#!/bin/bash
# The bash completion of ravo: options, model names (.dbs files without the
# extension, and folders), and for --convert its options, option values, the
# files it reads and, for the outputs, the input's name with each extension
# ravo writes (the same list as --help gives). cmake --install puts it where
# bash-completion looks.
# usage: completion.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"
# shellcheck source=../../data/bash-completion/ravo
source "$src/data/bash-completion/ravo"

# complete WORD...: the sorted completions of the last word of the line.
complete_line() {
    COMP_WORDS=("$ravo" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _ravo
    [ ${#COMPREPLY[@]} -gt 0 ] && printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect_completion() {
    local expected=$1 got
    shift
    got=$(complete_line "$@")
    [ "$got" = "$expected" ] || fail "'ravo $*' completes to '$got', expected '$expected'"
}

cur=completion
mkdir -p "$work/folder/models.d"
cd "$work/folder" || exit 1
touch pump.dbs plant.DBS pump.tnf notes.txt models.d/tank.dbs
expect_completion "--convert --help --version " --
expect_completion "--help --version " pump --
expect_completion "models.d plant pump " ""
expect_completion "pump " pu
expect_completion "models.d/tank " models.d/
expect_completion "" -d
expect_completion "--dimensions --names --size --view " --convert --
expect_completion "iso x y z " --convert --view ""
expect_completion "pump.dbs pump.tnf " --convert pu
expect_completion "models.d " --convert --view x mo
# Outputs: the input's name with each extension written, and such files.
written=$("$ravo" --help | sed -n 's/^  \.\([a-z]*\) *[r-][d-][p-]  .*/\1/p' | tr '\n' ' ')
[ -n "$written" ] || fail "no output extensions in --help"
expected=""
for ext in $written; do
    [ "$ext" = tnf ] || expected="$expected pump.$ext"
done
expected=$(echo "$expected" | tr ' ' '\n' | grep . | sort -u | tr '\n' ' ')
expect_completion "$expected" --convert pump.tnf pump
expect_completion "pump.scr pump.svg " --convert pump.tnf out.dbs pump.s
expect_completion "pump.pcf pump.png " --convert pump.tnf pump.p
touch line.pcf
expect_completion "line.pcf " --convert li

# Installed where bash-completion finds completions.
prefix=$work/prefix
cmake --install "$(dirname "$ravo")" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
cmp -s "$src/data/bash-completion/ravo" "$prefix/share/bash-completion/completions/ravo" ||
    fail "the completion is not installed in share/bash-completion/completions"

finish
