#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

# One definition of every type across the library: a link-time optimised
# build of the shared library alone, where GCC sees every translation unit
# at once and fails on a type defined twice (about half a minute).
cmake -S . -B build/odr -DCMAKE_BUILD_TYPE=Release -DPDF417_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-flto=auto -Werror=odr" -DCMAKE_SHARED_LINKER_FLAGS="-flto=auto -Werror=odr"
cmake --build build/odr -j "$jobs" --target pdf417

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The tests of threads (label tsan) under ThreadSanitizer: only what they need
# is built. Without address randomisation, which on kernels that randomise
# more bits than it knows of makes ThreadSanitizer stop at start.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
setarch "$(uname -m)" -R ctest --preset tsan -j "$jobs"

# A minute of fuzzing per target, where clang is there to build the fuzzers.
if command -v clang++ >/dev/null; then
  PDF417_FUZZ_BUILD_JOBS=$jobs bash fuzz/run.sh "${PDF417_FUZZ_SECONDS:-60}"
fi
