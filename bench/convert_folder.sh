#!/bin/bash
# A folder of 100 models of the sample's size converted from .dbs to .svg,
# four conversions at a time, as the README's xargs line does it; prints the
# time beside its goal (under 2 s).
# usage: bench/convert_folder.sh BUILD_DIR   (e.g. build-rel)
set -eu
build=$(realpath "${1:-build-rel}")
ravo=$build/ravo
sample=$build/examples/pump.dbs
[ -x "$ravo" ] && [ -f "$sample" ] || { echo "build $build first (ravo and examples/pump.dbs)" >&2; exit 2; }
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
for i in $(seq -w 1 100); do cp "$sample" "$folder/model$i.dbs"; done
cd "$folder"
start=$(date +%s.%N)
printf '%s\n' *.dbs | sed 's/\.dbs$//' | xargs -P 4 -I{} "$ravo" --convert {}.dbs {}.svg
end=$(date +%s.%N)
written=$(ls ./*.svg | wc -l)
echo "100 models .dbs to .svg with xargs -P 4: $(awk "BEGIN { printf \"%.2f\", $end - $start }") s for $written drawings (goal: under 2 s)"
