#!/usr/bin/env bash
# Installs, on Debian, what building and testing need; only what is missing.
set -euo pipefail

# --build-only: just what the library, the tool and the Python package need.
build_only=(cmake g++ make pkg-config libxcb1-dev libdeflate-dev python3)
packages=(
  cmake g++ make pkg-config git libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev libzxing-dev
  imagemagick libmagickcore-6.q16-6-extra libwmf-bin gsfonts emf2svg librsvg2-bin
  xvfb xclip libxcb1-dev
  libzint-dev zint time
  python3 python3-pytest python3-zxing-cpp python3-pil python3-numpy python3-setuptools python3-pip python3-wheel
  clang libclang-rt-14-dev valgrind
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev wine wine32:i386 wine64
  libdeflate-dev python3-venv python3-dask python3-distributed python3-pandas nodejs
)

if [ "${1:-}" = "--build-only" ]; then packages=("${build_only[@]}"); fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

if [[ " ${packages[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The @zxing/library round trips install it with npm, which Debian's nodejs
# leaves to a package of its own (and other builds of Node bring along).
if [ "${1:-}" != "--build-only" ] && ! command -v npm >/dev/null; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends npm
fi
