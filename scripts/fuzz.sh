#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer (in build/fuzz) and runs it, starting from its committed
# corpus:   scripts/fuzz.sh TARGET [SECONDS [LIBFUZZER-OPTION...]]      (default 300 seconds)
#
# TARGET is a folder name of fuzz/corpus/ (settings_file, answers_file, delimited_text, regular_expression,
# resource_script). New inputs go to build/fuzz/corpus/TARGET, so the committed corpus stays as it is;
# an input that fails is written to build/fuzz/crashes/TARGET/. Once it is mended, keep the input as
# fuzz/crashes/TARGET/NAME: CTest replays it in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS [LIBFUZZER-OPTION...]]}
seconds=${2:-300}
shift $(($# < 2 ? $# : 2))
[ -d "fuzz/corpus/$target" ] || { echo "no fuzz target $target (see fuzz/corpus/)" >&2; exit 2; }
scripts/setup.sh fuzz
build=build/fuzz
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DQV_FUZZ=ON -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$target"
mkdir -p "$build/corpus/$target" "$build/crashes/$target"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec "$build/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
  -artifact_prefix="$build/crashes/$target/" "$@" "$build/corpus/$target" "fuzz/corpus/$target"
