#!/bin/bash
# ravo in a real terminal: an 80 x 25 tmux session shows the title screen and
# the main menu, the arrows walk every pulldown, Quit signs off in the shell,
# and Ctrl-C inside a pulldown gives the terminal back as it was.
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

# wait_for TEXT: until the pane shows TEXT, at most 10 seconds.
wait_for() {
    local i
    for i in $(seq 100); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the pane never showed '$1':"
}

# pulldown ITEM_MESSAGE...: waits until the pulldown rows (3 to 7) show the
# texts of these items and row 1 the description of the first (its current
# item, as no pulldown item is moved here), at most 5 seconds.
pulldown() {
    local i n rows ok
    for i in $(seq 50); do
        rows=$(pane_rows 3 7)
        ok=1
        for n in "$@"; do
            [[ $rows == *"$(msg "$n")"* ]] || ok=0
        done
        [[ $(pane_rows 1 1) == *"$(msg $(($1 + 1)))"* ]] || ok=0
        [ $ok = 1 ] && return 0
        sleep 0.1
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

step=escape
keys Escape
sleep 0.5
pulldown 14100 14102 14104
wait_for "$(msg 14130)"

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
