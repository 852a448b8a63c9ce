#!/bin/bash
# Headless runs that must never lose a file or put another in its place:
# model names longer than a model file name, read-only models, saves and
# exports that run out of room, and words of the command line that name a
# model by its path.
# usage: files_kept.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"
pump=$(dirname "$ravo")/examples/pump.dbs

# setup CASE FILE...: the case's folder holding a copy of the sample model
# under each name given.
setup() {
    mkdir -p "$work/$1"
    local name
    for name in "${@:2}"; do cp "$pump" "$work/$1/$name"; done
}

# The folder holds exactly these names (no temporary file left behind).
expect_names() {
    local got
    got=$(cd "$work/$cur" && ls -A | grep -vxE 'out|err|status|screen.txt' | sort | tr '\n' ' ')
    [ "$got" = "$* " ] || fail "folder holds '$got', expected '$* '"
}

unchanged() { cmp -s "$pump" "$work/$cur/$1" || fail "$1 was changed"; }
# The same, apart from the opening stamp in the global control record.
whole() { cmp -s -i 1024 "$pump" "$work/$cur/$1" || fail "$1 was not kept whole"; }

# Save as a name of more than 8 characters: refused, and the 8-character
# file it would have become stays as it was.
setup save_long pumpstat.dbs
run save_long "F Enter $(chars pumpstation2) Enter Esc Esc Q"
expect_status 0
expect_line_in err "ravo: error: $(msg 1262)"
unchanged pumpstat.dbs
expect_names pumpstat.dbs

# The same name on the command line is refused with its own words, and
# nothing else is opened in its place.
setup start_long longmodelname.dbs longmode.dbs
run start_long "Esc Q" longmodelname
expect_status 0
expect_line_in err "ravo: error: $(msg 1262): longmodelname"
unchanged longmode.dbs
unchanged longmodelname.dbs

# Retrieve by a typed long name: refused; the cut name is not opened.
setup retrieve_long longmode.dbs
run retrieve_long "F R o $(chars longmodelname) Enter Esc Q"
expect_status 0
expect_line_in err "ravo: error: $(msg 1262): longmodelname"
unchanged longmode.dbs

# A read-only model opens, with a warning that its opening stamp cannot be
# written; saving onto it is refused as creating it would be.
setup read_only pump.dbs
chmod 444 "$work/read_only/pump.dbs"
run read_only "Esc F Enter Enter y Esc Q" pump
expect_status 0
expect_line_in err "ravo: warning: Can't write global control record 0 1024 (disk full?)"
expect_line_in err "ravo: error: $(msg 1050) pump.dbs (permission denied)"
unchanged pump.dbs

# A save past the file-size limit fails with its error box instead of
# ending the program; the old file stays whole and, when the input ends
# while the box is up, no half-written file is left.
setup size_limit pump.dbs
(ulimit -f 8 && run size_limit "F Enter Enter y" pump)
cur=size_limit
expect_status 3
expect_line_in err "ravo: error: Can't write database record 4 (disk full?)"
whole pump.dbs
expect_names pump.dbs

# The same for the neutral file: the old one stays whole.
setup export_limit pump.dbs
seq 1 200 >"$work/export_limit/pump.tnf"
cp "$work/export_limit/pump.tnf" "$work/export_limit.old"
(ulimit -f 1 && run export_limit "E N Esc Q" pump)
cur=export_limit
expect_status 0
expect_line_in err "ravo: error: $(msg 15102) pump.tnf (file too large)"
cmp -s "$work/export_limit.old" "$work/$cur/pump.tnf" || fail "pump.tnf was not kept whole"
expect_names pump.dbs pump.tnf

# A word with a "/" after its first character is the path of a model; "/x"
# alone is a switch as on DOS.
# Paths of any length up to the system's limit name the model in full.
models=$(mktemp -d /tmp/rvXXXX)
mkdir -p "$models/projects/plant-2/models"
for model in "$models/pump" "$models/projects/plant-2/models/pump"; do
    cp "$pump" "$model.dbs"
    run absolute_path "Esc Q" "$model"
    expect_status 0
    expect_no_errors
    [ "$(dd if="$model.dbs" bs=1 skip=517 count=8 2>/dev/null)" = "05/06/26" ] ||
        fail "the model $model was not opened"
done
rm -rf "$models"
# A base name longer than a file name is refused.
run long_base "Esc Q" "/srv/models/area51/pumpstation"
expect_status 0
expect_line_in err "ravo: error: $(msg 1262): /srv/models/area51/pumpstation"
run slash_switch "Esc Q" /nosuch
expect_status 0
expect_line_in err "ravo: error: $(msg 12301) - /nosuch"

# -h prints the usage as --help does, without opening the screen.
for option in -h --help; do
    run "usage$option" "" "$option"
    expect_status 0
    grep -q "^usage: ravo" "$work/$cur/out" || fail "$option printed no usage"
    grep -q "RAVO_LPT1" "$work/$cur/out" || fail "$option does not name RAVO_LPT1"
    grep -q "80 columns and 25 rows" "$work/$cur/out" || fail "$option does not give the screen size"
    [ -s "$work/$cur/err" ] && fail "$option wrote to stderr"
done

finish
