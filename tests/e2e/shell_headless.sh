#!/bin/bash
# Headless runs of ravo with key scripts: the title screen and the main menu,
# the commands that are not there yet, chaining to the sibling program, a
# missing component library and the end of the scripted input.
# usage: shell_headless.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
# shellcheck source=../support/headless_cases.sh
source "$src/tests/support/headless_cases.sh"

sign_off="Flexaris Version 4.40 - end of session"

# The title screen under the main menu, which opens with the Export pulldown.
run title "Q"
expect_status 0
expect_file out "$sign_off"
expect_file err ""
at 10 33 "Flexaris"
at 11 30 "Version  4.40"
at 12 22 "$(msg 12302)"
at 13 22 "$(msg 12303)"
at 14 22 "$(msg 12304)"
at 16 22 "$(msg 16114)"
at 17 24 "---- Your Company Name ----"
bar=$(sed -n 3p "$work/$cur/screen.txt")
for n in 14130 14132 14134 14136 14138 14140 14142; do
    [[ $bar == *"$(msg $n)"* ]] || fail "menu bar '$bar' lacks '$(msg $n)'"
done
pulldown=$(sed -n 4,8p "$work/$cur/screen.txt")
for n in 14100 14102 14104; do
    [[ $pulldown == *"$(msg $n)"* ]] || fail "Export pulldown lacks '$(msg $n)'"
done

# The company name of the configuration file, centred on row 17.
mkdir -p "$work/company"
printf 'Company Name = Acme Piping Works\n' >"$work/company/flexaris.cnf"
run company "Q"
expect_status 0
at 17 29 "Acme Piping Works"

# Escape leaves the menu, which opens again; it never quits.
run escape "Esc Esc Q"
expect_status 0
expect_file out "$sign_off"

# Each letter of the bar reaches its command, which returns to the menu; the
# graphic command finds no pipe run in the empty model and says so. Spare Escapes back out of
# whatever a command shows and are harmless in the menu. Export and Import
# take the neutral file, as the others are still to come. The Utility keys
# choose the report viewer, as its first item starts a command interpreter.
declare -A command_keys=(
    [E]="E N" [I]="I N" [G]="G" [F]="F Enter" [C]="C Enter" [U]="U E")
for letter in E I G F C U; do
    run "command_$letter" "${command_keys[$letter]} Esc Esc Esc Q"
    expect_status 0
    expect_file out "$sign_off"
    if [ "$letter" = G ]; then
        expect_line_in err "ravo: note: $(msg 12183)"
    elif grep -qF "$(msg 12305)" "$work/$cur/err"; then
        fail "the command was not run"
    fi
done

# The help key shows the page of the highlighted item from the help files.
run help "F1"
expect_status 3
grep -qF " HELP " "$work/$cur/screen.txt" || fail "no help window"
grep -qF "Sorry, no help available." "$work/$cur/screen.txt" && fail "the help files were not opened"

# A switch on the command line goes through the switch interpreter.
run bad_switch "Esc Q" -nosuch
expect_status 0
expect_line_in err "ravo: error: $(msg 12301) - -nosuch"

# Quit starts the sibling program of the program directory in place of
# ravo, with the model name blank-padded to 20 characters as its one
# argument (never through a shell). A kiln in the current directory is
# never run.
installed=$work/installed
mkdir -p "$installed"
cp "$ravo" "$installed/ravo"
for f in ravo.msg flexaris.cnf flexaris.lib flexaris.hlp flexaris.ndx; do
    cp "$(dirname "$ravo")/$f" "$installed/"
done
printf '#!/bin/sh\nprintf "%%s|" "$#" "$@" >kiln.args\nexit 7\n' >"$installed/kiln"
chmod +x "$installed/kiln"
for dir in chain_named chain_unnamed chain_none; do
    mkdir -p "$work/$dir"
    printf '#!/bin/sh\necho planted >planted.ran\n' >"$work/$dir/kiln"
    chmod +x "$work/$dir/kiln"
done
program=$installed/ravo run chain_named "Q" 'p;n $(t)'
expect_status 7
expect_file out ""
expect_file kiln.args "1|p;n \$(t)            |"
# A name longer than 20 characters goes to kiln whole.
long_name=$work/chain_long/models/of/plant-2/pump
mkdir -p "$(dirname "$long_name")"
program=$installed/ravo run chain_long "Q" "$long_name"
expect_status 7
expect_file kiln.args "1|$long_name|"
program=$installed/ravo run chain_unnamed "Q"
expect_status 7
expect_file kiln.args "1|                    |"
[ -e "$work/chain_unnamed/planted.ran" ] && fail "the kiln of the current directory ran"
# Without a sibling in the program directory the program signs off.
run chain_none "Q"
expect_status 0
expect_file out "$sign_off"
[ -e "$work/$cur/planted.ran" ] && fail "the kiln of the current directory ran"

# A model named on the command line is opened when its .dbs file exists: the
# opening stamps the file with the base name and the date. A name given with
# its extension names the same model.
empty_model() {  # no data blocks, English units in both tables (offsets 310 and 312)
    head -c 310 /dev/zero
    printf '\001\000\001\000'
    head -c 3526 /dev/zero
}
for dir in model_named_plant model_named_plant.dbs; do
    mkdir -p "$work/$dir"
    empty_model >"$work/$dir/plant.dbs"
done
for named in plant plant.dbs; do
    run "model_named_$named" "Q" "$named"
    expect_status 0
    expect_no_errors
    [ "$(od -A n -c -j 10 -N 9 "$work/$cur/plant.dbs" | tr -s ' ')" = " p l a n t \0" ] ||
        fail "base name not stamped: $(od -A n -c -j 10 -N 9 "$work/$cur/plant.dbs")"
    [ "$(dd if="$work/$cur/plant.dbs" bs=1 skip=517 count=8 2>/dev/null)" = "05/06/26" ] ||
        fail "date of opening not stamped"
done

# Without the component library the program leaves straight after start-up.
mkdir -p "$work/no_library/bin"
cp "$ravo" "$work/no_library/bin/ravo"
cp "$(dirname "$ravo")/ravo.msg" "$work/no_library/bin/"
program=$work/no_library/bin/ravo run no_library "Esc"
expect_status 0
expect_file out "$sign_off"
expect_line_in err "ravo: error: $(msg 1120)"
grep -qF "$(msg 14130)" "$work/$cur/screen.txt" && fail "the main menu was shown"

# The platform options end the program before any start-up step.
run version "" --version
expect_status 0
expect_file out "ravo (Flexaris) 4.40"
run help_option "" -nosuch --help
expect_status 0
expect_file err ""
[ "$(head -n 1 "$work/$cur/out")" = "usage: ravo [--help] [--version] [model] [-switch ...]" ] ||
    fail "no usage: $(cat "$work/$cur/out")"
run unknown_option "" --frobnicate
expect_status 2
[ "$(head -n 1 "$work/$cur/err")" = "ravo: unknown option --frobnicate" ] || fail "no complaint"

# When the scripted input ends the program leaves as on Ctrl-Break.
run input_end ""
expect_status 3
expect_line_in err "ravo: input ended"
expect_file out "$sign_off"

finish
