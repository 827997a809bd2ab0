#!/usr/bin/env bash
# Builds the fuzz preset and runs each libFuzzer target for a bounded time.
#   fuzz/run.sh [seconds per target, default 60] [target ...]
# Each target starts from its seeds in fuzz/corpus/<target> and keeps what it
# learns in build/fuzz/corpus/<target>. An input that fails is copied to
# tests/data/fuzz-regressions/<target>/, which the test suite replays: commit
# it with the fix. The exit status is 1 when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-60}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(capi exports tool); fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${PDF417_FUZZ_BUILD_JOBS:-$(nproc)}"

status=0
for target in "${targets[@]}"; do
  # Absolute paths: the tool target works inside a folder of its own.
  work="$root/build/fuzz/corpus/$target"
  artifacts="$root/build/fuzz/artifacts/$target"
  regressions="$root/tests/data/fuzz-regressions/$target"
  mkdir -p "$work" "$artifacts" "$regressions"
  echo "== fuzzing $target for ${seconds}s"
  if ! "$root/build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=20 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$work" "$root/fuzz/corpus/$target"; then
    status=1
  fi
  for found in "$artifacts"/*; do
    [ -e "$found" ] || continue
    cp "$found" "$regressions/"
    echo "kept $(basename "$found") in tests/data/fuzz-regressions/$target"
    rm "$found"
  done
done
exit $status
