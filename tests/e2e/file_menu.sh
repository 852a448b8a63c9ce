#!/bin/bash
# Headless runs of the File menu: Save under a new name, a refused name, an
# existing name answered N and Y; Retrieve through the picker, by a typed
# name with its extension, and of a model that does not exist.
# usage: file_menu.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"

# poke FILE OFFSET BYTES: writes printf-escaped bytes into FILE at OFFSET.
poke() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# A model database of two point lines in one data block: A1 (FROM) and A2,
# ten units along X from it.
make_model() {
    local f=$1
    head -c $((3840 + 1280)) /dev/zero >"$f"
    poke "$f" 310 '\001\000\001\000'        # English units, both tables
    poke "$f" 606 '\020\000\001\000'        # 16 rows in 1 block
    poke "$f" 1024 '\002\000\001\000'       # 2 lines, the first shown is 1
    poke "$f" $((1024 + 56)) '\001\000\002\000'  # lines 1 and 2: rows 1 and 2
    poke "$f" 3840 '\001\000\001\000FA1\000'
    poke "$f" $((3840 + 13)) '0\000'
    poke "$f" 3920 '\001\000\002\000 A2\000'
    poke "$f" $((3920 + 13)) '10\000'
}

sign_off="Flexaris Version 4.40 - end of session"

# Save: the prompt holds the (blank) model name; the typed name is written.
run save_new "F Enter $(chars first) Enter Q"
expect_status 0
expect_no_errors
[ -f "$work/$cur/first.dbs" ] || fail "first.dbs not written"
[ "$(od -A n -c -j 10 -N 9 "$work/$cur/first.dbs" 2>/dev/null | tr -s ' ')" = " f i r s t \0" ] ||
    fail "base name not stored"

# A name with a point is refused and the field is edited again.
run save_point "F Enter $(chars a.b) Enter Esc Esc Q"
expect_status 0
expect_err_has "ravo: error: $(msg 1260)"
ls "$work/$cur"/*.dbs >/dev/null 2>&1 && fail "a model file was written"

# An existing name asks first: N keeps the file, Y replaces it.
mkdir -p "$work/save_keep" "$work/save_replace"
echo "old contents" >"$work/save_keep/plant.dbs"
echo "old contents" >"$work/save_replace/plant.dbs"
run save_keep "F Enter $(chars plant) Enter n Q"
expect_status 0
[ "$(cat "$work/$cur/plant.dbs")" = "old contents" ] || fail "plant.dbs was replaced"
run save_replace "F Enter $(chars plant) Enter y Q"
expect_status 0
[ "$(stat -c %s "$work/$cur/plant.dbs")" = 3804 ] || fail "plant.dbs not replaced by the empty model"

# Retrieve through the picker: only .dbs names are offered; the listing
# shows the model afterwards (its header row is the main menu's blank row).
mkdir -p "$work/retrieve_pick"
make_model "$work/retrieve_pick/plant.dbs"
echo "text" >"$work/retrieve_pick/notes.txt"
run retrieve_pick "F R Enter Q"
expect_status 0
expect_no_errors
at 4 0 "1  │F│A1   │0       │"
at 5 0 "2  │ │A2   │10      │"
at 6 0 "3  │ │     │"
at 23 0 "▀▀▀▀▀▀▀▀"

# The picker's rows while it waits for the choice.
mkdir -p "$work/retrieve_menu"
make_model "$work/retrieve_menu/plant.dbs"
echo "text" >"$work/retrieve_menu/notes.txt"
run retrieve_menu "F R"
expect_status 3
at 0 0 "$(msg 11600)"
at 2 0 "plant.dbs  $(msg 11601)"

# A typed name with its extension is cut before the point.
mkdir -p "$work/retrieve_typed"
make_model "$work/retrieve_typed/plant.dbs"
run retrieve_typed "F R o $(chars plant.dbs) Enter Q"
expect_status 0
expect_no_errors
at 4 0 "1  │F│A1"

# Folders may hold points: a typed name is cut at the first point of its
# file name only, so x.d/m and ../tr/trunc open the models they name.
mkdir -p "$work/retrieve_dotted/x.d" "$work/tr" "$work/retrieve_up"
make_model "$work/retrieve_dotted/x.d/m.dbs"
run retrieve_dotted "F R $(chars x.d/m) Enter Q"
expect_status 0
expect_no_errors
at 4 0 "1  │F│A1"
make_model "$work/tr/trunc.dbs"
run retrieve_up "F R $(chars ../tr/trunc) Enter Q"
expect_status 0
expect_no_errors
at 4 0 "1  │F│A1"

# A path longer than 20 characters is typed whole.
long=$work/retrieve_long/models/of/plant-2
mkdir -p "$long"
make_model "$long/plant.dbs"
run retrieve_long "F R $(chars "$long/plant") Enter Q"
expect_status 0
expect_no_errors
at 4 0 "1  │F│A1"

# A model opened from folders with a blank, a point or many characters is
# saved back where it came from, under the name Save proposes.
n=0
for folder in "a b" "../up.d/in" "$work/long/folders/of/plant-2/models"; do
    n=$((n + 1))
    case=save_back_$n
    mkdir -p "$work/$case"
    (cd "$work/$case" && mkdir -p "$folder" && make_model "$folder/pump.dbs")
    run "$case" "F Enter Enter y Q" "$folder/pump"
    expect_status 0
    expect_no_errors
    [ "$(cd "$work/$case" && stat -c %s "$folder/pump.dbs")" = 5120 ] || fail "$folder/pump.dbs not saved back"
done

# An import shows the model it made from its first line, not the screen
# from before it (here the title screen).
for kind in N S; do
    mkdir -p "$work/import_$kind"
    cp "$src/examples/pump.tnf" "$work/import_$kind/"
    [ $kind = S ] && (cd "$work/import_$kind" && "$ravo" --convert pump.tnf pump.ekm >/dev/null 2>&1 && rm pump.tnf)
    run "import_$kind" "I $kind Enter Q"
    expect_status 0
    at 4 0 "1  │"
    grep -qF "$(msg 12302)" "$work/$cur/screen.txt" && fail "the title screen is still shown"
done

# File names are UTF-8: Save proposes pümp as it is, the picker shows
# pümp.dbs, and the neutral export and the model document take the name.
mkdir -p "$work/utf8_name"
make_model "$work/utf8_name/pümp.dbs"
run utf8_name "F Enter" pümp
grep -qF "$(msg 11212)pümp" "$work/$cur/screen.txt" || fail "Save does not propose pümp: $(sed -n 3p "$work/$cur/screen.txt")"
run utf8_name "F R" pümp
grep -qF "pümp.dbs" "$work/$cur/screen.txt" || fail "the picker does not show pümp.dbs"
run utf8_name "E N Q" pümp
[ -s "$work/$cur/pümp.tnf" ] || fail "no pümp.tnf: $(ls "$work/$cur")"
(cd "$work/utf8_name" && "$ravo" --convert pümp.dbs out.json 2>err)
grep -q '"name": *"pümp"' "$work/utf8_name/out.json" || fail "the document does not name pümp: $(grep -m1 name "$work/utf8_name/out.json")"

# A name given with its extension names the model; a model that does not
# exist is said once, on the status line and standard error, and the empty
# model of that name is kept.
mkdir -p "$work/start_extension"
make_model "$work/start_extension/pump.dbs"
run start_extension "F Enter Enter y Q" pump.dbs
expect_status 0
expect_no_errors
[ "$(stat -c %s "$work/$cur/pump.dbs")" = 5120 ] || fail "pump.dbs was not the model opened"
run start_missing "Q" nosuch
expect_status 0
expect_line_in err "ravo: $(msg 12308) nosuch.dbs: $(msg 12309)"
[ "$(grep -c . "$work/$cur/err")" = 1 ] || fail "more than the one line: $(cat "$work/$cur/err")"
grep -qF "$(msg 12308) nosuch.dbs: $(msg 12309)" "$work/$cur/screen.txt" || fail "not shown: $(cat "$work/$cur/screen.txt")"

# A model that does not exist is reported and nothing is loaded.
mkdir -p "$work/retrieve_missing"
make_model "$work/retrieve_missing/plant.dbs"
run retrieve_missing "F R o $(chars ghost) Enter Esc Q"
expect_status 0
expect_err_has "ravo: error: $(msg 1051) ghost.dbs"

finish
