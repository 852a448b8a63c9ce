#!/bin/bash
# ravo in a real terminal: an 80 x 25 tmux session shows the title screen and
# the main menu, the arrows walk every pulldown, a full repaint looks as the
# screen drawn change by change, Quit signs off in the shell, and Ctrl-C
# inside a pulldown gives the terminal back as it was. At 80 x 24 menus,
# boxes, forms and the key bar all show. Ctrl-Z with fg, signals from
# outside, a redirected standard output, a terminal without a screen, mouse
# clicks and the command shell behave as a user expects.
# usage: shell_tmux.sh RAVO_BINARY SOURCE_DIR
set -u
ravo=$(realpath "$1")
src=$2
export LC_ALL=C.UTF-8
work=$(mktemp -d)
tmux_cmd=(timeout 10 tmux -L "ravo-e2e-$$" -f /dev/null)
cleanup() {
    "${tmux_cmd[@]}" kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
step=start

# The first failure ends the test, showing the pane as it was.
fail() {
    echo "FAIL [$step]: $*"
    pane
    exit 1
}

msg() { awk -F'\t' -v n="$1" '$1 == n { print $2 }' "$src"/data/msg/*.txt; }

pane() { "${tmux_cmd[@]}" capture-pane -p -t ui; }
pane_rows() { pane | sed -n "$(($1 + 1)),$(($2 + 1))p"; }  # rows FIRST..LAST, from 0
pane_flag() { "${tmux_cmd[@]}" display-message -p -t ui "#{$1}"; }
keys() { "${tmux_cmd[@]}" send-keys -t ui "$@"; }

# The pane's cells as the eye sees them: each character with its colours
# and blinking, a blank with its background only; blanks at the end of a row
# are left out, as tmux shows them only when they were written.
looks() {
    "${tmux_cmd[@]}" capture-pane -e -p -t ui | awk '
        BEGIN { esc = sprintf("%c", 27) }
        {
            out = ""; s = $0
            while (s != "") {
                if (substr(s, 1, 2) == esc "[") {
                    end = index(s, "m"); n = split(substr(s, 3, end - 3), p, ";"); s = substr(s, end + 1)
                    if (n == 0) { fg = ""; bg = ""; bl = "" }
                    for (i = 1; i <= n; i++) {
                        v = p[i] + 0
                        if (v == 0) { fg = ""; bg = ""; bl = "" }
                        else if (v == 5) bl = "*"
                        else if (v == 25) bl = ""
                        else if (v == 39) fg = ""
                        else if (v == 49) bg = ""
                        else if (v == 38 || v == 48) {
                            c = p[i + 2] ";" p[i + 3] ";" p[i + 4]; i += 4
                            if (v == 38) fg = c; else bg = c
                        }
                        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v
                        else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v
                    }
                } else {
                    ch = substr(s, 1, 1); s = substr(s, 2)
                    out = out (ch == " " ? "[" bg "]" : "[" fg "/" bg bl "]" ch)
                }
            }
            sub(/(\[[0-9;]*\])+$/, "", out)  # tmux leaves out some blanks at the end
            print out
        }'
}

# wait_for TEXT: until the pane shows TEXT, at most 10 seconds.
wait_for() {
    local i
    for i in $(seq 1000); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.01
    done
    fail "the pane never showed '$1':"
}

# wait_gone TEXT: until the pane no longer shows TEXT, at most 10 seconds.
wait_gone() {
    local i
    for i in $(seq 1000); do
        pane | grep -qF -- "$1" || return 0
        sleep 0.01
    done
    fail "the pane still shows '$1':"
}

# wait_count N TEXT: until the pane shows TEXT on N lines, at most 10 seconds.
wait_count() {
    local i
    for i in $(seq 1000); do
        [ "$(pane | grep -cF -- "$2")" -ge "$1" ] && return 0
        sleep 0.01
    done
    fail "the pane never showed '$2' $1 times:"
}

# repaints_the_same: a resize repaints the whole page, which must look as the
# cells drawn change by change did.
repaints_the_same() {
    local i before
    before=$(looks)
    "${tmux_cmd[@]}" resize-window -t ui -x 81 -y 26
    "${tmux_cmd[@]}" resize-window -t ui -x 80 -y 25
    for i in $(seq 500); do
        [ "$(looks)" = "$before" ] && [ "$(pane_flag window_width)" = 80 ] && return 0
        sleep 0.01
    done
    diff <(echo "$before") <(looks) | head -20
    fail "the repainted pane differs from the one drawn change by change:"
}

# pulldown ITEM_MESSAGE...: waits until the pulldown rows (3 to 7) show the
# texts of these items and row 1 the description of the first (its current
# item, as no pulldown item is moved here), at most 5 seconds.
pulldown() {
    local i n rows ok
    for i in $(seq 500); do
        rows=$(pane_rows 3 7)
        ok=1
        for n in "$@"; do
            [[ $rows == *"$(msg "$n")"* ]] || ok=0
        done
        [[ $(pane_rows 1 1) == *"$(msg $(($1 + 1)))"* ]] || ok=0
        [ $ok = 1 ] && return 0
        sleep 0.01
    done
    fail "pulldown rows do not show items $*:"
}

modes="stty -a | tr ' ;' '\n\n' | grep -x -e -icanon -e icanon -e -echo -e echo"

# start [ROWS [COMMAND]]: a new session of 80 x ROWS (25) running COMMAND
# (ravo) in the work folder after a line of old output; when it ends the
# shell prints its status and the terminal's line modes.
start() {
    local rows=${1:-25} command=${2:-"'$ravo'"}
    "${tmux_cmd[@]}" kill-session -t ui 2>/dev/null
    "${tmux_cmd[@]}" new-session -d -s ui -x 80 -y "$rows" \
        "cd '$work' && echo OLD-OUTPUT && $command; echo EXITED \$?; echo MODES: \$($modes); sleep 60"
}

# restored: the terminal is back as it was before ravo took it.
restored() {
    wait_for "MODES: icanon echo"
    [ "$(pane_flag alternate_on)" = 0 ] || fail "still on the alternate screen"
    [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is hidden"
    [ "$(pane_flag mouse_any_flag)" = 0 ] || fail "mouse reports are still on"
    pane | grep -qF "$(msg 12302)" && fail "the title screen is still showing"
}

# ended: ravo has left, signed off in the shell, and given the terminal back.
ended() {
    wait_for "EXITED 0"
    wait_for "Flexaris Version 4.40 - end of session"
    restored
}

# pane_row_has ROW TEXT: within 5 seconds the pane's row ROW (from 0) shows TEXT.
pane_row_has() {
    local i
    for i in $(seq 500); do
        [[ $(pane_rows "$1" "$1") == *"$2"* ]] && return 0
        sleep 0.01
    done
    fail "row $1 does not show '$2':"
}

# click ROW COLUMN: the left button pressed and released over a cell (from 0).
click() { keys -l $'\e[<0;'"$(($2 + 1));$(($1 + 1))"'M'$'\e[<0;'"$(($2 + 1));$(($1 + 1))"'m'; }

# ravo_pid: the program running in the pane.
ravo_pid() { pgrep -P "$(pane_flag pane_pid)" -x ravo; }

step=title
start
wait_for "$(msg 12302)"
wait_for "---- Your Company Name ----"
pulldown 14100 14102 14104

step=walk
for items in "14106 14108" "14110" "14112 14114" "14116 14118 14120" "14122 14124 14126" \
    "14128" "14100 14102 14104"; do
    keys Right
    # shellcheck disable=SC2086
    pulldown $items
done
keys Left
pulldown 14128
keys Right
pulldown 14100 14102 14104

step=repaint
keys Right Right Right
pulldown 14112 14114
repaints_the_same

step=escape
keys Left Left Left
pulldown 14100 14102 14104
keys Escape
wait_for "$(msg 14130)"
pulldown 14100 14102 14104

step=quit
keys Q
ended

step=ctrl-c
start
wait_for "$(msg 12302)"
keys Right
pulldown 14106 14108
keys C-c
ended

# 80 x 24: the page shows with one row folded away, never a needed one.
step=24-rows
start 24
wait_for "$(msg 12302)"
pulldown 14100 14102 14104
pane_row_has 23 "$(msg 14144)"
pane_row_has 23 "$(msg 1110)"
keys Enter
wait_for "Hit ESC to continue"
pane_row_has 10 "╔"
pane_row_has 15 "╚"
pane_row_has 23 "$(msg 14144)"
keys Escape
pulldown 14100 14102 14104
keys Escape C S
wait_for "Symbol and text sizes"
pane_row_has 1 "Width of the pipe lines"
pane | grep -qF "Dimensions" || fail "the form's last field is missing"
pane | grep -qF "╚═════" || fail "the form's bottom frame is missing"
pane_row_has 23 "$(msg 1290)"
keys Escape
wait_gone "Symbol and text sizes"
keys Escape
wait_for "$(msg 14130)"
keys Q
ended

# Ctrl-Z in a shell with job control, an outside SIGCONT, then fg: raw again,
# no echo, the cursor hidden in the menus. Continued in the background, the
# program stops again as it takes the terminal, and the shell (reporting at
# once with set -b) says so.
step=suspend
start 25 "PS1='sh\$ ' bash --norc --noprofile -i"
wait_for 'sh$'
keys -l "set -b; clear; '$ravo'"
keys Enter
wait_for "$(msg 12302)"
pulldown 14100 14102 14104
keys C-z
wait_for "Stopped"
keys -l "kill -CONT %1"
keys Enter
wait_count 2 "Stopped"
keys -l "fg"
keys Enter
pulldown 14100 14102 14104
[ "$(pane_flag cursor_flag)" = 0 ] || fail "the cursor shows in the menus after fg"
stty -a -F "$(pane_flag pane_tty)" | tr ' ;' '\n\n' | grep -qx -e icanon -e echo && fail "the terminal is in line mode after fg"
keys -l "zz"
keys Escape
wait_for "$(msg 14130)"
pane | grep -qF "zz" && fail "typed keys echo after fg"
keys Q
wait_for "Flexaris Version 4.40 - end of session"
keys -l "$modes"
keys Enter
wait_for "icanon"
pane | grep -qx "icanon" || fail "the shell's terminal is not in line mode"

# Signals that end the program give the terminal back.
for sig in USR1 ALRM PIPE PROF; do
    step=signal-$sig
    start
    wait_for "$(msg 12302)"
    pulldown 14100 14102 14104
    kill -s "$sig" "$(ravo_pid)"
    wait_for "EXITED"
    restored
done

# Standard output into a pipe: the screen still shows and works.
step=redirected
start 25 "'$ravo' | tee out.log"
wait_for "$(msg 12302)"
pulldown 14100 14102 14104
keys Q
ended
grep -qF "end of session" "$work/out.log" || fail "the sign-off did not reach the pipe"

# A terminal that cannot show the screen.
step=dumb
start 25 "TERM=dumb '$ravo'"
wait_for "EXITED 1"
wait_for "TERMINAL ERROR"
pane | grep -qF "$(msg 12302)" && fail "the title screen showed"

# Keys from a file: it says so and runs without a screen.
step=headless
start 25 "'$ravo' < /dev/null"
wait_for "standard input is not a terminal: running without a screen"
wait_for "EXITED 3"

# Clicks: Utility on the bar, Edit in its pulldown, then the second report
# file in the picker, which the viewer shows.
step=click
printf 'FIRST REPORT\n' >"$work/a.rpt"
printf 'SECOND REPORT\n' >"$work/b.rpt"
start
wait_for "$(msg 12302)"
pulldown 14100 14102 14104
click 2 40
pane_row_has 1 "$(msg 14123)"
click 5 42
pane_row_has 2 "a.rpt  b.rpt"
click 2 9
wait_for "SECOND REPORT"
pane | grep -qF "FIRST REPORT" && fail "the first file was shown"
keys Escape
wait_for "$(msg 14130)"
keys Q
ended

# The command shell starts on a cleared screen that says how to come back.
step=system
start 25 "COMSPEC=/bin/sh PS1='child\$ ' '$ravo'"
wait_for "$(msg 12302)"
keys Escape U S
wait_for "child$"
pane_row_has 1 "$(msg 16500)"
pane | grep -qF "OLD-OUTPUT" && fail "the old output shows under the command shell"
keys -l "exit"
keys Enter
wait_for "$(msg 14130)"
keys Q
ended

echo "all steps passed"
