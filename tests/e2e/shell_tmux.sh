#!/bin/bash
# ravo in a real terminal: an 80 x 25 tmux session shows the title screen and
# the main menu, the arrows walk every pulldown, a full repaint looks as the
# screen drawn change by change, Quit signs off in the shell, and Ctrl-C
# inside a pulldown gives the terminal back as it was.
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

# start: a new session running ravo in the work folder; when ravo ends the
# shell prints its status and the terminal's line modes.
start() {
    local modes="stty -a | tr ' ;' '\n\n' | grep -x -e -icanon -e icanon -e -echo -e echo"
    "${tmux_cmd[@]}" kill-session -t ui 2>/dev/null
    "${tmux_cmd[@]}" new-session -d -s ui -x 80 -y 25 \
        "cd '$work' && '$ravo'; echo EXITED \$?; echo MODES: \$($modes); sleep 60"
}

# ended: ravo has left, signed off in the shell, and given the terminal back.
ended() {
    wait_for "EXITED 0"
    wait_for "Flexaris Version 4.40 - end of session"
    wait_for "MODES: icanon echo"
    [ "$(pane_flag alternate_on)" = 0 ] || fail "still on the alternate screen"
    [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is hidden"
    [ "$(pane_flag mouse_any_flag)" = 0 ] || fail "mouse reports are still on"
    pane | grep -qF "$(msg 12302)" && fail "the title screen is still showing"
}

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

echo "all steps passed"
