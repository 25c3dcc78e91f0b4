#!/usr/bin/env bash
# Sets up, builds, and runs the system's main job on the sample input shipped in samples/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
"$build/bin/pdfhost" "$@"
