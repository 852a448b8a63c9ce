#!/bin/bash
# ravo --convert on the sample model: from each input format (neutral file,
# model database, Sketchmod file, and the piping component file the neutral
# file converts to) to every output format. Each output equals
# what the menus write headless after the same import (the database apart
# from its time stamps, the picture equal to the screen the graphic command
# first shows); the SVG drawing renders with rsvg-convert, the JSON document
# holds to docs/model.schema.json. Then the usage errors (status 2, nothing
# read or written) and the inputs and outputs that fail (status 1).
# usage: convert.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$(realpath "$2")
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"
sample_dbs=$(dirname "$ravo")/examples/pump.dbs
sample_tnf=$src/examples/pump.tnf
clock='2026-05-06 07:08:09.10'
# Debian's Python, where the packages of .ci/setup put jsonschema and Pillow.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
outputs="dbs tnf scr ekm hp png svg json dxf glb pcf"

# convert CASE ARG...: ravo --convert in $work/CASE; leaves out, err, status.
convert() {
    cur=$1
    shift
    mkdir -p "$work/$cur"
    (cd "$work/$cur" && RAVO_TIME=$clock timeout 30 "$ravo" --convert "$@" >out 2>err
     echo $? >status)
}

# The same bytes, apart from the stamps of creation, opening, saving and use
# (bytes 493 to 589 of the global record) for model databases.
same_file() {
    local a=$1 b=$2
    if [ "${a##*.}" = dbs ]; then
        "$py" - "$a" "$b" <<'EOF' || fail "$b differs from $a"
import sys
a, b = (bytearray(open(p, "rb").read()) for p in sys.argv[1:3])
for image in (a, b):
    image[493:590] = bytes(97)
sys.exit(0 if a == b else 1)
EOF
    else
        cmp -s "$a" "$b" || fail "$b differs from $a"
    fi
}

same_bytes() { cmp -s "$1" "$2" || fail "$3"; }

# menus INPUT KEYS NAME [WARNED]: the sample in the input's form, alone in a
# fresh folder, opened by the menus (started on it, or imported with I),
# then the keys; without WARNED no box may come up.
menus() {
    local input=$1 keys_after=$2 case=menu_${1}_$3 warned=${4:-} opening
    mkdir -p "$work/$case"
    case $input in
        tnf) cp "$sample_tnf" "$work/$case/pump.tnf"; opening="I N Enter" ;;
        ekm) cp "$work/ekm_source/pump.ekm" "$work/$case/pump.ekm"; opening="I S Enter" ;;
        dbs) cp "$sample_dbs" "$work/$case/pump.dbs"; opening="" ;;
        pcf) cp "$work/convert_tnf/c/pump.pcf" "$work/$case/pump.pcf"; opening="I P Enter" ;;
    esac
    local model=""
    [ "$input" = dbs ] && model=pump
    run "$case" "$opening $keys_after Q" $model
    expect_status 0
    if [ -n "$warned" ]; then only_warnings "$work/$case/err"; else expect_no_errors; fi
}

# Every line of the file is a warning that a 3D file left something out (a
# Sketchmod file brings no pipe sections, so its pipes have no diameter).
only_warnings() {
    grep -v "was written without" "$1" | grep -q . && fail "unexpected stderr: $(cat "$1")"
}

# The Sketchmod form of the sample, as the menus export it.
mkdir -p "$work/ekm_source"
cp "$sample_dbs" "$work/ekm_source/pump.dbs"
run ekm_source "E S Q" pump
[ -s "$work/ekm_source/pump.ekm" ] || fail "no Sketchmod sample"

for input in tnf dbs ekm; do
    # What the menus write, each after its own opening of the sample.
    save_keys="F S Enter"
    [ "$input" = dbs ] && save_keys="F S Enter y"
    menus "$input" "$save_keys" dbs
    menus "$input" "E N" tnf
    menus "$input" "E A" scr
    menus "$input" "E S" ekm
    if [ "$input" = ekm ]; then
        menus "$input" "E D Esc" dxf warned
        menus "$input" "E L Esc" glb warned
    else
        menus "$input" "E D" dxf
        menus "$input" "E L" glb
    fi
    # The sample's loads have no component; a Sketchmod file carries none.
    if [ "$input" = ekm ]; then menus "$input" "E P" pcf; else menus "$input" "E P Esc" pcf warned; fi
    menus "$input" "G H Esc" hp
    menus "$input" "G Esc" png

    # One conversion to every format; outputs in a folder of their own, so
    # they keep the sample's name.
    mkdir -p "$work/convert_$input/c"
    case $input in
        tnf) cp "$sample_tnf" "$work/convert_$input/pump.tnf" ;;
        ekm) cp "$work/ekm_source/pump.ekm" "$work/convert_$input/pump.ekm" ;;
        dbs) cp "$sample_dbs" "$work/convert_$input/pump.dbs" ;;
    esac
    args=()
    for f in $outputs; do args+=("c/pump.$f"); done
    convert "convert_$input" "pump.$input" "${args[@]}"
    expect_status 0
    only_warnings "$work/convert_$input/err"
    out=$work/convert_$input/c
    [ "$input" = dbs ] && same_bytes "$sample_dbs" "$work/convert_dbs/pump.dbs" "the input database was changed"
    for f in dbs tnf scr ekm hp dxf glb pcf; do same_file "$work/menu_${input}_$f/pump.$f" "$out/pump.$f"; done
    same_file "$work/menu_${input}_png/screen.png" "$out/pump.png"
    ls "$out" | grep -qv '^pump\.' && fail "files left beside the outputs: $(ls "$out")"

    # The SVG drawing: rendered at the page's size, the pipes in grey.
    if command -v rsvg-convert >/dev/null 2>&1; then
        rsvg-convert -o "$out/svg.png" "$out/pump.svg" 2>"$out/rsvg.err" || fail "rsvg-convert refused the SVG: $(cat "$out/rsvg.err")"
        read -r width height pipes < <("$py" "$src/tests/support/png_near.py" "$out/svg.png" 6E6E6E 8 | paste -sd' ')
        [ "$width x $height" = "640 x 480" ] || fail "SVG rendered $width x $height"
        [ "${pipes:-0}" -gt 1000 ] || fail "only ${pipes:-0} pipe pixels in the SVG"
    fi

    # The JSON document against its schema, and what the sample holds.
    "$py" - "$src/docs/model.schema.json" "$out/pump.json" "$input" <<'EOF' || fail "pump.json ($input) does not hold"
import json, sys
import jsonschema
schema, doc = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:3])
jsonschema.Draft202012Validator(schema).validate(doc)
assert doc["format"] == "ravo-model" and doc["version"] == 2
if sys.argv[3] != "ekm":  # a Sketchmod file carries the drawing only
    assert doc["titles"][0] == "Pump P-101 discharge to cooler E-201", doc["titles"][0]
    assert doc["unit_system"] == "English" and doc["piping_code"] == "B31.3"
    assert doc["units"]["length"] == "feet" and doc["units"]["section_length"] == "inch"
    oneway = [e for e in doc["elements"] if e["kind"] == "support" and e["type"] == "ONEWAY"]
    assert [(e["point"], e["position"], e["direction"]) for e in oneway] == [("200", "Far", "+Y")], oneway
    assert {s["name"]: s["outside_diameter"] for s in doc["pipe_sections"]} == {"P6": 6.625, "P4": 4.5}
points = [l for l in doc["lines"] if l["kind"] in ("point", "bend")]
assert all(set(l["coordinates"]) == {"x", "y", "z"} for l in points)
assert sum(len(r) for r in doc["runs"]) == len([l for l in points if not l["commented_out"]])
assert doc["bends"] and all(b["centre"] is not None for b in doc["bends"] if b["computed"])
# Every element is hung on a point line by its number and that line's point.
lines = {l["number"]: l for l in points}
assert all(lines[e["line"]]["point"] == e["point"] for e in doc["elements"])
EOF
done

# The sample's piping component file as the input, read as Import > PCF
# file reads it.
menus pcf "E N" tnf
mkdir -p "$work/convert_pcf"
cp "$work/convert_tnf/c/pump.pcf" "$work/convert_pcf/pump.pcf"
convert convert_pcf pump.pcf pump.tnf pump2.dbs
expect_status 0
expect_no_errors
same_file "$work/menu_pcf_tnf/pump.tnf" "$work/convert_pcf/pump.tnf"
[ -s "$work/convert_pcf/pump2.dbs" ] || fail "no model written from the PCF file"

# The element and line counts of the neutral sample, from its own records.
"$py" - "$sample_tnf" "$work/convert_tnf/c/pump.json" <<'EOF' || fail "pump.json does not list the sample's lines"
import json, sys
records = [line.split()[0].upper() for line in open(sys.argv[1]) if line.strip()]
doc = json.load(open(sys.argv[2]))
assert len(doc["lines"]) == sum(r in ("FROM", "TO", "COMMENT") for r in records), len(doc["lines"])
assert len(doc["runs"]) == records.count("FROM")
EOF

# --size: the picture and the drawing at that size; --view: the preset the
# graphic command's View menu shows.
mkdir -p "$work/sized"
cp "$sample_dbs" "$work/sized/pump.dbs"
convert sized --size 800x600 pump.dbs big.png big.svg
expect_status 0
[ "$("$py" "$src/tests/support/png_near.py" "$work/sized/big.png")" = "800 600" ] || fail "the picture is not 800 x 600"
grep -q 'width="800" height="600"' "$work/sized/big.svg" || fail "the drawing is not 800 x 600"
# The size is the picture's and the drawing's only: the plot stays the menus'.
convert sized --size 800x600 pump.dbs sized.hp
same_bytes "$work/menu_dbs_hp/pump.hp" "$work/sized/sized.hp" "--size changed the plot"
menus dbs "G V X Esc" view_x
mkdir -p "$work/view"
cp "$sample_dbs" "$work/view/pump.dbs"
convert view --view=x pump.dbs x.png
expect_status 0
same_file "$work/menu_dbs_view_x/screen.png" "$work/view/x.png"
menus dbs "G V X H Esc" view_x_plot
convert view --view x pump.dbs x.hp
same_file "$work/menu_dbs_view_x_plot/pump.hp" "$work/view/x.hp"
convert view --view iso pump.dbs iso.png
cmp -s "$work/view/iso.png" "$work/view/x.png" && fail "--view iso drew the X view"
# --names and --dimensions: every text of the drawing and of the plot lies
# inside its frame, in every view, for the sample, the rack model and a run
# along the edges of its drawing whose dimensions the screen's fit leaves
# outside; hp2xx, when installed, understands every record of each plot.
mkdir -p "$work/texts"
cp "$sample_dbs" "$work/texts/pump.dbs"
cp "$src/tests/e2e/rack.tnf" "$work/texts/rack.tnf"
printf '%s\n' "UNIT      English" "FROM      1  0  0  0" "TO        2  *  100" "TO        3  3" \
    "TO        4  *  *  -3" "TO        5  40" "TO        6  100" >"$work/texts/edge.tnf"
for view in iso x y z; do
    for input in pump.dbs rack.tnf edge.tnf; do
        name=${input%.*}_$view
        convert texts --view $view --names --dimensions "$input" "$name.svg" "$name.hp"
        expect_status 0
        for file in "$name.svg" "$name.hp"; do
            "$py" "$src/tests/support/texts_inside.py" "$work/texts/$file" >"$work/texts/inside.out" ||
                fail "$file: $(cat "$work/texts/inside.out")"
        done
        if command -v hp2xx >/dev/null 2>&1; then
            (cd "$work/texts" && hp2xx -m png -c 12345671 -W 10000 -H 7200 -x 0 -X 10000 -y 0 -Y 7200 -t -d 75 \
                -f "$name.png" "$name.hp" >hp2xx.out 2>&1) || fail "hp2xx refused $name.hp: $(cat "$work/texts/hp2xx.out")"
            grep -q "HPGL command(s) ignored: 0" "$work/texts/hp2xx.out" || fail "hp2xx ignored commands of $name.hp"
        fi
    done
done
grep -q 'LB40' "$work/texts/edge_x.hp" || fail "the plot has no dimension texts"

# The view is the drawings' only: the model's files written after a drawing
# in another view hold the model as it was read.
for case in own_view other_view; do
    mkdir -p "$work/$case"
    cp "$sample_dbs" "$work/$case/pump.dbs"
done
convert own_view pump.dbs m.dbs m.json m.tnf m.dxf m.glb
convert other_view --view z pump.dbs m.svg m.dbs m.json m.tnf m.dxf m.glb
expect_status 0
for ext in dbs json tnf dxf glb; do
    same_file "$work/own_view/m.$ext" "$work/other_view/m.$ext"
done

# Usage errors: status 2, a message, nothing written.
usage() {
    local case=$1 message=$2
    shift 2
    mkdir -p "$work/$case"
    cp "$sample_dbs" "$work/$case/pump.dbs"
    convert "$case" "$@"
    expect_status 2
    expect_err_has "$message"
    expect_err_has "usage: ravo"
    # The error, the two forms of the command and the pointer to --help.
    [ "$(wc -l < "$work/$case/err")" -le 4 ] || fail "$case: usage error buried in $(wc -l < "$work/$case/err") lines"
    [ "$(ls "$work/$case")" = "$(printf 'err\nout\npump.dbs\nstatus')" ] || fail "files written: $(ls "$work/$case")"
}
usage unknown_output "out.pdf: not a file ravo writes" pump.dbs out.pdf
usage unknown_input "pump.txt: not a file ravo reads" pump.txt out.svg
usage output_as_input "pump.svg: not a file ravo reads" pump.svg out.dbs
usage missing_folder "nowhere/out.svg: no such folder nowhere" pump.dbs nowhere/out.svg
usage twice "./out.svg: given twice" pump.dbs out.svg ./out.svg
usage input_is_output "PUMP.DBS: the input cannot be an output" pump.dbs out.svg PUMP.DBS
usage no_output "no output file given" pump.dbs
usage bad_view "--view top: not iso, x, y or z" --view top pump.dbs out.png
usage bad_size "--size 10x10: not WIDTHxHEIGHT" --size 10x10 pump.dbs out.png
usage unknown_option "unknown option --fast" --fast pump.dbs out.png
mkdir -p "$work/not_first"
(cd "$work/not_first" && "$ravo" pump --convert pump.dbs out.svg >out 2>err; echo $? >status)
cur=not_first
expect_status 2
expect_err_has "--convert must come first"

# An input that cannot be read is no usage error: status 1, its reason, no
# usage text, nothing written.
unreadable() {
    local case=$1 input=$2 reason=$3
    convert "$case" "$input" out.svg
    expect_status 1
    expect_line_in err "ravo: cannot read $input: $reason"
    [ "$(cat "$work/$case/err" | wc -l)" = 1 ] || fail "more than the reason: $(cat "$work/$case/err")"
    [ -e "$work/$case/out.svg" ] && fail "an output written"
}
unreadable missing_input ghost.tnf "no such file"
mkdir -p "$work/folder_input/in.tnf"
unreadable folder_input in.tnf "is a folder"
mkdir -p "$work/fifo_input" && mkfifo "$work/fifo_input/in.tnf"
unreadable fifo_input in.tnf "not a regular file"

# A damaged database: the message the menus give, on standard error with
# the file's name; status 1 and nothing written.
mkdir -p "$work/menu_short" "$work/short"
head -c 2000 "$sample_dbs" >"$work/menu_short/short.dbs"
cp "$work/menu_short/short.dbs" "$work/short/short.dbs"
run menu_short "F R Enter Q"
menu_text=$(sed -n 's/^ravo: error: //p' "$work/menu_short/err" | head -1)
[ -n "$menu_text" ] || fail "the menus gave no error for a short database"
convert short short.dbs out.svg out.json
expect_status 1
expect_line_in err "ravo: short.dbs: $menu_text"
[ -e "$work/short/out.svg" ] || [ -e "$work/short/out.json" ] && fail "outputs written from a damaged database"

# Row numbers stored in rows that name no row (the sample's first bend with
# its radius row and near node, its first line with a pipe section and a
# material, those two) are passed over as missing rows: the model converts
# without a box, as the same model does with none stored there.
mkdir -p "$work/bad_refs" "$work/no_refs"
"$py" - "$sample_dbs" "$work/bad_refs/in.dbs" "$work/no_refs/in.dbs" <<'EOF' || fail "no rows to damage in the sample"
import struct, sys
image = bytearray(open(sys.argv[1], "rb").read())
def row(n): return 3840 + (n - 1) * 80
lines = struct.unpack_from("<h", image, 1024)[0]
rows = [n for n in struct.unpack_from("<%dh" % lines, image, 1024 + 56) if n > 0]
bend = next(row(n) for n in rows if image[row(n)] == 2)
piped = next(row(n) for n in rows if image[row(n)] in (1, 2) and image[row(n) + 64] & 3 == 3)
for target, numbers in ((sys.argv[2], (30000, -3, 30000, 9999)), (sys.argv[3], (0, 0, 0, 0))):
    for at, number in zip((bend + 72, bend + 68, piped + 52, piped + 56), numbers):
        struct.pack_into("<h", image, at, number)
    open(target, "wb").write(image)
EOF
for case in bad_refs no_refs; do
    convert $case in.dbs out.tnf out.json
    expect_status 0
    expect_no_errors
done
same_bytes "$work/no_refs/out.tnf" "$work/bad_refs/out.tnf" "the neutral file differs where rows are missing"
same_bytes "$work/no_refs/out.json" "$work/bad_refs/out.json" "the model document differs where rows are missing"

# A Sketchmod file cut short: the import's message, as the menus give it.
mkdir -p "$work/menu_short_ekm" "$work/short_ekm"
head -c 300 "$work/ekm_source/pump.ekm" >"$work/menu_short_ekm/cut.ekm"
cp "$work/menu_short_ekm/cut.ekm" "$work/short_ekm/cut.ekm"
run menu_short_ekm "I S Enter Esc Q"
menu_text=$(sed -n 's/^ravo: error: //p' "$work/menu_short_ekm/err" | head -1)
[ -n "$menu_text" ] || fail "the menus gave no error for a cut Sketchmod file"
convert short_ekm cut.ekm out.dbs
expect_status 1
expect_line_in err "ravo: cut.ekm: $menu_text"
[ -e "$work/short_ekm/out.dbs" ] && fail "a model written from a cut Sketchmod file"

# The usage text shows the conversion with an example.
"$ravo" --help | grep -q -- "--convert .*INPUT OUTPUT" || fail "--help does not show --convert"
"$ravo" --help | grep -q -- "example: ravo --convert" || fail "--help shows no example"

# A neutral file with an unknown record holding a control character: the
# import's message, escaped; status 1, nothing written.
mkdir -p "$work/bad_tnf"
{ cat "$sample_tnf"; printf 'BOGUS\033[2J  1\r\n'; } >"$work/bad_tnf/bad.tnf"
convert bad_tnf bad.tnf out.dbs
expect_status 1
expect_err_has "ravo: bad.tnf: "
expect_err_has 'BOGUS\x1B[2J'
[ -e "$work/bad_tnf/out.dbs" ] && fail "a model written from a faulty neutral file"

# A piping component file whose pipe lacks an end: the line named, status
# 1, nothing written.
mkdir -p "$work/bad_pcf"
printf 'ISOGEN-FILES ISOGEN.FLS\nPIPE\n    END-POINT 0 0 0 6\n' >"$work/bad_pcf/bad.pcf"
convert bad_pcf bad.pcf out.dbs
expect_status 1
expect_line_in err "ravo: bad.pcf: $(msg 15605) 2: PIPE END-POINT"
[ -e "$work/bad_pcf/out.dbs" ] && fail "a model written from a faulty PCF file"

# A warning only (a comment cut at 253 characters) is shown, and the model
# is converted: status 0.
mkdir -p "$work/cut_tnf"
{ cat "$sample_tnf"; printf 'COMMENT   %0300d\r\n' 0; } >"$work/cut_tnf/cut.tnf"
convert cut_tnf cut.tnf out.dbs
expect_status 0
expect_err_has "ravo: cut.tnf: $(msg 15010) 53"
[ -s "$work/cut_tnf/out.dbs" ] || fail "no model written after a warning"

# An error hidden behind five warnings (lines cut at 253 characters) is
# counted as an error and fails the conversion; so do random bytes.
mkdir -p "$work/hidden_error" "$work/random_tnf"
{ cat "$sample_tnf"; for i in 1 2 3 4 5; do printf 'COMMENT   %0300d\r\n' "$i"; done
  printf 'BOGUS 1\r\n'; } >"$work/hidden_error/bad.tnf"
convert hidden_error bad.tnf out.dbs
expect_status 1
expect_line_in err "ravo: bad.tnf: $(msg 1111) bad.tnf: $(msg 1112) 1, $(msg 1113) 0"
[ -e "$work/hidden_error/out.dbs" ] && fail "a model written past a hidden error"
"$py" -c "import random, sys; random.seed(21); sys.stdout.buffer.write(random.randbytes(20000))" \
    >"$work/random_tnf/random.tnf"
convert random_tnf random.tnf out.dbs
expect_status 1
[ -e "$work/random_tnf/out.dbs" ] && fail "a model written from random bytes"

# Under a file-size limit an output too long for it fails with a message
# (not the signal), leaving no hidden file; the others are written.
mkdir -p "$work/size_limit"
printf 'FROM 1\r\nTO 2 1\r\n' >"$work/size_limit/small.tnf"
(cd "$work/size_limit" && ulimit -f 2 && "$ravo" --convert small.tnf out.dbs out.tnf >out 2>err; echo $? >status)
cur=size_limit
expect_status 1
expect_err_has "ravo: out.dbs: "
[ -s "$work/size_limit/out.tnf" ] || fail "the output within the limit was not written"
[ -e "$work/size_limit/out.dbs" ] && fail "a cut model was left"
[ -z "$(cd "$work/size_limit" && ls -A | grep '^\.')" ] || fail "hidden files left: $(ls -A "$work/size_limit")"

# An output that cannot be made (a folder holds its name) fails alone: the
# others are written, status 1.
mkdir -p "$work/one_fails/pump.svg" "$work/one_fails/pump.png"
cp "$sample_dbs" "$work/one_fails/in.dbs"
convert one_fails in.dbs pump.svg pump.json pump.png pump.hp
expect_status 1
expect_line_in err "ravo: pump.svg: $(msg 15500) pump.svg (is a folder)"
expect_line_in err "ravo: pump.png: $(msg 15504) pump.png (is a folder)"
[ -s "$work/one_fails/pump.json" ] && [ -s "$work/one_fails/pump.hp" ] || fail "the other outputs were not written"
[ -d "$work/one_fails/pump.svg" ] || fail "the folder was replaced"

finish
