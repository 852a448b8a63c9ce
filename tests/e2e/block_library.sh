#!/bin/bash
# The block library beside the ravo binary: a DXF file that a CAD program
# reads without complaint, with a block for every name the CAD script
# inserts, each laid out in the insert's frame (x across the pipe, y along it,
# a tenth of a block unit per symbol unit; the letter boxes turned back by
# the 30 degrees below the sheet's x axis they are inserted along).
# usage: block_library.sh RAVO_BINARY SOURCE_DIR
set -u
library=$(dirname "$(realpath "$1")")/cadblock.dxf
[ -f "$library" ] || { echo "FAIL: $library missing"; exit 1; }
exec /usr/bin/python3 - "$library" <<'PY'
import sys
from ezdxf import recover

doc, auditor = recover.readfile(sys.argv[1])
failures = []
if auditor.has_errors:
    failures += ["audit: %s" % e.message for e in auditor.errors]

expected = ["RIGID", "SPRING", "CONSTANT", "HANGER", "SNUBBER", "GUIDE", "LINESTOP",
            "ROTATION", "INCLINED", "ONEWAY", "LIMITSTP", "ANCHOR", "SIF", "WEIGHT", "FORCE",
            "MASS", "CUT", "VALVE", "FLANGE", "REDUCER", "BELLOW", "TEE", "HIS", "HAR", "MRS"]
names = [b.name for b in doc.blocks if not b.name.startswith("*")]
if sorted(names) != sorted(expected):
    failures.append("blocks %s, expected %s" % (sorted(names), sorted(expected)))

def lines(name):
    return [((round(e.dxf.start.x, 6), round(e.dxf.start.y, 6)),
             (round(e.dxf.end.x, 6), round(e.dxf.end.y, 6))) for e in doc.blocks.get(name)]

# Symbol strokes, by hand: the flange is two bars across the pipe, 0.1 to each
# side of the point; the valve starts with its end bar at the point; the
# guide has two bars along the pipe, 0.15 to each side.
cases = {
    "FLANGE": [((0.3, 0.1), (-0.3, 0.1)), ((-0.3, -0.1), (0.3, -0.1))],
    "GUIDE": [((0.15, 0.25), (0.15, -0.25)), ((-0.15, -0.25), (-0.15, 0.25))],
}
for name, want in cases.items():
    if name in names and lines(name) != want:
        failures.append("%s lines %s, expected %s" % (name, lines(name), want))
# The first stroke of the valve is its end bar at the point; the letter
# boxes start with a stroke of 2 up the screen: 0.2 at 120 degrees from the
# block's x axis.
first = {"VALVE": ((0.4, 0.0), (-0.4, 0.0)), "SIF": ((0.0, 0.0), (-0.1, 0.173205)),
         "TEE": ((0.0, 0.0), (-0.1, 0.173205)), "RIGID": ((0.0, 0.0), (0.6, 0.0))}
def near(a, b):
    return all(abs(p - q) < 1e-4 for ends in zip(a, b) for p, q in zip(*ends))
for name, want in first.items():
    if name in names and not near(lines(name)[0], want):
        failures.append("%s starts with %s, expected %s" % (name, lines(name)[0], want))
for name in names:
    for e in doc.blocks.get(name):
        if e.dxftype() != "LINE" or e.dxf.layer != "0":
            failures.append("%s holds %s on layer %s" % (name, e.dxftype(), e.dxf.layer))

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
PY
