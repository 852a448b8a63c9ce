#!/bin/bash
# Fails when a file under src/ includes a header of a higher floor, or one of
# its own floor in another folder (interchange and tools stay apart), whether
# it names the header in quotes or, with a folder of src/, in angle brackets.
# Usage: include_floors.sh SOURCE_DIR
set -u
src="${1:-.}/src"

# Floors, bottom up. A folder may include headers of its own folder and of
# any lower floor.
declare -A floor=(
    [platform]=0 [values]=0
    [core]=1
    [db]=2
    [engine]=3
    [tui]=4
    [graphics]=5
    [interchange]=6 [tools]=6
    [api]=7 [ravo]=7
    [shell]=8
)
# The library's public header (include/ravo) is the api floor's own.
same_folder() { [ "$1" = "$2" ] || { [ "$1" = api ] && [ "$2" = ravo ]; }; }

failures=0
while IFS= read -r file; do
    from="${file#"$src"/}"
    from="${from%%/*}"
    if [ -z "${floor[$from]+set}" ]; then
        echo "$file: folder $from has no floor"
        failures=$((failures + 1))
        continue
    fi
    while IFS= read -r include; do
        header="${include:1}"
        to="${header%%/*}"
        [ "$to" = "$header" ] && continue  # a header without a folder is not ours
        # <sys/stat.h> is the system's; <core/settings.h> is ours.
        [ "${include:0:1}" = "<" ] && [ ! -d "$src/$to" ] && continue
        same_folder "$from" "$to" && continue
        if [ -z "${floor[$to]+set}" ]; then
            echo "$file: includes $header, whose folder has no floor"
            failures=$((failures + 1))
        elif [ "${floor[$to]}" -ge "${floor[$from]}" ]; then
            echo "$file: includes $header (floor ${floor[$to]}) from floor ${floor[$from]}"
            failures=$((failures + 1))
        fi
    done < <(sed -n -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\("[^"]*\)".*/\1/p' \
                    -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\(<[^>]*\)>.*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$failures" -ne 0 ]; then
    echo "$failures include(s) point up or sideways"
    exit 1
fi
