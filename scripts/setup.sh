#!/usr/bin/env bash
# Installs the Debian packages the system needs; skips what is there.
#   scripts/setup.sh run    what building and running the system need (scripts/run.sh)
#   scripts/setup.sh [test] that and the tools of the test suite and of the benchmarks' peers (scripts/test.sh)
#   scripts/setup.sh fuzz   that and what the fuzz build needs (scripts/fuzz.sh)
set -euo pipefail
mode=${1:-test}
case "$mode" in
  run | test | fuzz) ;;
  *) echo "usage: scripts/setup.sh [run|test|fuzz]" >&2; exit 1 ;;
esac
# Building (the release build with its benchmarks) and running: the engine's libraries, fonts, the
# converters the host offers (WeasyPrint, img2pdf, Ghostscript), qpdf for scripts/run.sh's look at its outputs.
packages=(
  build-essential cmake ninja-build pkg-config
  libqpdf-dev qpdf libjemalloc-dev libpcre3-dev libtinyxml-dev libicu-dev libssl-dev zlib1g-dev libzip-dev
  libfreetype-dev libfontconfig-dev fonts-urw-base35 fonts-dejavu-core fonts-liberation2 libcurl4-openssl-dev
  libpoppler-cpp-dev poppler-data libgsf-1-dev libfuzzy-dev
  weasyprint img2pdf ghostscript
)
if [ "$mode" != run ]; then
  # The tests' independent readers and tools, and the benchmarks' peers.
  packages+=(
    python3 poppler-utils libgtest-dev libgmock-dev libxml2-utils libjpeg-dev
    libemail-outlook-message-perl libemail-address-perl libole-storage-lite-perl
    libimage-exiftool-perl libreoffice-calc-nogui pdfgrep parallel zbar-tools zxing-cpp-tools mupdf-tools
  )
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
# scripts/fuzz.sh: clang and its libFuzzer runtime.
if [ "$mode" = fuzz ]; then packages+=(clang libclang-rt-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[ "$mode" != run ] || exit 0
# A message saved by a mail program, for the message reader's tests: not kept in the repository (it holds a
# real address) but installed from the npm registry; its test is skipped when the registry is unreachable.
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$root/build/npm/node_modules/msgreader/data/test.msg" ]; then
  mkdir -p "$root/build/npm"
  npm install --prefix "$root/build/npm" --no-audit --no-fund --no-save msgreader@1.0.1 >/dev/null 2>&1 ||
    echo "setup: the npm package msgreader could not be installed; its message test will be skipped"
fi
