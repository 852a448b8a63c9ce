#!/bin/bash
# Headless runs of the graphic command on the sample model: the plot key
# writes pump.hp (rendered by hp2xx when it is installed, with every command
# understood), and a plot file that cannot be created is reported while the
# screen is still drawn.
# usage: plot.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"
sample=$(dirname "$ravo")/examples/pump.dbs

mkdir -p "$work/plot"
cp "$sample" "$work/plot/pump.dbs"
run plot "G H Esc Q" pump
expect_status 0
expect_no_errors
hp=$work/$cur/pump.hp
[ -s "$hp" ] || fail "pump.hp not written"
[ "$(head -c 10 "$hp")" = "IN;VS10;DT" ] || fail "pump.hp does not start with the plotter set-up"
grep -aq "^LBPump P-101 discharge to cooler E-201" "$hp" || fail "the title is not in the plot"
ls "$work/$cur"/pump.hp.new* >/dev/null 2>&1 && fail "a temporary plot file was left"
if command -v hp2xx >/dev/null 2>&1; then
    (cd "$work/$cur" && hp2xx -m png -c 12345671 -W 10000 -H 7200 -x 0 -X 10000 -y 0 -Y 7200 -t -d 75 \
        -f pump.png pump.hp >hp2xx.out 2>&1) || fail "hp2xx failed"
    grep -q "HPGL command(s) ignored: 0" "$work/$cur/hp2xx.out" || fail "hp2xx ignored commands"
    grep -q "Unexpected event(s):  0" "$work/$cur/hp2xx.out" || fail "hp2xx met unexpected events"
    [ -s "$work/$cur/pump.png" ] || fail "hp2xx wrote no picture"
fi

# A folder named pump.hp: the plot cannot be created; the drawing goes on.
mkdir -p "$work/plot_refused/pump.hp"
cp "$sample" "$work/plot_refused/pump.dbs"
run plot_refused "G H Esc Esc Q" pump
expect_status 0
expect_err_has "ravo: error: $(msg 12200) pump.hp"
[ -d "$work/$cur/pump.hp" ] || fail "the folder was replaced"

finish
