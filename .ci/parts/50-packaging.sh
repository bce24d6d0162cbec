#!/usr/bin/env bash
# Packaging and documentation: the manual pages lint clean and render, README.md's commands work
# as written, and the packaging tests run with every tool they need instead of skipping.
set -euo pipefail
source .ci/lib.sh
need_packages mandoc:mandoc man:man-db gzip:gzip dpkg-deb:dpkg dsktrans:libdsk-utils lintian:lintian

echo "--- lint of the manual pages"
mandoc -Tlint -W warning man/sekpack.1 man/sekpeel.1
for page in man/sekpack.1 man/sekpeel.1; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man -l $page: $warnings" >&2; exit 1; }
done

# The body of the n-th sh block under a README heading.
readme_block() {
  awk -v heading="$1" -v wanted="$2" '
    /^## / { inside = ($0 == heading); next }
    inside && /^```sh$/ { block++; copying = (block == wanted); next }
    /^```$/ { copying = 0; next }
    copying' README.md
}

echo "--- README.md: the test command is the one of .ci/parts/10-tests.sh"
test_command=$(readme_block "## Fresh start" 2)
grep -qxF -- "$test_command" .ci/parts/10-tests.sh ||
  { echo "README.md's test command is not the one .ci/parts/10-tests.sh runs: $test_command" >&2; exit 1; }

echo "--- README.md: the round trip, as written"
round_trip=$(readme_block "## Fresh start" 1)
[ -n "$round_trip" ] || { echo "README.md has no round-trip command" >&2; exit 1; }
bash -euo pipefail -c "$round_trip"

echo "--- packaging tests, every tool present"
CI=true ctest --test-dir build -L packaging --output-on-failure
