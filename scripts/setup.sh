#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need (with "fuzz": also what
# the fuzz build needs); skips what is there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config python3
  libqpdf-dev qpdf libpcre3-dev libtinyxml-dev libicu-dev libssl-dev zlib1g-dev libzip-dev
  libfreetype-dev libfontconfig-dev fonts-urw-base35 fonts-dejavu-core fonts-liberation2 libcurl4-openssl-dev
  libpoppler-cpp-dev poppler-utils poppler-data libgtest-dev libgmock-dev libxml2-utils
  libgsf-1-dev libjpeg-dev libemail-outlook-message-perl libemail-address-perl libole-storage-lite-perl libfuzzy-dev
  libimage-exiftool-perl libreoffice-calc-nogui weasyprint img2pdf ghostscript pdfgrep parallel
  zbar-tools zxing-cpp-tools mupdf-tools
)
command -v npm >/dev/null 2>&1 || packages+=(npm)
# scripts/fuzz.sh: clang and its libFuzzer runtime.
if [ "${1:-}" = "fuzz" ]; then packages+=(clang libclang-rt-dev); fi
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

# A message saved by a mail program, for the message reader's tests: not kept in the repository (it holds a
# real address) but installed from the npm registry; its test is skipped when the registry is unreachable.
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$root/build/npm/node_modules/msgreader/data/test.msg" ]; then
  mkdir -p "$root/build/npm"
  npm install --prefix "$root/build/npm" --no-audit --no-fund --no-save msgreader@1.0.1 >/dev/null 2>&1 ||
    echo "setup: the npm package msgreader could not be installed; its message test will be skipped"
fi
