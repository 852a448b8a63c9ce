#!/bin/bash
# The Utility menu and tutorial scripts, run headless in a scratch folder:
# the report viewer's screen, printing to a file that stands in for LPT1,
# the command interpreter, and a tutorial panel in a replay file.
# Usage: utility.sh <ravo-binary> <source-dir>
set -u
ravo=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export RAVO_DISPLAY=headless RAVO_TIME="2000-01-02 03:04:05.00"
unset RAVO_LPT1 COMSPEC

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Row r (0-based) of the last screen written.
row() { sed -n "$(($1 + 1))p" screen.txt; }

# Key codes.
U=85 E=69 P=80 S=83 Q=81 ENTER=13 ESC=27 END=335

printf 'first line\r\nab\0cd\n\fPAGE 2\nsecond\n' > report.rpt

# ---- the viewer: main menu U, pulldown E, the picker's one file ---------------------
printf '%s\n' $U $E $ENTER $END | RAVO_SCREEN=screen "$ravo" >out.txt 2>err.txt
status=$?
[ "$status" = 3 ] || fail "viewer run ended with $status (input should end in the viewer)"
[ "$(row 2)" = "first line" ] || fail "viewer row 2: '$(row 2)'"
[ "$(row 3)" = "ab cd" ] || fail "viewer row 3 (NUL shown as a blank): '$(row 3)'"
[ "$(row 4)" = "second" ] || fail "viewer row 4 (form-feed line skipped): '$(row 4)'"
row 5 | grep -q "End of file" || fail "viewer row 5 should be the end marker: '$(row 5)'"
row 24 | grep -q "^Ln 1 " || fail "viewer key line: '$(row 24)'"
grep -q "Unknown switch" err.txt && fail "the sample flexaris.cnf holds a refused line: $(cat err.txt)"

# ---- printing to a file, then Quit ----------------------------------------------------
printf '%s\n' $U $P $ENTER $Q | RAVO_LPT1=lpt1.txt "$ravo" >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || fail "print run ended with $status: $(cat err.txt)"
printf 'first line\nab\0cd\n\fPAGE 2\nsecond\n' > expected.txt
cmp -s lpt1.txt expected.txt || fail "printed file differs: $(od -c lpt1.txt | head -5)"

# ---- the command interpreter ----------------------------------------------------------
printf '#!/bin/sh\necho "interpreter ran" > ran.txt\n' > interpreter.sh
chmod +x interpreter.sh
printf '%s\n' $U $S $Q | COMSPEC="$work/interpreter.sh" "$ravo" >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || fail "system run ended with $status: $(cat err.txt)"
[ "$(cat ran.txt 2>/dev/null)" = "interpreter ran" ] || fail "COMSPEC was not run"

# ---- a tutorial: panel, text, wait (input ends there) ----------------------------------
printf 'wopen 2\natsay 1 Welcome to the tutorial\nwait\n' > tutor.key
: | RAVO_SCREEN=screen "$ravo" -rtutor.key >out.txt 2>err.txt
status=$?
[ "$status" = 3 ] || fail "tutorial run ended with $status"
[[ "$(row 22)" == "│ Welcome to the tutorial "*"│" ]] || fail "panel text row 22: '$(row 22)'"
[[ "$(row 21)" == "┌──"*"──┐" ]] || fail "panel frame row 21: '$(row 21)'"
[[ "$(row 24)" == "└──"*"─ Press Enter"*"─┘" ]] || fail "panel wait row 24: '$(row 24)'"

# ---- Escape in the tutorial's wait leaves through Quit ---------------------------------
printf '%s\n' $ESC | "$ravo" -rtutor.key >out.txt 2>err.txt
status=$?
[ "$status" = 0 ] || fail "Escape in a wait should quit with 0, ended with $status"
grep -q "end of session" out.txt || fail "no sign-off after the tutorial's Escape"

[ "$failures" = 0 ] && echo "utility e2e: all checks passed"
exit $((failures > 0))
