#!/usr/bin/env bash
# Each fuzz target for a bounded time (SEK_FUZZ_SECONDS, default 60), starting from the seed
# corpus in fuzz/corpus/, built with clang and libFuzzer. A broken invariant, a sanitizer report, a
# leak, a hang or a crash fails the run and leaves the input that did it in build-fuzz/run/<target>/.
set -euo pipefail
source .ci/lib.sh
clangxx=$(fuzzing_clang) || cannot_run "clang with libFuzzer" "clang-14 with libclang-rt-14-dev"
rm -rf build-fuzz
CXX="$clangxx" cmake -S . -B build-fuzz -DSEK_FUZZ=ON -DSEK_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j2
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
run_target() {
  local target=$1 max_len=$2 work="build-fuzz/run/$1"
  mkdir -p "$work/corpus"
  echo "--- fuzzing $target"
  if ! "build-fuzz/fuzz/${target}_fuzzer" -max_total_time="${SEK_FUZZ_SECONDS:-60}" -timeout=10 -rss_limit_mb=2048 \
      -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "fuzz/corpus/$target" \
      > "$work/log" 2>&1; then
    tail -n 60 "$work/log"
    echo "fuzzing $target failed; the input that did it is in $work/"
    return 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$work/log"
}
run_target sekpeel_image 16384
run_target sekpack_convert 8192
run_target command_line 512
run_target sekinfo_image 32768
