#!/usr/bin/env bash
# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
# The batch benchmark: COUNT messages of 100 bytes, one a line, to PNG files
# in one folder, by `pdf417 --batch` at -j 1, 2, 4, 8 and every core, and by
# zint's --batch on the same input in the same run, once in one process and
# once in a process a core, each over its share of the lines (zint has no
# threads). Prints the symbols a second, the speed-up, the ratios to zint, and
# the peak memory of a batch of a tenth as many lines, which should be the same.
#   batch_bench.sh TOOL [DIR] [COUNT]    (DIR defaults to /dev/shm, a tmpfs)
set -euo pipefail
tool=$(realpath "$1")
base=${2:-/dev/shm}
count=${3:-100000}
cores=$(nproc)
work=$(mktemp -d "$base/pdf417-batch-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Printable messages, so that both tools read the same lines as they are.
LC_ALL=C awk -v n="$count" 'BEGIN {
  srand(417)
  chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-"
  for (i = 0; i < n; i++) {
    line = ""
    for (j = 0; j < 100; j++) line = line substr(chars, int(rand() * length(chars)) + 1, 1)
    print line
  }
}' > "$work/lines.txt"
head -n $((count / 10)) "$work/lines.txt" > "$work/tenth.txt"

# Runs a command in a fresh output folder; prints "seconds peak_kb".
measure() {
  rm -rf "$work/out" && mkdir "$work/out"
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" > /dev/null 2> "$work/err.txt" || {
    cat "$work/err.txt" >&2
    return 1
  }
  local files
  files=$(find "$work/out" -type f | wc -l)
  [ "$files" -eq "$(wc -l < "${input:-$work/lines.txt}")" ] || { echo "only $files files" >&2; return 1; }
  cat "$work/time.txt"
}

rate() { awk -v n="$count" -v s="$1" 'BEGIN { printf "%.0f", n / s }'; }

read -r one_s one_kb < <(measure "$tool" --batch "$work/lines.txt" -o "$work/out/{n:06}.png" -j 1 -q)
declare -A some_s
for j in 2 4 8; do
  [ "$j" -lt "$cores" ] || continue
  read -r some_s[$j] _ < <(measure "$tool" --batch "$work/lines.txt" -o "$work/out/{n:06}.png" -j "$j" -q)
done
read -r all_s all_kb < <(measure "$tool" --batch "$work/lines.txt" -o "$work/out/{n:06}.png" -j "$cores" -q)
input=$work/tenth.txt
read -r tenth_s tenth_kb < <(measure "$tool" --batch "$work/tenth.txt" -o "$work/out/{n:06}.png" -j "$cores" -q)
unset input
zint_s=""
zints_s=""
if command -v zint > /dev/null; then
  read -r zint_s zint_kb < <(measure zint -b PDF417 --batch --filetype=PNG -i "$work/lines.txt" -o "$work/out/~~~~~~.png")
  # A process a core, each over its share of the lines, into the same folder.
  (cd "$work" && split -n "l/$cores" -d -a 3 lines.txt part.)
  read -r zints_s _ < <(measure bash -c 'for part in "$0"/part.*; do
      zint -b PDF417 --batch --filetype=PNG -i "$part" -o "$0/out/${part##*.}_~~~~~~.png" & done; wait' "$work")
fi

echo "$count messages of 100 bytes to PNG files in $base, $cores cores"
printf '%-28s %10s %12s %10s\n' "run" "seconds" "symbols/s" "peak KB"
printf '%-28s %10s %12s %10s\n' "pdf417 -j 1" "$one_s" "$(rate "$one_s")" "$one_kb"
for j in 2 4 8; do
  [ -n "${some_s[$j]:-}" ] && printf '%-28s %10s %12s %10s\n' "pdf417 -j $j" "${some_s[$j]}" "$(rate "${some_s[$j]}")" "-"
done
printf '%-28s %10s %12s %10s\n' "pdf417 -j $cores" "$all_s" "$(rate "$all_s")" "$all_kb"
printf '%-28s %10s %12s %10s\n' "pdf417 -j $cores, a tenth" "$tenth_s" "-" "$tenth_kb"
[ -n "$zint_s" ] && printf '%-28s %10s %12s %10s\n' "zint --batch" "$zint_s" "$(rate "$zint_s")" "$zint_kb"
[ -n "$zint_s" ] && printf '%-28s %10s %12s %10s\n' "zint --batch x $cores" "$zints_s" "$(rate "$zints_s")" "-"
awk -v a="$one_s" -v b="$all_s" -v c="$cores" 'BEGIN { printf "speed-up %.2f on %d cores (%.2f a core)\n", a / b, c, a / b / c }'
[ -n "$zint_s" ] && awk -v z="$zint_s" -v a="$all_s" -v o="$one_s" \
  'BEGIN { printf "against zint: %.2f times its rate on one thread, %.2f on all cores\n", z / o, z / a }'
[ -n "$zint_s" ] && awk -v z="$zints_s" -v a="$all_s" -v c="$cores" \
  'BEGIN { printf "against zint in %d processes into the same folder: %.2f times its rate\n", c, z / a }'
exit 0
