#!/usr/bin/env bash
# Fuzzes one input reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer:
#   bash scripts/fuzz.sh NAME SECONDS [libFuzzer options ...]
# NAME is a harness in fuzz/ (fuzz/NAME.cpp). Builds it with clang into build-fuzz/, runs
# it for SECONDS on a working copy of fuzz/corpus/NAME (build-fuzz/corpus/NAME, which
# keeps what the fuzzer adds between runs) and leaves any input that crashed it in
# build-fuzz/crashes/NAME/. Exits non-zero on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ] || [ ! -f "fuzz/$1.cpp" ] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 NAME SECONDS [libFuzzer options ...]; NAME one of:" $(ls fuzz/corpus) >&2
  exit 2
fi
name=$1
seconds=$2
shift 2

mapfile -t fuzz_packages < <(grep -v '^#' scripts/fuzz-packages.txt)
bash scripts/install-deps.sh "${fuzz_packages[@]}"

dir=build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONDREL_ASAN=ON -DSONDREL_LIBFUZZER=ON \
  -DSONDREL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target "fuzz_$name"

work=$dir/corpus/$name
crashes=$dir/crashes/$name
mkdir -p "$work" "$crashes"
cp -n fuzz/corpus/"$name"/* "$work"/
# Undefined behaviour counts as a crash, like a memory error.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
status=0
"$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -use_value_profile=1 -print_final_stats=1 \
  -artifact_prefix="$crashes/" "$@" "$work" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: $name failed; the input is in $crashes/. Once fixed, add it to fuzz/corpus/$name/." >&2
fi
exit "$status"
