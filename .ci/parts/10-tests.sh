#!/usr/bin/env bash
# The test command of README.md, exactly; no test may skip.
set -euo pipefail
source .ci/lib.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT
rm -rf build
{
cmake -S . -B build -DSEK_BUILD_TESTS=ON && cmake --build build -j2 && ctest --test-dir build --output-on-failure
} 2>&1 | tee "$log"
fail_on_skipped_tests "$log" build
