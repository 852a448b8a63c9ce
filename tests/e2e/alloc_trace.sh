#!/bin/bash
# The allocation trace (switches -dalloc and -o) of an import and an export
# of the sample model, compared with the traces kept in traces/: the same
# blocks of the same sizes, asked for by the same modules, made and released
# in the same order. Source lines and addresses change with every build and
# are masked; each block is named by the order it was made in (b1, b2, ...),
# so a release shows which block it gives back.
# usage: alloc_trace.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"

pump=$(dirname "$ravo")/examples/pump.dbs
[ -f "$pump" ] || { echo "no sample model $pump"; exit 1; }
kept=$src/tests/e2e/traces

# A trace with its lines masked; lines that are not allocation lines stay.
masked() {
    awk '
        function block(kind, address) {
            if (address == 0) return "0"
            if (kind != "free") made[address] = "b" (++count)
            return made[address]
        }
        $1 == "file" && $6 == "addr" {
            name = block($5, $7)
            line = $0
            sub(/ line +[0-9]+ /, " line @ ", line)
            if ($5 == "free") sub(/ addr +[0-9]+/, " addr " name, line)
            else sub(/ addr +[0-9]+ +[0-9]+/, " addr " name " @", line)
            print line
            next
        }
        { print }
    ' "$1"
}

# expect_trace NAME: the case's trace, masked, is traces/NAME.trc.
expect_trace() {
    local trace=$work/$cur/trace.txt
    [ -f "$trace" ] || { fail "no trace file written"; return; }
    masked "$trace" >"$work/$cur/masked.trc"
    diff "$kept/$1.trc" "$work/$cur/masked.trc" >"$work/$cur/trace.diff" ||
        fail "the trace differs from $1.trc: $(head -c 600 "$work/$cur/trace.diff")"
}

# The neutral file imported by the picker's first name.
mkdir -p "$work/tnf_import"
cp "$src/examples/pump.tnf" "$work/tnf_import/"
run tnf_import "I N Enter Q" pump -dalloc -otrace.txt
expect_status 0
expect_line_in err "ravo: $(msg 12308) pump.dbs: $(msg 12309)"
expect_trace tnf_import

# The Sketchmod export draws the model: the drawing tables come and go.
mkdir -p "$work/ekm_export"
cp "$pump" "$work/ekm_export/"
run ekm_export "E S Q" pump -dalloc -otrace.txt
expect_status 0
expect_no_errors
expect_trace ekm_export

# Its file imported again: the record counts of the first scan and the
# import's tables.
mkdir -p "$work/ekm_import"
cp "$pump" "$work/ekm_import/"
cp "$work/ekm_export/pump.ekm" "$work/ekm_import/" 2>/dev/null || fail "no pump.ekm exported"
run ekm_import "I S Enter Q" pump -dalloc -otrace.txt
expect_status 0
expect_no_errors
expect_trace ekm_import

# Input that ends while the model is drawn ends the program at once: the
# tables it still holds are not released by the program, and not traced.
mkdir -p "$work/drawing_left"
cp "$pump" "$work/drawing_left/"
run drawing_left "G" pump -dalloc -otrace.txt
expect_status 3
expect_err_has "ravo: input ended"
expect_trace drawing_left

finish
