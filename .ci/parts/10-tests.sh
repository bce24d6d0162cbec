#!/usr/bin/env bash
# The test command of README.md, exactly.
set -euo pipefail
rm -rf build
cmake -S . -B build && cmake --build build -j2 && ctest --test-dir build --output-on-failure
