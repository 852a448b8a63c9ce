# Helpers for end-to-end scripts that run ravo headless, one case at a time.
# Source it after setting ravo (the binary) and src (the source tree):
#
#   run CASE "KEYS" [ARG...]   runs ravo in a folder of its own ($work/CASE) with
#                              the keys on standard input; leaves out, err,
#                              status and screen.txt (the screen at the last key
#                              wait) there; $program, when set, is run instead
#   at ROW COLUMN TEXT         the case's last screen shows TEXT there
#   expect_status N, expect_file NAME CONTENT, expect_line_in FILE LINE,
#   expect_err_has TEXT, expect_no_errors
#   msg N                      the text of message N in the message sources
#   finish                     reports and gives the script's exit status

export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cur=""

fail() {
    echo "FAIL [$cur]: $*"
    failures=$((failures + 1))
}

msg() { awk -F'\t' -v n="$1" '$1 == n { print $2 }' "$src"/data/msg/*.txt; }

# The code of a named key (Escape, Enter, Up, F1, ...) as the program's key
# code header defines it.
key_code() {
    sed -n "s/^ *constexpr int $1 = \([0-9]*\);.*/\1/p" "$src"/src/platform/keycodes.h
}

# A key script, one decimal key code a line, from key names and characters.
keys() {
    local k code
    for k in "$@"; do
        case $k in
            Esc) key_code Escape ;;
            ?) printf '%d\n' "'$k" ;;
            *)
                code=$(key_code "$k")
                [ -n "$code" ] || { echo "unknown key $k" >&2; exit 2; }
                echo "$code"
                ;;
        esac
    done
}

# What a program that loads the build's libraries without being built with
# its sanitizers (the Python interpreter, an outside program) must preload:
# the sanitizers' runtimes; nothing for an ordinary build.
outside_preload() {
    local cache compiler
    cache=$(dirname "$ravo")/CMakeCache.txt
    grep -q '^RAVO_SANITIZE:BOOL=ON' "$cache" || return 0
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
    echo "$("$compiler" -print-file-name=libasan.so) $("$compiler" -print-file-name=libubsan.so)"
}

# The characters of a word as separate keys.
chars() { echo "$1" | sed 's/./& /g'; }

run() {
    cur=$1
    local key_names=$2
    shift 2
    local dir=$work/$cur
    mkdir -p "$dir"
    # shellcheck disable=SC2086
    (cd "$dir" && keys $key_names |
        RAVO_DISPLAY=headless RAVO_SCREEN=screen RAVO_TIME='2026-05-06 07:08:09.10' \
            timeout 30 "${program:-$ravo}" "$@" >out 2>err
     echo $? >status)
}

at() {
    local line
    line=$(sed -n "$(($1 + 1))p" "$work/$cur/screen.txt")
    [ "${line:$2:${#3}}" = "$3" ] || fail "row $1 column $2: expected '$3' in '$line'"
}

expect_status() {
    local got
    got=$(cat "$work/$cur/status")
    [ "$got" = "$1" ] || fail "exit status $got, expected $1; stderr: $(cat "$work/$cur/err")"
}

expect_file() {
    [ "$(cat "$work/$cur/$1")" = "$2" ] || fail "$1 is '$(cat "$work/$cur/$1")', expected '$2'"
}

# Exactly one such line.
expect_line_in() {
    local n
    n=$(grep -cxF -- "$2" "$work/$cur/$1")
    [ "$n" = 1 ] || fail "$1 holds '$2' $n times: $(cat "$work/$cur/$1")"
}

expect_err_has() {
    grep -qF -- "$1" "$work/$cur/err" || fail "stderr lacks '$1': $(cat "$work/$cur/err")"
}

expect_no_errors() {
    [ -s "$work/$cur/err" ] && fail "unexpected stderr: $(cat "$work/$cur/err")"
}

finish() {
    [ "$failures" = 0 ] && echo "all cases passed"
    [ "$failures" = 0 ]
}
