#!/bin/bash
# Headless runs of Export "DXF" and "glTF" on the sample model, on a damaged
# copy and on a copy with names beyond ASCII: the DXF audited by ezdxf and
# its entity ends, texts and inserts checked against the model file's
# points and its names; the glTF validated by the Khronos validator, its
# node names checked and its solids' bounds checked against the model's
# extent and its largest outside diameter (6.625 in, the 6 in pipe).
# usage: model3d.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"
check="/usr/bin/python3 $src/tests/support/model3d_check.py"

pump=$(dirname "$ravo")/examples/pump.dbs
[ -f "$pump" ] || { echo "no sample model $pump"; exit 1; }
validator=""
for d in "$(dirname "$ravo")/npm" "$src/build/npm"; do
    [ -d "$d/node_modules/gltf-validator" ] && { validator=$d/node_modules/gltf-validator; break; }
done
[ -n "$validator" ] || { echo "no gltf-validator: run .ci/setup"; exit 1; }

setup() { mkdir -p "$work/$1" && cp "$pump" "$work/$1/pump.dbs"; }

# validate FILE: the validator's report has no errors.
validate() {
    node -e "
const v = require(process.argv[1]), fs = require('fs');
v.validateBytes(new Uint8Array(fs.readFileSync(process.argv[2]))).then(r => {
  r.issues.messages.filter(m => m.severity === 0)
    .forEach(m => console.log('FAIL: validator:', m.code, m.pointer || '', m.message));
  process.exit(r.issues.numErrors ? 1 : 0);
}, e => { console.log('FAIL: validator:', e); process.exit(1); });" "$validator" "$1" ||
        fail "$1 does not validate"
}

largest_od=0.168275
layers=PIPE,NAME,VALVE,SUPPORT,ANCHOR,FLANGE,TEE,SIF,WEIGHT,REDUCER,FORCE
blocks=RIGID,SPRING,GUIDE,LIMITSTP,ONEWAY,ANCHOR,FLANGE,VALVE,TEE,SIF,WEIGHT,REDUCER,FORCE

setup export
run export "E D E L Q" pump
expect_status 0
expect_no_errors
d=$work/export
[ -f "$d/pump.dxf" ] && [ -f "$d/pump.glb" ] || fail "files written: $(ls "$d")"
ls "$d" | grep -q '\.new' && fail "a temporary file was left"
$check dxf "$d/pump.dbs" "$d/pump.dxf" "$layers" "$blocks" || fail "pump.dxf"
validate "$d/pump.glb"
$check glb "$d/pump.dbs" "$d/pump.glb" "$largest_od" || fail "pump.glb"

# The entries stand after the three older ones, with their letters.
setup menu
run menu "E" pump
at 4 2 "AutoCAD script"
at 7 2 "DXF drawing"
at 8 2 "glTF model"
# Each has its help page.
setup help
run help "E Down Down Down F1" pump
grep -q "DXF DRAWING - the model in 3D" "$work/help/screen.txt" || fail "no DXF help page"
setup help_gltf
run help_gltf "E Up Up F1" pump
grep -q "GLTF MODEL - the model as solid pipes" "$work/help_gltf/screen.txt" || fail "no glTF help page"

# A damaged model: still two valid files, each with one warning naming
# what was left out.
setup damaged
$check damage "$work/damaged/pump.dbs"
run damaged "E D Esc E L Esc Q" pump
expect_status 0
d=$work/damaged
for file in pump.dxf pump.glb; do
    n=$(grep -c "ravo: warning: $file $(msg 15400): " "$d/err")
    [ "$n" = 1 ] || fail "$n warnings for $file: $(cat "$d/err")"
done
for phrase in 15401 15402 15403 15404 15405; do
    grep -q "pump.glb.*$(msg $phrase)" "$d/err" || fail "the warning does not name '$(msg $phrase)'"
done
grep "ravo: error" "$d/err" && fail "errors on the damaged model"
$check dxf "$d/pump.dbs" "$d/pump.dxf" "PIPE,NAME" "" || fail "damaged pump.dxf"
validate "$d/pump.glb"

# Point names beyond ASCII: ezdxf reads them from the DXF's code page and
# its \U+ codes, and the glTF file's JSON has them in UTF-8.
setup names
$check rename "$work/names/pump.dbs"
run names "E D Esc E L Esc Q" pump
expect_status 0
expect_no_errors
grep -q "ANSI_1252" "$work/names/pump.dxf" || fail "the DXF declares no code page"
$check dxf "$work/names/pump.dbs" "$work/names/pump.dxf" "$layers" "$blocks" || fail "pump.dxf with names beyond ASCII"
validate "$work/names/pump.glb"
$check glb "$work/names/pump.dbs" "$work/names/pump.glb" "$largest_od" || fail "pump.glb with names beyond ASCII"

# A rack with branches, eight bends, every support type, valves, flanges, a
# reducer, tees, a force, a weight and a SIF: each kind's solid validates and
# stands in bounds (the 8 in pipe's outside diameter is 8.625 in), and the
# DXF holds a block for each.
mkdir -p "$work/rack"
cp "$src/tests/e2e/rack.tnf" "$work/rack/rack.tnf"
(cd "$work/rack" && "$ravo" --convert rack.tnf rack.dbs rack.dxf rack.glb >out 2>err) || fail "rack: $(cat "$work/rack/err")"
validate "$work/rack/rack.glb"
$check glb "$work/rack/rack.dbs" "$work/rack/rack.glb" 0.219075 || fail "rack.glb"
$check dxf "$work/rack/rack.dbs" "$work/rack/rack.dxf" "$layers" \
    "RIGID,SPRING,CONSTANT,HANGER,SNUBBER,GUIDE,LINESTOP,ROTATION,INCLINED,ONEWAY,LIMITSTP,ANCHOR,FLANGE,VALVE,TEE,SIF,WEIGHT,REDUCER,FORCE" ||
    fail "rack.dxf"

# Nothing left to draw: still two files that open.
setup ruined
$check ruin "$work/ruined/pump.dbs"
run ruined "E D Esc E L Esc Q" pump
expect_status 0
grep "ravo: error" "$work/ruined/err" && fail "errors on the ruined model"
$check dxf "$work/ruined/pump.dbs" "$work/ruined/pump.dxf" "PIPE,NAME" "" || fail "ruined pump.dxf"
validate "$work/ruined/pump.glb"

finish
