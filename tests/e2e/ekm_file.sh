#!/bin/bash
# Headless runs of Export and Import "Sketchmod" on the sample model: the
# file written while the model is drawn, the picker of .EKM names, a picked
# name cut at its first ".", the import itself, and Escape in the picker.
# usage: ekm_file.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"

pump=$(dirname "$ravo")/examples/pump.dbs
[ -f "$pump" ] || { echo "no sample model $pump"; exit 1; }

# setup CASE: the sample model alone in the case's folder.
setup() { mkdir -p "$work/$1" && cp "$pump" "$work/$1/pump.dbs"; }

# The line count word of a saved model.
line_count() { od -A n -t u2 -j 1024 -N 2 "$1" | tr -d ' '; }

setup export
run export "E S Q" pump
expect_status 0
expect_no_errors
size=$(stat -c %s "$work/export/pump.ekm" 2>/dev/null || echo 0)
[ "$size" -gt 808 ] || fail "pump.ekm holds $size bytes"
[ "$(od -A n -t u2 -N 2 "$work/export/pump.ekm" | tr -d ' ')" = 806 ] || fail "no header length 806"
ls "$work/export" | grep -q '\.new' && fail "a temporary file was left"
exported=$work/export/pump.ekm

# The picker offers the .EKM names only.
setup pick
cp "$exported" "$work/pick/pump.ekm"
cp "$exported" "$work/pick/two.x.ekm"
echo "text" >"$work/pick/notes.txt"
run pick "I S" pump
expect_status 3
at 2 0 "pump.ekm  two.x.ekm  Other name"

# A picked name is cut at its first ".": two.x.ekm is read as two.ekm.
setup cut
cp "$exported" "$work/cut/two.x.ekm"
run cut "I S Enter Esc Q" pump
expect_status 0
expect_err_has "ravo: error: $(msg 16001) two.ekm"

# The import replaces the model; saved, it holds the runs and the strokes.
setup import
cp "$exported" "$work/import/pump.ekm"
run import "I S Enter F Enter Enter y Q" pump
expect_status 0
expect_no_errors
[ "$(line_count "$work/import/pump.dbs")" -gt "$(line_count "$pump")" ] ||
    fail "the saved model has $(line_count "$work/import/pump.dbs") lines"

# Escape in the picker leaves the model in memory as it was.
setup escape
cp "$exported" "$work/escape/pump.ekm"
run escape "I S Esc F Enter Enter y Q" pump
expect_status 0
expect_no_errors
[ "$(line_count "$work/escape/pump.dbs")" = "$(line_count "$pump")" ] || fail "the model changed"

finish
