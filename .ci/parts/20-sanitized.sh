#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer: the
# first fault stops the program or test that made it, and so fails the run. No test may skip.
set -euo pipefail
source .ci/lib.sh
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
rm -rf build-sanitized
cmake -S . -B build-sanitized -DSEK_SANITIZE=ON
cmake --build build-sanitized -j2
ctest --test-dir build-sanitized --output-on-failure | tee build-sanitized/ctest.log
fail_on_skipped_tests build-sanitized/ctest.log build-sanitized
