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

# A model that does not exist is reported and nothing is loaded.
mkdir -p "$work/retrieve_missing"
make_model "$work/retrieve_missing/plant.dbs"
run retrieve_missing "F R o $(chars ghost) Enter Esc Q"
expect_status 0
expect_err_has "ravo: error: $(msg 1051) ghost.dbs"

finish
