#!/bin/bash
# Export > AutoCAD of the sample model, headless: the script pump.scr is
# written beside the model, a complete script of CAD commands whose inserts
# all name blocks of the block library.
# usage: cad_script.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"
bin=$(dirname "$ravo")

mkdir -p "$work/export"
cp "$bin/examples/pump.dbs" "$work/export/pump.dbs"
run export "E A Q" pump
expect_status 0
script=$work/export/pump.scr
if [ ! -f "$script" ]; then
    fail "pump.scr not written; stderr: $(cat "$work/export/err")"
else
    ls "$work/export" | grep -q '\.new' && fail "a part-written file was left: $(ls "$work/export")"
    grep -qv $'\r$' "$script" && fail "a line of the script does not end with CR LF"
    [ "$(head -c 37 "$script")" = $'UNDO Control None\r\nBLIPMODE Off\r\nZOOM' ] ||
        fail "script starts with '$(head -c 37 "$script")'"
    tail -c 38 "$script" | cmp -s - <(printf 'LAYER Set 0\r\n\r\nBLIPMODE On\r\nUNDO All\r\n') ||
        fail "script ends with '$(tail -c 38 "$script")'"
    # The pipes are wide polylines (size 10: 10 x 0.0027), the points doughnuts.
    grep -qa $'^Width 0.0270\r$' "$script" || fail "no pipe of width 0.0270"
    grep -qa $'^DOUGHNUT 0 0.1080 ' "$script" || fail "no point doughnut of 0.1080"
    # The layers in the order of the drawing pass, each announced once.
    layers=$(grep -a '^LAYER Make' "$script" | cut -d' ' -f3 | tr '\n' ' ')
    [ "$layers" = "0 VALVE REDUCER ANCHOR SUPPORT FLANGE TEE FORCE SIF WEIGHT POINT AXIS " ] ||
        fail "layers in the order '$layers'"
    # One insert for every support and component of the sample.
    inserts=$(grep -a '^INSERT ' "$script" | cut -d' ' -f2 | sort | tr '\n' ' ')
    [ "$inserts" = "ANCHOR ANCHOR FLANGE FLANGE FLANGE FLANGE FORCE GUIDE GUIDE LIMITSTP ONEWAY REDUCER RIGID SIF SPRING TEE VALVE VALVE WEIGHT WEIGHT " ] ||
        fail "inserts '$inserts'"
    # Every block inserted is one the library defines.
    /usr/bin/python3 - "$bin/cadblock.dxf" $inserts <<'PY' || fail "an insert names a block the library lacks"
import sys
from ezdxf import recover
doc, auditor = recover.readfile(sys.argv[1])
names = {b.name for b in doc.blocks}
missing = sorted(set(sys.argv[2:]) - names)
if missing:
    print("missing blocks:", missing)
sys.exit(1 if missing else 0)
PY
fi

# With dumpscr the script goes to standard error and the file stays empty.
mkdir -p "$work/dump"
cp "$bin/examples/pump.dbs" "$work/dump/pump.dbs"
run dump "E A Q" pump -ddumpscr
expect_status 0
[ -f "$work/dump/pump.scr" ] && [ ! -s "$work/dump/pump.scr" ] || fail "pump.scr is not an empty file"
grep -qa $'^UNDO All\r$' "$work/dump/err" || fail "the script was not shown on standard error"

finish
