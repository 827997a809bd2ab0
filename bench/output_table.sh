#!/usr/bin/env bash
# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
# Writes the BMP, WMF and EMF of a table of settings with the given writer
# (pdf417_table_writer, built with the tests) into a folder, so that a change
# can be checked byte for byte against the files of the code before it:
#   output_table.sh WRITER DIR; then diff -r DIR_BEFORE DIR_AFTER
# or against the checksums kept with the tests (tests/data/output_table.sha256).
set -euo pipefail
tool=$1
out=$2
mkdir -p "$out"

# Messages: short, a few hundred bytes of every byte value, the longest that fits.
printf '12' > "$out/m2"
LC_ALL=C awk 'BEGIN { for (i = 0; i < 200; i++) printf "%c", (i * 37 + 11) % 256 }' > "$out/m200"
LC_ALL=C awk 'BEGIN { for (i = 0; i < 1106; i++) printf "%c", (i * 101 + 7) % 256 }' > "$out/m1106"

n=0
run() {  # name, message file, options...
  local name=$1 message=$2
  shift 2
  for format in bmp wmf emf; do
    "$tool" -i "$out/$message" -o "$out/$name.$format" "$@"
    n=$((n + 1))
  done
}

for orientation in 0 90 180 270; do
  for frame in none dashed solid; do
    run "o${orientation}_${frame}" m200 --orientation "$orientation" --frame "$frame"
    run "o${orientation}_${frame}_compact" m200 --orientation "$orientation" --frame "$frame" -c
  done
  run "o${orientation}_default" m2 --orientation "$orientation"
  run "o${orientation}_odd" m2 --orientation "$orientation" -s 501 301 --frame dashed
  run "o${orientation}_big" m1106 --orientation "$orientation" -e 0 --columns 16 -s 6000 4000 --dpi 600
  run "o${orientation}_wide" m1106 --orientation "$orientation" -e 0 --columns 29 -s 1200 700
  run "o${orientation}_clipped" m200 --orientation "$orientation" -s 120 80 --frame solid
done
for dpi in 72 96 120 144 300 600; do
  run "dpi${dpi}" m200 --dpi "$dpi" -s 3000 2000
done
for size in "1 1" "32 5" "33 7" "63 9" "64 64" "65 3" "97 40"; do
  run "size${size/ /x}" m2 -s $size --frame dashed
done
for ec in 0 1 3 5 7; do
  run "ec${ec}" m2 -e "$ec" -s 1400 1400
done
run colors m200 --bar-color '#FF8000' --background-color '#102030'
run inverse m200 --bar-color '#FFFFFF' --background-color '#000000' --frame solid
run grey m200 --bar-color '#7F7F80' --background-color '#808080'
run thin m200 -x 0.01 -r 1
run tall m200 -x 0.05 -r 9 --min-rows 29 --columns 5
rm -f "$out/m2" "$out/m200" "$out/m1106"
echo "$n files in $out"
