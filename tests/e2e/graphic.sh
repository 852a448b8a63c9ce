#!/bin/bash
# Headless runs of the graphic command on the sample model: the drawing and
# its message rows as printed with E, after the orbit, a zoom, the names,
# the axis menu and the whole range; the plot, dimension and symbol keys; Escape back to
# the main menu; input that ends while the graphics screen is shown.
# usage: graphic.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
sample=$(dirname "$ravo")/examples/pump.dbs
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"

# Debian's Python, where the packages of .ci/setup put Pillow.
py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
# pixels PNG X1 Y1 X2 Y2 RRGGBB...: how many pixels of those colours.
pixels() { "$py" "$src/tests/support/png_count.py" "$@"; }
# The drawing area of the 640 x 480 page (inside its outline) and the two
# message rows above it.
area() { pixels "$work/$cur/ravo0001.png" 1 39 638 478 "$@"; }
rows() { pixels "$work/$cur/ravo0001.png" 0 0 639 37 "$@"; }
grey=AAAAAA      # pipes
cyan=00AAAA      # point markers and names
green=00AA00     # the axis triad
blue=0000AA      # the message rows' texts

# graphic CASE "KEYS": the keys after G, then E (print), Escape back and Quit.
graphic() {
    mkdir -p "$work/$1"
    cp "$sample" "$work/$1/pump.dbs"
    run "$1" "G $2 E Esc Q" pump
    expect_status 0
    expect_no_errors
    [ -f "$work/$cur/ravo0001.png" ] || fail "no picture printed"
}

graphic plain ""
plain_pipes=$(area $grey)
[ "$plain_pipes" -gt 1000 ] || fail "only $plain_pipes pipe pixels"
[ "$(rows $blue)" -gt 200 ] || fail "no version and title lines in the message rows"
[ "$(rows $grey)" = 0 ] || fail "pipes drawn over the message rows"
# Back on the main menu with the text screen.
at 2 0 "Export  Import  Graphic"

graphic orbit "V O 4 4 8 + Enter"
[ "$(area $grey)" -gt 500 ] || fail "nothing drawn after the orbit"
[ "$(area $grey)" != "$plain_pipes" ] || fail "the orbit did not turn the view"

graphic zoom "Z Enter 6 6 8 8 Enter"
[ "$(area $grey)" != "$plain_pipes" ] || fail "the zoom did not change the drawing"

graphic names "N"
[ "$(area $cyan)" -gt "$(cd "$work/plain" && pixels ravo0001.png 1 39 638 478 $cyan)" ] ||
    fail "no names drawn"

graphic axis "X T"
# Corner 3 is the top left: the triad's green lies in the left half.
[ "$(pixels "$work/$cur/ravo0001.png" 1 39 319 240 $green)" -gt 20 ] || fail "triad not at the top left"
[ "$(pixels "$work/$cur/ravo0001.png" 320 240 638 478 $green)" = 0 ] || fail "triad still at the bottom right"

graphic whole "Z Enter 6 6 8 8 Enter I"
[ "$(area $grey)" = "$plain_pipes" ] || fail "I did not bring the whole model back"

# The plot, dimensions twice and the Symbols menu leave the drawing as it was.
graphic keys "H D D S V V Esc"
[ -s "$work/$cur/pump.hp" ] || fail "no plot written"
[ "$(area $grey)" = "$plain_pipes" ] || fail "the drawing changed"

# An adapter keyword on the command line chooses the page the model is drawn on.
mkdir -p "$work/hercules"
cp "$sample" "$work/hercules/pump.dbs"
run hercules "G E Esc Q" pump -herc
expect_status 0
[ "$(od -A n -t x1 -j 16 -N 8 "$work/$cur/ravo0001.png" | tr -d ' ')" = 000002d00000015c ] ||
    fail "the picture is not 720 x 348"

# Input that ends on the graphics screen leaves graphics and signs off. The
# screen at the last key wait is the drawing with the graphic menu in the
# message rows, which the text snapshot shows as its first two rows.
ended() {
    mkdir -p "$work/$1"
    cp "$sample" "$work/$1/pump.dbs"
    run "$1" "$2" pump
    expect_status 3
    expect_err_has "ravo: input ended"
    expect_file out "Flexaris Version 4.40 - end of session"
    [ -f "$work/$cur/screen.png" ] || fail "no picture of the graphics screen"
}
shot() { pixels "$work/$cur/screen.png" "$@"; }

ended menu "G"
at 0 0 "$(msg 12165)"
at 1 0 "$(msg 12164)  $(msg 12166)  $(msg 12168)"
[ "$(shot 1 39 638 478 $grey)" -gt 1000 ] || fail "no pipes on the graphics screen"
[ "$(shot 0 0 639 37 $blue)" -gt 200 ] || fail "no menu in the message rows"

ended orbit_frame "G V O 4 6 2"
at 0 0 "$(msg 14806)"
[ "$(shot 1 39 638 478 $grey)" -gt 300 ] || fail "no outline in the orbit"

ended zoom_corner "G Z Enter 6"
at 0 0 "$(msg 14854)"

finish
