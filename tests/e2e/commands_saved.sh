#!/bin/bash
# The menu commands that leave their traces in the model (the graphic
# command's kind lists, view and window; the drawn exports' the same; the
# neutral export its written marks) change it as they always did: the sample
# saved after each is byte for byte the file saved/<case>.dbs, which the same
# run of an earlier build saved.
# usage: commands_saved.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"

for case in "graphic:G Esc" "cad_script:E A Esc" "sketchmod:E S Esc" "neutral:E N Esc"; do
    name=${case%%:*}
    mkdir -p "$work/$name"
    (cd "$work/$name" && RAVO_TIME='2026-01-05 08:00:00.00' "$ravo" --convert "$src/examples/pump.tnf" pump.dbs)
    run "$name" "${case#*:} F Enter Enter y Esc Q" pump
    expect_status 0
    expect_no_errors
    cmp -s "$work/$name/pump.dbs" "$src/tests/e2e/saved/$name.dbs" || fail "the saved model differs from saved/$name.dbs"
done

finish
